/*
 * Keeps the single manager of the settings window, loads its QML document and reports visibility
 * to the hub. createInstance() has to come first, because getInstance() only returns what exists.
 */
#include "settings/vlsystemsettingmgr.h"

#include <QDebug>

#include "shell/logcategories.h"
#include "shell/vlsignaler.h"

namespace {
VlSystemSettingMgr* g_instance = nullptr;
}

VlSystemSettingMgr* VlSystemSettingMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlSystemSettingMgr;
    return g_instance;
}

VlSystemSettingMgr* VlSystemSettingMgr::getInstance() { return g_instance; }

void VlSystemSettingMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlSystemSettingMgr::VlSystemSettingMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlSystemSettingMgr::~VlSystemSettingMgr() {
    // An object removed through deleteObj() never passes destroyInstance(), so the pointer is
    // cleared here too; otherwise getInstance() would return a deleted object.
    if (g_instance == this) g_instance = nullptr;
}

void VlSystemSettingMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Setting/Setting/VlSystemSettingWin.qml")));
}

void VlSystemSettingMgr::setInitPageKey(const QString& key) {
    m_initPageKey = key;
    emit initPageKeyChanged(key);
}

void VlSystemSettingMgr::setAudioInitPageKey(const QString& key) {
    m_audioInitPageKey = key;
    emit audioInitPageKeyChanged(key);
}

void VlSystemSettingMgr::deleteObj() {
    qCDebug(lcSettings) << "VlSystemSettingMgr::deleteObj";
    // Deferred to the event loop, so a QML call that led here can return first. Until then
    // getInstance() still returns this object.
    deleteLater();
}

// One meaning for the hub's flag: true while the window is shown.
void VlSystemSettingMgr::onShown() {
    if (showState())
        if (VLSignaler* hub = VLSignaler::getInstance()) emit hub->sig_systemSettingShowed(true);
}

void VlSystemSettingMgr::onHidden() {
    if (!showState())
        if (VLSignaler* hub = VLSignaler::getInstance()) emit hub->sig_systemSettingShowed(false);
}
