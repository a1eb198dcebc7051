/*
 * Loads the Google calendar window and keeps the meeting it exports in a record owned by the
 * manager. createInstance makes the single instance, and getInstance returns null before that and
 * after destroyInstance.
 */
#include "invite/vlgooglecalendarwinmgr.h"

#include <unistd.h>

#include "im/meetinginfo.h"
#include "shell/webenginesandbox.h"

namespace {
VlGoogleCalendarWinMgr* g_instance = nullptr;
}

VlGoogleCalendarWinMgr* VlGoogleCalendarWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlGoogleCalendarWinMgr;
    return g_instance;
}

VlGoogleCalendarWinMgr* VlGoogleCalendarWinMgr::getInstance() { return g_instance; }

void VlGoogleCalendarWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlGoogleCalendarWinMgr::VlGoogleCalendarWinMgr(QObject* parent)
    : VlQuickWinMgr(parent), m_meetingInfo(new MeetingInfo(this)) {}

void VlGoogleCalendarWinMgr::setMeetingInfo(const MeetingInfo* info) {
    // Null keeps the previous meeting, and passing back the pointer from meetingInfo() changes
    // nothing. Only the contents are replaced, so a pointer already given to QML stays valid.
    if (info != nullptr && info != m_meetingInfo) *m_meetingInfo = *info;
}

VlGoogleCalendarWinMgr::~VlGoogleCalendarWinMgr() = default;

void VlGoogleCalendarWinMgr::createWindow() {
    // The window holds a web view: as root the engine needs its sandbox
    // decided before the first one loads.
    WebEngineSandbox::prepare(geteuid());
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Calendar/Calendar/VlGoogleCalendarWin.qml")));
}
