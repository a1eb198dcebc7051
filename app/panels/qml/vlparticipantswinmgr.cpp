/*
 * Provides the single manager of the participants window and loads its QML document on request.
 * The constructor is private, so createInstance is the way to obtain the object, and getInstance
 * gives null before that.
 */
#include "panels/qml/vlparticipantswinmgr.h"

#include "panels/qml/qmlpanelsenv.h"

namespace {
VlParticipantsWinMgr* g_instance = nullptr;
}

VlParticipantsWinMgr* VlParticipantsWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlParticipantsWinMgr;
    return g_instance;
}

VlParticipantsWinMgr* VlParticipantsWinMgr::getInstance() { return g_instance; }

void VlParticipantsWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlParticipantsWinMgr::VlParticipantsWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlParticipantsWinMgr::~VlParticipantsWinMgr() = default;

void VlParticipantsWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/OngoingMeeting/OngoingMeeting/VlParticipantsWin.qml")));
}

// Both limits can occur, and each call draws again, so a caller needing one offset twice has to
// keep it.
int VlParticipantsWinMgr::randomOffset() const { return QmlPanelsEnv::randomInt(1, 30); }
