// VlGoogleCalendarWinMgr: manager of the VlGoogleCalendarWin window (context
// property O_GoogleCalendarWinMgr): holds a copy of the meeting to export.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class MeetingInfo;

class VlGoogleCalendarWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlGoogleCalendarWinMgr* createInstance();
    static VlGoogleCalendarWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlGoogleCalendarWinMgr() override;

    // The meeting to export: copied into the manager's own record.
    void setMeetingInfo(const MeetingInfo* info);
    Q_INVOKABLE MeetingInfo* meetingInfo() const { return m_meetingInfo; }
    void setReminderMinutes(int minutes) { m_reminderMinutes = minutes; }
    Q_INVOKABLE int reminderMinutes() const { return m_reminderMinutes; }
    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlGoogleCalendarWinMgr(QObject* parent = nullptr);
    MeetingInfo* m_meetingInfo;  // child
    int m_reminderMinutes = 15;
};
