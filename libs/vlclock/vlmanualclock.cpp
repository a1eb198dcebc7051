/*
 * Keeps the list of waiting timers and fires them when time is moved by hand. Timers add and
 * remove themselves, and advance() calls back into each one that falls due.
 */
#include "vlclock/vlmanualclock.h"

#include <algorithm>

#include "vlclock/vldelaytimer.h"

namespace {
VLManualClock* g_clock = nullptr;
}

VLManualClock::VLManualClock() {
    Q_ASSERT(!g_clock);
    g_clock = this;
}

VLManualClock::~VLManualClock() {
    // Timers still waiting stop: their time never comes.
    const std::vector<VLDelayTimer*> timers = m_timers;
    // Walks a copy, because stop() erases the timer from m_timers.
    for (VLDelayTimer* t : timers) t->stop();
    if (g_clock == this) g_clock = nullptr;
}

VLManualClock* VLManualClock::current() { return g_clock; }

void VLManualClock::add(VLDelayTimer* timer) {
    timer->m_sequence = m_nextSequence++;
    if (std::find(m_timers.begin(), m_timers.end(), timer) == m_timers.end()) m_timers.push_back(timer);
}

void VLManualClock::remove(VLDelayTimer* timer) {
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), timer), m_timers.end());
}

void VLManualClock::advance(int ms) {
    const qint64 target = m_now + std::max(ms, 0);
    // Searches afresh after each firing, because slots may add or remove timers. With a repeating
    // 40 ms timer started at 0, advance(100) fires at 40 and 80 and ends at 100.
    for (;;) {
        VLDelayTimer* next = nullptr;
        for (VLDelayTimer* t : m_timers) {
            if (t->m_due > target) continue;
            if (!next || t->m_due < next->m_due || (t->m_due == next->m_due && t->m_sequence < next->m_sequence))
                next = t;
        }
        if (!next) break;
        m_now = std::max(m_now, next->m_due);
        next->fireFromClock();
    }
    m_now = target;
}
