/*
 * Keeps the one manager of the screen picker, which loads the picker's QML document when
 * createWindow is called. getInstance does not create it and returns null until createInstance has
 * run.
 */
#include "tools/vlchosesharingscreenmgr.h"

#include "tools/chosesharingscreenimpl.h"

namespace {
VlChoseSharingScreenMgr* g_instance = nullptr;
}

VlChoseSharingScreenMgr* VlChoseSharingScreenMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlChoseSharingScreenMgr;
    return g_instance;
}

VlChoseSharingScreenMgr* VlChoseSharingScreenMgr::getInstance() { return g_instance; }

// Resetting the pointer lets a later createInstance build a new manager.
void VlChoseSharingScreenMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlChoseSharingScreenMgr::VlChoseSharingScreenMgr(QObject* parent)
    : VlQuickWinMgr(parent), m_impl(new ChoseSharingScreenImpl(this)) {}

VlChoseSharingScreenMgr::~VlChoseSharingScreenMgr() = default;

void VlChoseSharingScreenMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/OngoingMeeting/OngoingMeeting/ChosesharingScreen.qml")));
}
