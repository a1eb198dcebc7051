/*
 * Stores the details of the past meeting on display and tells bound views about each assignment.
 * The simple setters come from one macro, while the meeting record is copied into an object that
 * stays the same. That record and the three row models are children of this object and are
 * destroyed with it.
 */
#include "home/historicalmeetingcontent.h"

#include "home/attendeeslistmodel.h"
#include "home/inviterlistmodel.h"
#include "home/msglistmodel.h"
#include "im/meetinginfo.h"

HistoricalMeetingContent::HistoricalMeetingContent(QObject* parent)
    : QObject(parent),
      m_meetingInfo(new MeetingInfo(this)),
      m_attendees(new AttendeesListModel(this)),
      m_inviters(new InviterListModel(this)),
      m_msgs(new MsgListModel(this)) {}

HistoricalMeetingContent::~HistoricalMeetingContent() = default;

// The member is stored before the signal goes out, so a receiver that reads the property back gets
// the new value.
#define VL_STORE_AND_EMIT(setter, member, type, signal) \
    void HistoricalMeetingContent::setter(type value) { \
        member = value;                                 \
        emit signal(member);                            \
    }

VL_STORE_AND_EMIT(setTheme, m_theme, const QString&, themeChanged)
VL_STORE_AND_EMIT(setDay, m_day, const QString&, dayChanged)
VL_STORE_AND_EMIT(setTime, m_time, const QString&, timeChanged)
VL_STORE_AND_EMIT(setContent, m_content, const QString&, contentChanged)
VL_STORE_AND_EMIT(setStartTime, m_startTime, const QDateTime&, startTimeChanged)
VL_STORE_AND_EMIT(setEndTime, m_endTime, const QDateTime&, endTimeChanged)
VL_STORE_AND_EMIT(setAttendeesCount, m_attendeesCount, int, attendeesCountChanged)
VL_STORE_AND_EMIT(setInviterCount, m_inviterCount, int, inviterCountChanged)
VL_STORE_AND_EMIT(setMsgCount, m_msgCount, int, msgCountChanged)
VL_STORE_AND_EMIT(setDurationMin, m_durationMin, int, durationMinChanged)

#undef VL_STORE_AND_EMIT

void HistoricalMeetingContent::setMeetingInfo(MeetingInfo* info) {
    if (info == nullptr) return;
    // The values are copied, not the pointer, so the caller's object may go away afterwards.
    // Passing in the content's own record skips the copy but still announces it.
    if (info != m_meetingInfo) *m_meetingInfo = *info;
    emit meetingInfoChanged(m_meetingInfo);
}
