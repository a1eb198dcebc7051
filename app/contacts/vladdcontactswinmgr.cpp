#include "contacts/vladdcontactswinmgr.h"

namespace {
VlAddContactsWinMgr* g_instance = nullptr;
}

VlAddContactsWinMgr* VlAddContactsWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlAddContactsWinMgr;
    return g_instance;
}

VlAddContactsWinMgr* VlAddContactsWinMgr::getInstance() { return g_instance; }

void VlAddContactsWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlAddContactsWinMgr::VlAddContactsWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlAddContactsWinMgr::~VlAddContactsWinMgr() = default;

void VlAddContactsWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/VlAddContactsWin.qml")));
}
