// The time base of the sound outputs: how long an output waits between two
// blocks. The steady clock is the real one; tests install a manual clock and
// move it by hand, so that no test waits for audio time to pass.
//
// Thread: any thread (the clocks lock their own state).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ISoundClock {
public:
    virtual ~ISoundClock() = default;
    // Milliseconds since an arbitrary start.
    virtual int64_t NowMs() = 0;
    // Blocks until NowMs() >= dueMs, or until `cancel` is set and Wake() is
    // called after it.
    virtual void WaitUntil(int64_t dueMs, const std::atomic<bool>& cancel) = 0;
    // Wakes every waiter so that it looks at its cancel flag again.
    virtual void Wake() = 0;
};

class CSoundSteadyClock : public ISoundClock {
public:
    int64_t NowMs() override;
    void WaitUntil(int64_t dueMs, const std::atomic<bool>& cancel) override;
    void Wake() override;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
};

// Time moves only by Advance().
class CSoundManualClock : public ISoundClock {
public:
    int64_t NowMs() override;
    void WaitUntil(int64_t dueMs, const std::atomic<bool>& cancel) override;
    void Wake() override;
    void Advance(int64_t ms);
    // Number of threads blocked in WaitUntil now.
    int Waiters();

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    int64_t m_now = 0;
    int m_waiters = 0;
};

namespace soundport {
// The clock of outputs opened from now on; null restores the steady clock.
// The clock must outlive the outputs that use it.
void SetClock(ISoundClock* clock);
ISoundClock* Clock();
}  // namespace soundport
