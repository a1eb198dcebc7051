/*
 * Holds the running meeting's state in a single instance and tells listeners about each write. A
 * setter stores first and emits afterwards, so a slot reading the property gets the new value. It
 * does not compare with the old value, so setting the same value again signals again.
 */
#include "home/vlmeetingstatus.h"

namespace {
VlMeetingStatus* g_instance = nullptr;
}

VlMeetingStatus* VlMeetingStatus::createInstance() {
    if (g_instance == nullptr) g_instance = new VlMeetingStatus;
    return g_instance;
}

VlMeetingStatus* VlMeetingStatus::getInstance() { return g_instance; }

void VlMeetingStatus::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlMeetingStatus::VlMeetingStatus(QObject* parent) : QObject(parent) {}

VlMeetingStatus::~VlMeetingStatus() = default;

void VlMeetingStatus::setIsInMeeting(bool inMeeting) {
    m_isInMeeting = inMeeting;
    emit isInMeetingChanged();
}

void VlMeetingStatus::setCurRoomId(uint roomId) {
    m_curRoomId = roomId;
    emit curRoomIdChanged();
}

void VlMeetingStatus::setCurRoomNo(const QString& roomNo) {
    m_curRoomNo = roomNo;
    emit curRoomNoChanged();
}

void VlMeetingStatus::setHostUserId(qulonglong userId) {
    m_hostUserId = userId;
    emit hostUserIdChanged();
}

void VlMeetingStatus::setIsR7Meeting(bool r7Meeting) {
    m_isR7Meeting = r7Meeting;
    emit isR7MeetingChanged();
}

void VlMeetingStatus::setMeetingUIStatus(bool status) {
    m_meetingUIStatus = status;
    emit meetingUIStatusChanged();
}

void VlMeetingStatus::setMeetingType(int type) {
    m_meetingType = type;
    emit meetingTypeChanged();
}

void VlMeetingStatus::setIsHost(bool host) {
    m_isHost = host;
    emit isHostChanged();
}

void VlMeetingStatus::setIsPresenter(bool presenter) {
    m_isPresenter = presenter;
    emit isPresenterChanged();
}

void VlMeetingStatus::setIsTerminalBound(bool bound) {
    m_isTerminalBound = bound;
    emit isTerminalBoundChanged();
}

// Goes through the setters so that listeners hear of each cleared value. The signals come one by
// one: a slot on isInMeetingChanged still sees the old room id and number. The R7 flag, the
// meeting type and meetingUIStatus are not touched and keep their values.
void VlMeetingStatus::reset() {
    setIsInMeeting(false);
    setCurRoomId(0);
    setCurRoomNo(QString());
    setHostUserId(0);
    setIsHost(false);
    setIsPresenter(false);
    setIsTerminalBound(false);
}
