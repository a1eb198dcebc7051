#include "home/vlmeetinginfomgr.h"

namespace {
VlMeetingInfoMgr* g_instance = nullptr;
}

VlMeetingInfoMgr* VlMeetingInfoMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlMeetingInfoMgr;
    return g_instance;
}

VlMeetingInfoMgr* VlMeetingInfoMgr::getInstance() { return g_instance; }

void VlMeetingInfoMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlMeetingInfoMgr::VlMeetingInfoMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlMeetingInfoMgr::~VlMeetingInfoMgr() = default;

void VlMeetingInfoMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/OngoingMeeting/OngoingMeeting/VlMeetingInfoWin.qml")));
}
