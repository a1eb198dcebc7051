#include "home/vlhistoricalmeetinginfomgr.h"

namespace {
VlHistoricalMeetingInfoMgr* g_instance = nullptr;
}

VlHistoricalMeetingInfoMgr* VlHistoricalMeetingInfoMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlHistoricalMeetingInfoMgr;
    return g_instance;
}

VlHistoricalMeetingInfoMgr* VlHistoricalMeetingInfoMgr::getInstance() { return g_instance; }

void VlHistoricalMeetingInfoMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlHistoricalMeetingInfoMgr::VlHistoricalMeetingInfoMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlHistoricalMeetingInfoMgr::~VlHistoricalMeetingInfoMgr() = default;

void VlHistoricalMeetingInfoMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Meeting/Meeting/VlHistoricalMeetingInfoWin.qml")));
}

void VlHistoricalMeetingInfoMgr::setRoomId(int roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

void VlHistoricalMeetingInfoMgr::setRoomNo(const QString& roomNo) {
    if (m_roomNo == roomNo) return;
    m_roomNo = roomNo;
    emit roomNoChanged(roomNo);
}

void VlHistoricalMeetingInfoMgr::setChairman(const QString& chairman) {
    m_chairman = chairman;
    emit chairmanChanged(chairman);
}
