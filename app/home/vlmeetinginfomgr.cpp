/*
 * Creates and destroys the single manager of the meeting-information window, and gives it a
 * MeetingInfoImpl that lives as long as the manager. The window's QML document is loaded in
 * createWindow, not at construction.
 */
#include "home/vlmeetinginfomgr.h"

#include <QQmlEngine>

#include "home/meetinginfoimpl.h"

namespace {
VlMeetingInfoMgr* g_instance = nullptr;
}

VlMeetingInfoMgr* VlMeetingInfoMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlMeetingInfoMgr;
    return g_instance;
}

VlMeetingInfoMgr* VlMeetingInfoMgr::getInstance() { return g_instance; }

void VlMeetingInfoMgr::destroyInstance() {
    // Deleting the manager also deletes m_impl, its child, so pointers obtained through getImpl
    // end here.
    delete g_instance;
    g_instance = nullptr;
}

VlMeetingInfoMgr::VlMeetingInfoMgr(QObject* parent) : VlQuickWinMgr(parent), m_impl(new MeetingInfoImpl(this)) {
    // Handed to QML by getImpl: the engine must never collect it.
    QQmlEngine::setObjectOwnership(m_impl, QQmlEngine::CppOwnership);
}

VlMeetingInfoMgr::~VlMeetingInfoMgr() = default;

void VlMeetingInfoMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/OngoingMeeting/OngoingMeeting/VlMeetingInfoWin.qml")));
}
