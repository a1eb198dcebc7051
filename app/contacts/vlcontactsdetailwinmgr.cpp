#include "contacts/vlcontactsdetailwinmgr.h"

namespace {
VlContactsDetailWinMgr* g_instance = nullptr;
}

VlContactsDetailWinMgr* VlContactsDetailWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlContactsDetailWinMgr;
    return g_instance;
}

VlContactsDetailWinMgr* VlContactsDetailWinMgr::getInstance() { return g_instance; }

void VlContactsDetailWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlContactsDetailWinMgr::VlContactsDetailWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlContactsDetailWinMgr::~VlContactsDetailWinMgr() = default;

void VlContactsDetailWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/VlContactsDetailWin.qml")));
}
