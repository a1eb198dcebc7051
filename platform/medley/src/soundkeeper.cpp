#include "soundkeeper.h"

#include <algorithm>
#include <chrono>

namespace medley {

SoundStreamKeeper::SoundStreamKeeper(std::function<void(uint64_t)> reopen, std::function<void(bool)> tell)
    : m_reopen(std::move(reopen)), m_tell(std::move(tell)) {}

SoundStreamKeeper::~SoundStreamKeeper() { Shutdown(); }

void SoundStreamKeeper::Shutdown() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        thread.swap(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable()) thread.join();
}

uint64_t SoundStreamKeeper::Opened() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending = false;
    return ++m_opening;
}

void SoundStreamKeeper::Closed() {
    // A stream told failed stays so until one carries sound again: the
    // user was told it failed.
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_opening;
    m_pending = false;
}

uint64_t SoundStreamKeeper::Latest() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_opening;
}

void SoundStreamKeeper::Failed(uint64_t opening) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (opening != m_opening || m_pending || m_stop) return;
        // A thread only once a stream failed: most devices never need one.
        if (!m_thread.joinable()) m_thread = std::thread(&SoundStreamKeeper::Run, this);
        m_pending = true;
        first = !m_down;
        m_down = true;
        m_watching = true;
    }
    m_wake.notify_all();
    // Told once per outage, not at every attempt.
    if (first) m_tell(false);
}

void SoundStreamKeeper::Carried(uint64_t opening) {
    if (!m_watching) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (opening != m_opening || !m_down) return;
        m_down = false;
        m_watching = false;
        m_pauseMs = kFirstPauseMs;
    }
    m_tell(true);
}

void SoundStreamKeeper::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        const uint64_t opening = m_opening;
        const int pauseMs = m_pauseMs;
        // The pause ends early only when stopped or the owner moved on.
        m_wake.wait_for(lock, std::chrono::milliseconds(pauseMs),
                        [&] { return m_stop || !m_pending || m_opening != opening; });
        if (m_stop) return;
        if (!m_pending || m_opening != opening) continue;
        m_pending = false;
        m_pauseMs = std::min(pauseMs * 2, kLongestPauseMs);
        lock.unlock();
        m_reopen(opening);
        lock.lock();
    }
}

}  // namespace medley
