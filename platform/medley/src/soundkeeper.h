// Keeps one sound stream of the audio device open: a stream that fails is
// opened again on the keeper's thread after a pause (kFirstPauseMs, twice as
// long each time it fails again, at most kLongestPauseMs), and the owner is
// told when it failed and when it carries sound again. Each opening has a
// number, so that a late word of a stream since closed or opened again
// changes nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace medley {

class SoundStreamKeeper {
public:
    static constexpr int kFirstPauseMs = 500;
    static constexpr int kLongestPauseMs = 8000;
    // reopen(opening): on the keeper's thread; opens the stream again when
    // that opening is still the owner's latest. tell(working): any thread.
    SoundStreamKeeper(std::function<void(uint64_t opening)> reopen, std::function<void(bool working)> tell);
    ~SoundStreamKeeper();
    SoundStreamKeeper(const SoundStreamKeeper&) = delete;
    SoundStreamKeeper& operator=(const SoundStreamKeeper&) = delete;

    // The owner opened the stream: its number. A reopen due for an older
    // one is dropped.
    uint64_t Opened();
    // The owner closed it (or is opening it anew): nothing is opened again.
    void Closed();
    uint64_t Latest();
    // The stream of that opening failed (its own thread).
    void Failed(uint64_t opening);
    // The stream of that opening carried sound (its own thread, each block).
    void Carried(uint64_t opening);
    // Ends the keeper's thread; no reopen follows. Before the owner goes.
    void Shutdown();

private:
    void Run();

    std::function<void(uint64_t)> m_reopen;
    std::function<void(bool)> m_tell;
    std::mutex m_lock;  // what follows
    std::condition_variable m_wake;
    uint64_t m_opening = 0;
    bool m_pending = false;  // a reopen of m_opening is due
    bool m_down = false;     // told failed, not yet working again
    int m_pauseMs = kFirstPauseMs;
    bool m_stop = false;
    std::atomic<bool> m_watching{false};  // m_down, read on every block
    std::thread m_thread;
};

}  // namespace medley
