/*
 * Shows the invitation window for one room and keeps it in step with that meeting. Stop responses
 * from VLSignaler and meeting messages from the IM service both arrive as slots that compare the
 * room with m_roomId, and then close the window, reload it or do nothing.
 */
#include "invite/vlinvitationmgr.h"

#include "im/imbizservice.h"
#include "invite/invitationnotice.h"
#include "shell/vlsignaler.h"

namespace {
VlInvitationMgr* g_instance = nullptr;
}

VlInvitationMgr* VlInvitationMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlInvitationMgr;
    return g_instance;
}

VlInvitationMgr* VlInvitationMgr::getInstance() { return g_instance; }

void VlInvitationMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlInvitationMgr::VlInvitationMgr(QObject* parent) : VlQuickWinMgr(parent) {
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_stopResponse, this,
            &VlInvitationMgr::slotMeetingStopResponse);
    // Connected only here, so the IM service has to exist before this manager is created.
    if (ImBizService* im = ImBizService::getInstance())
        connect(im, &ImBizService::sgl_recvMeetingMsg, this, &VlInvitationMgr::slotRecvMeetingMsg);
}

VlInvitationMgr::~VlInvitationMgr() {
    disconnect(VLSignaler::getInstance(), nullptr, this, nullptr);
    if (ImBizService* im = ImBizService::getInstance()) disconnect(im, nullptr, this, nullptr);
}

void VlInvitationMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Invitation/Invitation/VlInvitationWin.qml")));
}

void VlInvitationMgr::onHidden() { emit invitationClose(); }

void VlInvitationMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

void VlInvitationMgr::slotMeetingStopResponse(MeetingStopResponse resp) {
    // A stop of another meeting leaves the window open.
    if (static_cast<uint>(resp.roomId) == m_roomId) close();
}

void VlInvitationMgr::slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info) {
    switch (invitation::noticeAction(sucess, msgType, meeting2Info.room_id(), m_roomId)) {
        case invitation::NoticeAction::Reload:
            // Sets the id it already has: setRoomId emits without comparing, and that signal is
            // the reload. An equality check there would turn this case into nothing.
            setRoomId(m_roomId);
            break;
        case invitation::NoticeAction::Close:
            close();
            break;
        case invitation::NoticeAction::None:
            break;
    }
}
