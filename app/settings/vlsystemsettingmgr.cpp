#include "settings/vlsystemsettingmgr.h"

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

VlSystemSettingMgr::~VlSystemSettingMgr() = default;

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
