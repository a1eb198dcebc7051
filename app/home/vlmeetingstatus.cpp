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

void VlMeetingStatus::setInMeeting(bool inMeeting) {
    if (m_inMeeting == inMeeting) return;
    m_inMeeting = inMeeting;
    emit isInMeetingChanged();
}

void VlMeetingStatus::setMeetingUIStatus(bool status) {
    if (m_meetingUiStatus == status) return;
    m_meetingUiStatus = status;
    emit meetingUIStatusChanged();
}

void VlMeetingStatus::setMeetingType(int type) {
    if (m_meetingType == type) return;
    m_meetingType = type;
    emit meetingTypeChanged();
}
