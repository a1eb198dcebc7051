/*
 * Holds the single manager of one Qt Quick window and names the QML document it loads.
 * createInstance makes the object on its first call and returns the same one later, while
 * getInstance never creates and gives null before that or after destroyInstance.
 */
#include "devices/vladdbrambledevicewinmgr.h"

namespace {
VlAddBrambleDeviceWinMgr* g_instance = nullptr;
}

VlAddBrambleDeviceWinMgr* VlAddBrambleDeviceWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlAddBrambleDeviceWinMgr;
    return g_instance;
}

VlAddBrambleDeviceWinMgr* VlAddBrambleDeviceWinMgr::getInstance() { return g_instance; }

void VlAddBrambleDeviceWinMgr::destroyInstance() {
    delete g_instance;
    // Cleared so that getInstance returns no dangling pointer and createInstance can build a new
    // manager.
    g_instance = nullptr;
}

VlAddBrambleDeviceWinMgr::VlAddBrambleDeviceWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlAddBrambleDeviceWinMgr::~VlAddBrambleDeviceWinMgr() = default;

void VlAddBrambleDeviceWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Bramble/Bramble/VlAddBrambleDeviceWin.qml")));
}
