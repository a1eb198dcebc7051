/*
 * Keeps a single window manager in g_instance: createInstance makes it on first use, getInstance
 * returns null until then, and destroyInstance ends it.
 */
#include "upgrade/vlintercomwinmgr.h"

namespace {
VlIntercomWinMgr* g_instance = nullptr;
}

VlIntercomWinMgr* VlIntercomWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlIntercomWinMgr;
    return g_instance;
}

VlIntercomWinMgr* VlIntercomWinMgr::getInstance() { return g_instance; }

void VlIntercomWinMgr::destroyInstance() {
    delete g_instance;
    // Cleared so that a later createInstance builds a new one.
    g_instance = nullptr;
}

VlIntercomWinMgr::VlIntercomWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlIntercomWinMgr::~VlIntercomWinMgr() = default;

void VlIntercomWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Intercom/Intercom/VlIntercomWin.qml")));
}
