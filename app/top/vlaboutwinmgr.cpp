/*
 * Keeps one About window manager for the process, made by the first createInstance();
 * getInstance() returns null before that.
 */
#include "top/vlaboutwinmgr.h"

namespace {
VlAboutWinMgr* g_instance = nullptr;
}

VlAboutWinMgr* VlAboutWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlAboutWinMgr;
    return g_instance;
}

VlAboutWinMgr* VlAboutWinMgr::getInstance() { return g_instance; }

void VlAboutWinMgr::destroyInstance() {
    delete g_instance;
    // Cleared so that getInstance() returns null and createInstance() can make a new one.
    g_instance = nullptr;
}

VlAboutWinMgr::VlAboutWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlAboutWinMgr::~VlAboutWinMgr() = default;

void VlAboutWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/About/About/VlAboutWin.qml")));
}
