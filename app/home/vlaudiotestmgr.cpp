/*
 * Keeps the single manager of the audio-test window and the position it announces to QML.
 * getInstance does not create, so callers get null before createInstance and after
 * destroyInstance.
 */
#include "home/vlaudiotestmgr.h"

namespace {
VlAudioTestMgr* g_instance = nullptr;
}

VlAudioTestMgr* VlAudioTestMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlAudioTestMgr;
    return g_instance;
}

VlAudioTestMgr* VlAudioTestMgr::getInstance() { return g_instance; }

void VlAudioTestMgr::destroyInstance() {
    delete g_instance;
    // Cleared so that a later createInstance builds a new manager instead of returning a deleted
    // one.
    g_instance = nullptr;
}

VlAudioTestMgr::VlAudioTestMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlAudioTestMgr::~VlAudioTestMgr() = default;

void VlAudioTestMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/OngoingMeeting/OngoingMeeting/AudioTestWin.qml")));
}

void VlAudioTestMgr::setNX(int x) {
    m_nX = x;
    emit nXChanged(x);
}

void VlAudioTestMgr::setNY(int y) {
    m_nY = y;
    emit nYChanged(y);
}
