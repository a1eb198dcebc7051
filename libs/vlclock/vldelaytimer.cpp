/*
 * Runs a delay either on a QTimer or on the manual clock. start() picks the one to use, and a
 * non-null m_clock marks the timer as registered with the clock. Both paths end in the same
 * timeout() signal.
 */
#include "vlclock/vldelaytimer.h"

#include <algorithm>

#include "vlclock/vlmanualclock.h"

VLDelayTimer::VLDelayTimer(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &VLDelayTimer::timeout);
}

VLDelayTimer::~VLDelayTimer() {
    // The clock keeps raw pointers, so the timer must leave its list before it goes away.
    if (m_clock) m_clock->remove(this);
}

void VLDelayTimer::setInterval(int ms) {
    m_interval = std::max(ms, 0);
    m_timer.setInterval(m_interval);
}

void VLDelayTimer::setSingleShot(bool singleShot) {
    m_singleShot = singleShot;
    m_timer.setSingleShot(singleShot);
}

void VLDelayTimer::setTimerType(Qt::TimerType type) { m_timer.setTimerType(type); }

void VLDelayTimer::start(int ms) {
    setInterval(ms);
    start();
}

void VLDelayTimer::start() {
    // Leaves the earlier run first, since the clock may have been installed or removed since then.
    stop();
    if (VLManualClock* clock = VLManualClock::current()) {
        m_clock = clock;
        m_due = clock->now() + m_interval;
        clock->add(this);
    } else {
        m_timer.start(m_interval);
    }
}

void VLDelayTimer::stop() {
    if (m_clock) {
        m_clock->remove(this);
        m_clock = nullptr;
    }
    m_timer.stop();
}

bool VLDelayTimer::isActive() const { return m_clock != nullptr || m_timer.isActive(); }

int VLDelayTimer::remainingTime() const {
    if (m_clock) return static_cast<int>(std::max<qint64>(m_due - m_clock->now(), 0));
    return m_timer.remainingTime();
}

void VLDelayTimer::fireFromClock() {
    if (m_singleShot) {
        m_clock->remove(this);
        m_clock = nullptr;
    } else {
        // A repeating timer of interval 0 still moves time on.
        m_due += std::max(m_interval, 1);
        // A new sequence number queues it behind timers already waiting for the same due time.
        m_sequence = m_clock->m_nextSequence++;
    }
    // Emitted last, with the state settled, so a slot may restart or stop this timer.
    emit timeout();
}
