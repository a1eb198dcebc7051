#include "invite/vloutlookcalendarwinmgr.h"

#include "home/meetinginfo.h"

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
    if (info != nullptr && info != m_meetingInfo) *m_meetingInfo = *info;
}

VlOutlookCalendarWinMgr::~VlOutlookCalendarWinMgr() = default;

void VlOutlookCalendarWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Calendar/Calendar/VlOutlookCalendarWin.qml")));
}
