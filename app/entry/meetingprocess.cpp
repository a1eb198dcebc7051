/*
 * Keeps the engine pointers without owning them; a non-null container marks it initialised.
 */
#include "entry/meetingprocess.h"

MeetingProcess::MeetingProcess(QObject* parent) : QObject(parent) {}

void MeetingProcess::init(IConfDataContainer* container, CConfEventSink* sink, CThreadPool* pool) {
    m_pContainer = container;
    m_pSink = sink;
    m_pPool = pool;
}
