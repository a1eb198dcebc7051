// VlLocalCalendarWinMgr: manager of the VlLocalCalendarWin window (context
// property O_LocalCalendarWinMgr): holds a copy of the meeting to export.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class MeetingInfo;

class VlLocalCalendarWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlLocalCalendarWinMgr* createInstance();
    static VlLocalCalendarWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlLocalCalendarWinMgr() override;

    // The meeting to export: copied into the manager's own record.
    void setMeetingInfo(const MeetingInfo* info);
    Q_INVOKABLE MeetingInfo* meetingInfo() const { return m_meetingInfo; }
    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlLocalCalendarWinMgr(QObject* parent = nullptr);
    MeetingInfo* m_meetingInfo;  // child
};
