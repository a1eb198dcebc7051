/*
 * Holds the meeting shown by the calendar window and loads that window's QML document. There is
 * one instance, made by createInstance; getInstance gives null before that and after
 * destroyInstance.
 */
#include "invite/vloutlookcalendarwinmgr.h"

#include <unistd.h>

#include "im/meetinginfo.h"
#include "shell/webenginesandbox.h"

namespace {
VlOutlookCalendarWinMgr* g_instance = nullptr;
}

VlOutlookCalendarWinMgr* VlOutlookCalendarWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlOutlookCalendarWinMgr;
    return g_instance;
}

VlOutlookCalendarWinMgr* VlOutlookCalendarWinMgr::getInstance() { return g_instance; }

void VlOutlookCalendarWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlOutlookCalendarWinMgr::VlOutlookCalendarWinMgr(QObject* parent)
    : VlQuickWinMgr(parent), m_meetingInfo(new MeetingInfo(this)) {}

void VlOutlookCalendarWinMgr::setMeetingInfo(const MeetingInfo* info) {
    // The content is copied, so the pointer handed out by meetingInfo() stays the same for the
    // manager's lifetime. Null or the manager's own record changes nothing.
    if (info != nullptr && info != m_meetingInfo) *m_meetingInfo = *info;
}

VlOutlookCalendarWinMgr::~VlOutlookCalendarWinMgr() = default;

void VlOutlookCalendarWinMgr::createWindow() {
    // The window holds a web view: as root the engine needs its sandbox
    // decided before the first one loads.
    WebEngineSandbox::prepare(geteuid());
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Calendar/Calendar/VlOutlookCalendarWin.qml")));
}
