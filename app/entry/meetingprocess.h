// MeetingProcess: the meeting driver. Until the meeting entry issue lands it
// keeps what start-up hands it, has no meeting manager, and records the
// user-interface state.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

#include "entry/meetingimpl.h"

class CConfEventSink;
class CMeetingManager;
class CThreadPool;
class IConfDataContainer;

class MeetingProcess : public QObject {
    Q_OBJECT
public:
    explicit MeetingProcess(QObject* parent = nullptr);
    void init(IConfDataContainer* container, CConfEventSink* sink, CThreadPool* pool);
    CMeetingManager* getMeetingManager() const { return m_pMeetingManager; }
    MeetingImpl* meetingImpl() { return &m_meetingImpl; }
    void setUiStatus(int status) { m_uiStatus = status; }
    int uiStatus() const { return m_uiStatus; }
    bool isInitialised() const { return m_pContainer != nullptr; }

private:
    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pSink = nullptr;
    CThreadPool* m_pPool = nullptr;
    CMeetingManager* m_pMeetingManager = nullptr;
    MeetingImpl m_meetingImpl;
    int m_uiStatus = -1;
};
