/*
 * Loads the local calendar window and keeps the meeting it exports in a record owned by the
 * manager. The single instance exists from createInstance to destroyInstance; outside that span
 * getInstance returns null.
 */
#include "invite/vllocalcalendarwinmgr.h"

#include "im/meetinginfo.h"

namespace {
VlLocalCalendarWinMgr* g_instance = nullptr;
}

VlLocalCalendarWinMgr* VlLocalCalendarWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlLocalCalendarWinMgr;
    return g_instance;
}

VlLocalCalendarWinMgr* VlLocalCalendarWinMgr::getInstance() { return g_instance; }

void VlLocalCalendarWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlLocalCalendarWinMgr::VlLocalCalendarWinMgr(QObject* parent)
    : VlQuickWinMgr(parent), m_meetingInfo(new MeetingInfo(this)) {}

void VlLocalCalendarWinMgr::setMeetingInfo(const MeetingInfo* info) {
    // Null keeps the previous meeting, and the manager's own record is not assigned to itself.
    if (info != nullptr && info != m_meetingInfo) *m_meetingInfo = *info;
}

VlLocalCalendarWinMgr::~VlLocalCalendarWinMgr() = default;

void VlLocalCalendarWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Calendar/Calendar/VlLocalCalendarWin.qml")));
}
