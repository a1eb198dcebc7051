// One playback stream on a threaded main loop of its own; every callback runs
// on the loop's thread.
#include "medley/soundplayback.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstring>

#include "streamconnection.h"

namespace medley {

namespace {

// The server's sample format of a PCM wave format; false for one it lacks.
bool SampleSpec(const WAVEFORMATEX& format, pa_sample_spec* spec) {
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels == 0 || format.nChannels > PA_CHANNELS_MAX ||
        format.nSamplesPerSec == 0 || format.nSamplesPerSec > PA_RATE_MAX)
        return false;
    switch (format.wBitsPerSample) {
        case 8:
            spec->format = PA_SAMPLE_U8;
            break;
        case 16:
            spec->format = PA_SAMPLE_S16LE;
            break;
        case 24:
            spec->format = PA_SAMPLE_S24LE;
            break;
        case 32:
            spec->format = PA_SAMPLE_S32LE;
            break;
        default:
            return false;
    }
    spec->rate = format.nSamplesPerSec;
    spec->channels = static_cast<uint8_t>(format.nChannels);
    return pa_sample_spec_valid(spec) != 0;
}

}  // namespace

struct SoundPlayback::State {
    StreamConnection server;
    std::string sink;
    pa_sample_spec spec{};
    FillHandler handler;
    std::atomic<bool> stopped{false};  // no more calls of the handler
    std::atomic<int> latencyMs{0};

    static void OnContext(pa_context* context, void* self) {
        auto* s = static_cast<State*>(self);
        pa_stream*& stream = s->server.stream;
        s->server.ContextChanged(context);
        if (pa_context_get_state(context) != PA_CONTEXT_READY || stream) return;
        stream = pa_stream_new(context, "Playback", &s->spec, nullptr);
        if (!stream) return;
        s->server.WatchStream();
        pa_stream_set_write_callback(stream, &State::OnWrite, s);
        // At most 50 ms queued at the server, topped up each 10 ms: the
        // sink keeps (50 - 2 x 10) / 2 = 15 ms of its own, 5 more than with
        // 60 in 20 ms steps, while the sound waits 10 ms less in between
        // (40 ms let more gaps through on a loaded machine).
        const uint32_t ms10 = static_cast<uint32_t>(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &s->spec));
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = 5 * ms10;
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = ms10;
        attr.fragsize = static_cast<uint32_t>(-1);
        // Timing kept up to date by the server, so that the latency is known
        // without asking on every write.
        pa_stream_connect_playback(
            stream, s->sink.c_str(), &attr,
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                           PA_STREAM_AUTO_TIMING_UPDATE),
            nullptr, nullptr);
    }

    static void OnWrite(pa_stream* stream, size_t wanted, void* self) {
        auto* s = static_cast<State*>(self);
        const size_t frame = pa_frame_size(&s->spec);
        while (wanted >= frame) {
            void* buffer = nullptr;
            size_t length = wanted;
            if (pa_stream_begin_write(stream, &buffer, &length) < 0 || !buffer) return;
            length -= length % frame;
            if (length == 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            auto* bytes = static_cast<uint8_t*>(buffer);
            if (s->stopped) {
                std::memset(bytes, s->spec.format == PA_SAMPLE_U8 ? 0x80 : 0, length);
            } else {
                s->handler(bytes, length);
            }
            pa_stream_write(stream, buffer, length, nullptr, 0, PA_SEEK_RELATIVE);
            wanted -= length;
        }
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) == 0)
            s->latencyMs = negative ? 0 : static_cast<int>(latency / PA_USEC_PER_MSEC);
    }
};

SoundPlayback::SoundPlayback() = default;

SoundPlayback::~SoundPlayback() {
    Stop();
    // Destroyed by its own handler, against the contract: a leak beats a
    // deadlock.
    if (m_state) (void)m_state.release();
}

bool SoundPlayback::Start(const std::string& sink, const WAVEFORMATEX& format, FillHandler handler) {
    Stop();
    if (m_state || !handler) return false;  // still held by its own handler
    auto state = std::make_unique<State>();
    if (!SampleSpec(format, &state->spec)) return false;
    state->sink = sink;
    state->handler = std::move(handler);
    state->server.failed = m_failed;
    if (!state->server.Open("soundplayback", &State::OnContext, state.get())) return false;
    m_state = std::move(state);
    return true;
}

int SoundPlayback::LatencyMs() const { return m_state ? m_state->latencyMs.load() : 0; }

void SoundPlayback::Stop() {
    if (!m_state) return;
    State& s = *m_state;
    s.stopped = true;
    // The loop cannot be stopped from its own thread: silence until the
    // owner closes it.
    if (pa_threaded_mainloop_in_thread(s.server.loop)) return;
    s.server.Close();
    m_state.reset();
}

}  // namespace medley
