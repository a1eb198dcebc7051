// Records one source of the sound server (PulseAudio's client API) as 16 kHz
// mono 16-bit blocks of a fixed size, on a thread of its own. Starting never
// waits for the server: the connection and the stream are made on that
// thread, and a source that cannot be opened delivers nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace medley {

class SoundCapture {
public:
    // Called on the capture's thread with every full block.
    using BlockHandler = std::function<void(const uint8_t* data, size_t length)>;

    SoundCapture();
    ~SoundCapture();
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    // Called once, on the capture's thread, when the stream or its
    // connection fails after Start (the server dropped or killed it): no
    // block follows. Set before Start.
    void OnFailure(std::function<void()> failed) { m_failed = std::move(failed); }
    // source: the server's name of the source. False when no connection can
    // even be begun.
    bool Start(const std::string& source, size_t blockBytes, BlockHandler handler);
    // When it returns, the handler is not running and is not called again.
    void Stop();
    // The record stream's volume at the sound server, in percent of the
    // source's own level (what the server's mixers show for the stream):
    // applied at once to a running stream, and to each stream started
    // later. Until it is set the server's own choice stands. Never waits
    // for the server.
    void SetVolume(int percent);

    struct State;

private:
    std::function<void()> m_failed;
    std::unique_ptr<State> m_state;
    int m_volume = -1;  // percent; -1: not set
};

}  // namespace medley
