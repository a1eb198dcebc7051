// VlOutlookCalendarWinMgr: manager of the VlOutlookCalendarWin window (context
// property O_OutlookCalendarWinMgr): holds a copy of the meeting to export.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class MeetingInfo;

class VlOutlookCalendarWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlOutlookCalendarWinMgr* createInstance();
    static VlOutlookCalendarWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlOutlookCalendarWinMgr() override;

    // The meeting to export: copied into the manager's own record.
    void setMeetingInfo(const MeetingInfo* info);
    Q_INVOKABLE MeetingInfo* meetingInfo() const { return m_meetingInfo; }
    void setReminderMinutes(int minutes) { m_reminderMinutes = minutes; }
    Q_INVOKABLE int reminderMinutes() const { return m_reminderMinutes; }
    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlOutlookCalendarWinMgr(QObject* parent = nullptr);
    MeetingInfo* m_meetingInfo;  // child
    int m_reminderMinutes = 0;
};
