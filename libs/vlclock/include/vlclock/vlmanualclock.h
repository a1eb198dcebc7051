// A hand-moved clock for VLDelayTimer. While one exists, timers started
// afterwards run on it: advance() fires every timer that falls due, in due
// order, as if that much time had passed. Only one may exist at a time.
//
// Thread: the UI thread.
#pragma once

#include <QtGlobal>
#include <vector>

class VLDelayTimer;

class VLManualClock {
public:
    VLManualClock();
    ~VLManualClock();
    VLManualClock(const VLManualClock&) = delete;
    VLManualClock& operator=(const VLManualClock&) = delete;

    // The installed clock, or null.
    static VLManualClock* current();

    qint64 now() const { return m_now; }
    // Moves time forward by `ms`, firing the timers that fall due on the way.
    void advance(int ms);
    // Number of active timers on this clock.
    int activeTimers() const { return static_cast<int>(m_timers.size()); }

private:
    friend class VLDelayTimer;
    void add(VLDelayTimer* timer);
    void remove(VLDelayTimer* timer);

    qint64 m_now = 0;
    quint64 m_nextSequence = 0;
    std::vector<VLDelayTimer*> m_timers;
};
