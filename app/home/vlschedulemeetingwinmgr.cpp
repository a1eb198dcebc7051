#include "home/vlschedulemeetingwinmgr.h"

namespace {
VlScheduleMeetingWinMgr* g_instance = nullptr;
}

VlScheduleMeetingWinMgr* VlScheduleMeetingWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlScheduleMeetingWinMgr;
    return g_instance;
}

VlScheduleMeetingWinMgr* VlScheduleMeetingWinMgr::getInstance() { return g_instance; }

void VlScheduleMeetingWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlScheduleMeetingWinMgr::VlScheduleMeetingWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlScheduleMeetingWinMgr::~VlScheduleMeetingWinMgr() = default;

void VlScheduleMeetingWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/VlScheduleMeetingWin.qml")));
}

void VlScheduleMeetingWinMgr::setRoomId(qulonglong roomId) {
    if (m_roomId == roomId) return;
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}
