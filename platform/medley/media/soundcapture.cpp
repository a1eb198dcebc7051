// One record stream on a threaded main loop of its own; every callback runs
// on the loop's thread.
#include "medley/soundcapture.h"

#include <pulse/pulseaudio.h>

#include <vector>

#include "streamconnection.h"

namespace medley {

struct SoundCapture::State {
    StreamConnection server;
    std::string source;
    size_t blockBytes = 0;
    BlockHandler handler;
    std::vector<uint8_t> pending;  // the start of the next block
    int volume = -1;               // percent; -1: the server's choice. The loop's lock guards it.

    // On the loop's thread or under its lock.
    void ApplyVolume() {
        pa_stream* stream = server.stream;
        if (volume < 0 || !stream || pa_stream_get_state(stream) != PA_STREAM_READY) return;
        pa_cvolume level;
        pa_cvolume_set(&level, 1, static_cast<pa_volume_t>(static_cast<uint64_t>(PA_VOLUME_NORM) * volume / 100));
        pa_operation* op =
            pa_context_set_source_output_volume(server.context, pa_stream_get_index(stream), &level, nullptr, nullptr);
        if (op) pa_operation_unref(op);
    }

    // The stream's one state callback: failures to the connection's watch,
    // the volume once it is ready.
    static void OnStreamState(pa_stream* stream, void* self) {
        auto* s = static_cast<State*>(self);
        s->server.StreamChanged(stream);
        s->ApplyVolume();
    }

    static void OnContext(pa_context* context, void* self) {
        auto* s = static_cast<State*>(self);
        pa_stream*& stream = s->server.stream;
        s->server.ContextChanged(context);
        if (pa_context_get_state(context) != PA_CONTEXT_READY || stream) return;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
        stream = pa_stream_new(context, "Microphone", &spec, nullptr);
        if (!stream) return;
        pa_stream_set_read_callback(stream, &State::OnRead, s);
        pa_stream_set_state_callback(stream, &State::OnStreamState, s);
        // Blocks as small as the handler's: the meter and the sender want
        // each block as soon as it is whole.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(s->blockBytes);
        pa_stream_connect_record(stream, s->source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY);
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
    state->server.failed = m_failed;
    state->volume = m_volume;
    if (!state->server.Open("soundcapture", &State::OnContext, state.get())) return false;
    m_state = std::move(state);
    return true;
}

void SoundCapture::SetVolume(int percent) {
    m_volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (!m_state || !m_state->server.loop) return;
    // The loop's lock is held only by its thread's short callbacks.
    pa_threaded_mainloop_lock(m_state->server.loop);
    m_state->volume = m_volume;
    m_state->ApplyVolume();
    pa_threaded_mainloop_unlock(m_state->server.loop);
}

void SoundCapture::Stop() {
    if (!m_state) return;
    m_state->server.Close();
    m_state.reset();
}

}  // namespace medley
