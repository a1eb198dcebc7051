// Plays to one sink of the sound server (PulseAudio's client API): a
// playback stream on a threaded main loop of its own that asks its fill
// handler for every block the server wants. Starting never waits for the
// server: the connection and the stream are made on that thread, and a sink
// that cannot be opened asks for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/waveformat.h"

namespace medley {

class SoundPlayback {
public:
    // Called on the playback's thread: fills length bytes (whole frames) with
    // the next samples.
    using FillHandler = std::function<void(uint8_t* data, size_t length)>;

    SoundPlayback();
    ~SoundPlayback();
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;

    // Called once, on the playback's thread, when the stream or its
    // connection fails after Start: nothing more is asked for. Set before
    // Start.
    void OnFailure(std::function<void()> failed) { m_failed = std::move(failed); }
    // sink: the server's name of the sink; format: PCM of 8, 16, 24 or 32
    // bits. False when the format cannot be played or no connection can even
    // be begun.
    bool Start(const std::string& sink, const WAVEFORMATEX& format, FillHandler handler);
    // When it returns, the handler is not running and is not called again.
    // Called from the handler itself, it only stops the calls; the stream is
    // closed by the next Start, Stop from another thread, or the destructor.
    void Stop();
    bool Running() const { return m_state != nullptr; }
    // How long a sample handed to the fill handler now takes until the sink
    // plays it, in ms, as the server last reported; 0 before it did.
    int LatencyMs() const;

    struct State;

private:
    std::function<void()> m_failed;
    std::unique_ptr<State> m_state;
};

}  // namespace medley
