/*
 * Supplies the current time in milliseconds and cancellable waits, from either real steady time or
 * a time moved by hand, with one process-wide choice between them.
 */
#include "medley/soundclock.h"

#include <chrono>

namespace {
std::atomic<ISoundClock*> g_clock{nullptr};

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int64_t CSoundSteadyClock::NowMs() { return steadyMs(); }

void CSoundSteadyClock::WaitUntil(int64_t dueMs, const std::atomic<bool>& cancel) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto due = std::chrono::steady_clock::time_point(std::chrono::milliseconds(dueMs));
    m_wake.wait_until(lock, due, [&] { return cancel.load() || steadyMs() >= dueMs; });
}

// Set the cancel flag before calling. Passing through the lock keeps the notify from falling
// between a waiter's check of the flag and its sleep, where it would be lost.
void CSoundSteadyClock::Wake() {
    { std::lock_guard<std::mutex> lock(m_lock); }
    m_wake.notify_all();
}

int64_t CSoundManualClock::NowMs() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_now;
}

void CSoundManualClock::WaitUntil(int64_t dueMs, const std::atomic<bool>& cancel) {
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_waiters;
    // With m_now at 100 and dueMs 150, Advance(20) wakes the thread only to sleep again; another
    // Advance(30) releases it.
    m_wake.wait(lock, [&] { return cancel.load() || m_now >= dueMs; });
    --m_waiters;
}

void CSoundManualClock::Wake() {
    { std::lock_guard<std::mutex> lock(m_lock); }
    m_wake.notify_all();
}

void CSoundManualClock::Advance(int64_t ms) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now += ms;
    }
    m_wake.notify_all();
}

// A woken thread still counts until it retakes the lock.
int CSoundManualClock::Waiters() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waiters;
}

namespace soundport {

// The pointer is not owned, so the clock must outlive its use; null brings back the steady clock.
void SetClock(ISoundClock* clock) { g_clock = clock; }

ISoundClock* Clock() {
    static CSoundSteadyClock steady;
    ISoundClock* c = g_clock.load();
    return c ? c : &steady;
}

}  // namespace soundport
