#include "contacts/vladdcontactswinmgr.h"

#include <unistd.h>

#include "shell/webenginesandbox.h"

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

void VlAddContactsWinMgr::clearWebCache() { ++m_clears; }

void VlAddContactsWinMgr::createWindow() {
    // The import pages hold web views: as root the engine needs its sandbox
    // decided before the first one loads.
    WebEngineSandbox::prepare(geteuid());
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/VlAddContactsWin.qml")));
}
