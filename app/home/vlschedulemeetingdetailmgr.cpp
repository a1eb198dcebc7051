#include "home/vlschedulemeetingdetailmgr.h"

namespace {
VlScheduleMeetingDetailMgr* g_instance = nullptr;
}

VlScheduleMeetingDetailMgr* VlScheduleMeetingDetailMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlScheduleMeetingDetailMgr;
    return g_instance;
}

VlScheduleMeetingDetailMgr* VlScheduleMeetingDetailMgr::getInstance() { return g_instance; }

void VlScheduleMeetingDetailMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlScheduleMeetingDetailMgr::VlScheduleMeetingDetailMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlScheduleMeetingDetailMgr::~VlScheduleMeetingDetailMgr() = default;

void VlScheduleMeetingDetailMgr::createWindow() {
    loadDocument(
        QUrl(QStringLiteral("qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/VlScheduleMeetingDetailWin.qml")));
}

void VlScheduleMeetingDetailMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}
