/*
 * Holds the one shared meeting state, whose setters store the value first and then signal, even if
 * it is unchanged, so slots read the new value.
 */
#include "entry/vlmeetingstatus.h"

VlMeetingStatus* VlMeetingStatus::getInstance() {
    static VlMeetingStatus instance;
    return &instance;
}

void VlMeetingStatus::setIsInMeeting(bool value) {
    m_isInMeeting = value;
    emit isInMeetingChanged();
}

void VlMeetingStatus::setCurRoomId(quint32 value) {
    m_curRoomId = value;
    emit curRoomIdChanged();
}

void VlMeetingStatus::setCurRoomNo(const QString& value) {
    m_curRoomNo = value;
    emit curRoomNoChanged();
}

void VlMeetingStatus::setHostUserId(qulonglong value) {
    m_hostUserId = value;
    emit hostUserIdChanged();
}

void VlMeetingStatus::setIsR7Meeting(bool value) {
    m_isR7Meeting = value;
    emit isR7MeetingChanged();
}

void VlMeetingStatus::setMeetingUIStatus(bool value) {
    m_meetingUIStatus = value;
    emit meetingUIStatusChanged();
}

// Signals go out one by one: a slot on isInMeetingChanged still reads the old room and host. The
// device and window flags keep their values.
void VlMeetingStatus::reset() {
    setIsInMeeting(false);
    setCurRoomId(0);
    setCurRoomNo(QString());
    setHostUserId(0);
    m_isHost = false;
    m_isPresenter = false;
    m_isTerminalBinding = false;
}
