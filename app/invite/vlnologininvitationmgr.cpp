#include "invite/vlnologininvitationmgr.h"

namespace {
VlNoLoginInvitationMgr* g_instance = nullptr;
}

VlNoLoginInvitationMgr* VlNoLoginInvitationMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlNoLoginInvitationMgr;
    return g_instance;
}

VlNoLoginInvitationMgr* VlNoLoginInvitationMgr::getInstance() { return g_instance; }

void VlNoLoginInvitationMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlNoLoginInvitationMgr::VlNoLoginInvitationMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlNoLoginInvitationMgr::~VlNoLoginInvitationMgr() = default;

void VlNoLoginInvitationMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Invitation/Invitation/VlNoLoginInvitationWin.qml")));
}
