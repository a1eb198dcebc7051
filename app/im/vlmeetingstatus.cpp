/*
 * Keeps the meeting properties in one shared object and tells listeners about writes.
 * createInstance has to run before getInstance gives anything but null, and destroyInstance ends
 * the object's life. Each setter stores its value before it emits, so a directly connected slot
 * already reads the new one. Leaving a meeting goes through the same setters, so listeners need no
 * separate signal for it.
 */
#include "im/vlmeetingstatus.h"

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
    // Without this, getInstance would return a dangling pointer and createInstance would not build
    // a new object.
    g_instance = nullptr;
}

VlMeetingStatus::VlMeetingStatus(QObject* parent) : QObject(parent) {}

VlMeetingStatus::~VlMeetingStatus() = default;

void VlMeetingStatus::setIsInMeeting(bool inMeeting) {
    m_isInMeeting = inMeeting;
    emit isInMeetingChanged(inMeeting);
}

void VlMeetingStatus::setHostUserId(uint hostUserId) {
    if (m_hostUserId == hostUserId) return;
    m_hostUserId = hostUserId;
    emit hostUserIdChanged(hostUserId);
}

void VlMeetingStatus::setCurRoomId(uint roomId) {
    m_curRoomId = roomId;
    emit curRoomIdChanged(roomId);
}

void VlMeetingStatus::setCurRoomNo(const QString& roomNo) {
    m_curRoomNo = roomNo;
    emit curRoomNoChanged(roomNo);
}

void VlMeetingStatus::setIsMarking(bool isMarking) {
    m_isMarking = isMarking;
    emit isMarkingChanged(isMarking);
}

void VlMeetingStatus::setMeetingType(int type) {
    m_meetingType = type;
    emit meetingTypeChanged(type);
}

void VlMeetingStatus::setMeetingUIStatus(bool status) {
    m_meetingUIStatus = status;
    emit meetingUIStatusChanged(status);
}

void VlMeetingStatus::setIsR7Meeting(bool r7Meeting) {
    m_isR7Meeting = r7Meeting;
    emit isR7MeetingChanged(r7Meeting);
}

void VlMeetingStatus::setIsHost(bool isHost) {
    m_isHost = isHost;
    emit isHostChanged(isHost);
}

void VlMeetingStatus::setIsPresenter(bool isPre) {
    m_isPresenter = isPre;
    emit isPresenterChanged(isPre);
}

void VlMeetingStatus::setMeetingAccessId(int meetingAccessId) {
    if (m_meetingAccessId == meetingAccessId) return;
    m_meetingAccessId = meetingAccessId;
    emit meetingAccessIdChanged(meetingAccessId);
}

void VlMeetingStatus::setIsBindTerminal(bool isBindTerminal) {
    if (m_isBindTerminal == isBindTerminal) return;
    m_isBindTerminal = isBindTerminal;
    emit isBindTerminalChanged(isBindTerminal);
}

// The fields change one by one in this order, so a direct slot on isInMeetingChanged still reads
// the old room and host. On a fresh object five signals go out: the host id is already 0 and the
// terminal flag already false, so those two setters stay silent.
void VlMeetingStatus::reset() {
    setIsInMeeting(false);
    setCurRoomId(0);
    setCurRoomNo(QString());
    setHostUserId(0);
    setIsHost(false);
    setIsPresenter(false);
    setIsBindTerminal(false);
}
