// One record stream on a threaded main loop of its own; every callback runs
// on the loop's thread.
#include "medley/soundcapture.h"

#include <pulse/pulseaudio.h>

#include <vector>

namespace medley {

struct SoundCapture::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::string source;
    size_t blockBytes = 0;
    BlockHandler handler;
    std::vector<uint8_t> pending;  // the start of the next block

    static void OnContext(pa_context* context, void* self) {
        auto* s = static_cast<State*>(self);
        if (pa_context_get_state(context) != PA_CONTEXT_READY || s->stream) return;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
        s->stream = pa_stream_new(context, "Microphone", &spec, nullptr);
        if (!s->stream) return;
        pa_stream_set_read_callback(s->stream, &State::OnRead, s);
        // Blocks as small as the handler's: the meter and the sender want
        // each block as soon as it is whole.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(s->blockBytes);
        pa_stream_connect_record(s->stream, s->source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY);
    }

    static void OnRead(pa_stream* stream, size_t, void* self) {
        auto* s = static_cast<State*>(self);
        const void* data = nullptr;
        size_t length = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &length) < 0 || length == 0) return;
            const auto* bytes = static_cast<const uint8_t*>(data);
            // A hole in the stream is silence.
            if (!bytes) {
                s->pending.insert(s->pending.end(), length, 0);
            } else {
                s->pending.insert(s->pending.end(), bytes, bytes + length);
            }
            pa_stream_drop(stream);
            size_t used = 0;
            while (s->pending.size() - used >= s->blockBytes) {
                s->handler(s->pending.data() + used, s->blockBytes);
                used += s->blockBytes;
            }
            s->pending.erase(s->pending.begin(), s->pending.begin() + static_cast<std::ptrdiff_t>(used));
        }
    }
};

SoundCapture::SoundCapture() = default;

SoundCapture::~SoundCapture() { Stop(); }

bool SoundCapture::Start(const std::string& source, size_t blockBytes, BlockHandler handler) {
    Stop();
    if (blockBytes == 0 || !handler) return false;
    auto state = std::make_unique<State>();
    state->source = source;
    state->blockBytes = blockBytes;
    state->handler = std::move(handler);
    state->loop = pa_threaded_mainloop_new();
    if (!state->loop) return false;
    state->context = pa_context_new(pa_threaded_mainloop_get_api(state->loop), "Velmora");
    if (!state->context) {
        pa_threaded_mainloop_free(state->loop);
        return false;
    }
    pa_context_set_state_callback(state->context, &State::OnContext, state.get());
    if (pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(state->loop) < 0) {
        pa_context_unref(state->context);
        pa_threaded_mainloop_free(state->loop);
        return false;
    }
    m_state = std::move(state);
    return true;
}

void SoundCapture::Stop() {
    if (!m_state) return;
    State& s = *m_state;
    pa_threaded_mainloop_lock(s.loop);
    if (s.stream) {
        pa_stream_set_read_callback(s.stream, nullptr, nullptr);
        pa_stream_disconnect(s.stream);
        pa_stream_unref(s.stream);
    }
    pa_context_set_state_callback(s.context, nullptr, nullptr);
    pa_context_disconnect(s.context);
    pa_context_unref(s.context);
    pa_threaded_mainloop_unlock(s.loop);
    pa_threaded_mainloop_stop(s.loop);
    pa_threaded_mainloop_free(s.loop);
    m_state.reset();
}

}  // namespace medley
