#include "invite/vlinvitationmgr.h"

namespace {
VlInvitationMgr* g_instance = nullptr;
}

VlInvitationMgr* VlInvitationMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlInvitationMgr;
    return g_instance;
}

VlInvitationMgr* VlInvitationMgr::getInstance() { return g_instance; }

void VlInvitationMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlInvitationMgr::VlInvitationMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlInvitationMgr::~VlInvitationMgr() = default;

void VlInvitationMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Invitation/Invitation/VlInvitationWin.qml")));
}

void VlInvitationMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}
