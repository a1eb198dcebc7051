/*
 * Maps time-outs onto the owner's Qt timers; without an owner nothing starts.
 */
#include "entry/meetingrequesttimer.h"

#include <QObject>

int MeetingRequestTimer::start(int ms) { return m_pOwner ? m_pOwner->startTimer(ms, Qt::CoarseTimer) : 0; }

void MeetingRequestTimer::kill(int id) {
    if (m_pOwner && id != 0) m_pOwner->killTimer(id);
}
