/*
 * Holds the single manager of one Qt Quick window, loads its QML document and passes its showing
 * and hiding on to the signal hub. createInstance has to come before getInstance, which returns
 * null without it.
 */
#include "devices/vlbrambledevicewinmgr.h"

#include "shell/vlsignaler.h"

namespace {
VlBrambleDeviceWinMgr* g_instance = nullptr;
}

VlBrambleDeviceWinMgr* VlBrambleDeviceWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlBrambleDeviceWinMgr;
    return g_instance;
}

VlBrambleDeviceWinMgr* VlBrambleDeviceWinMgr::getInstance() { return g_instance; }

void VlBrambleDeviceWinMgr::destroyInstance() {
    delete g_instance;
    // Cleared so that a later createInstance builds a new manager instead of returning the deleted
    // one.
    g_instance = nullptr;
}

VlBrambleDeviceWinMgr::VlBrambleDeviceWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlBrambleDeviceWinMgr::~VlBrambleDeviceWinMgr() = default;

void VlBrambleDeviceWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Bramble/Bramble/VlBrambleDeviceWin.qml")));
}

// Paired with onHidden: listeners get true here and false there.
void VlBrambleDeviceWinMgr::onShown() { emit VLSignaler::getInstance()->sig_r7DeviceShowed(true); }

void VlBrambleDeviceWinMgr::onHidden() { emit VLSignaler::getInstance()->sig_r7DeviceShowed(false); }
