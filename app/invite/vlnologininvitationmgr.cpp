/*
 * Keeps the single guest invitation window in step with its room. Stop responses and meeting
 * messages arrive as signals and are compared with m_roomId; a match closes the window or makes it
 * reload. The instance exists only between createInstance and destroyInstance, and getInstance
 * returns null outside that span.
 */
#include "invite/vlnologininvitationmgr.h"

#include "im/imbizservice.h"
#include "invite/invitationnotice.h"
#include "shell/vlsignaler.h"

namespace {
VlNoLoginInvitationMgr* g_instance = nullptr;
}

VlNoLoginInvitationMgr* VlNoLoginInvitationMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlNoLoginInvitationMgr;
    return g_instance;
}

VlNoLoginInvitationMgr* VlNoLoginInvitationMgr::getInstance() { return g_instance; }

void VlNoLoginInvitationMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlNoLoginInvitationMgr::VlNoLoginInvitationMgr(QObject* parent) : VlQuickWinMgr(parent) {
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_stopResponse, this,
            &VlNoLoginInvitationMgr::slotMeetingStopResponse);
    // The IM service is looked up once, here; if it does not exist yet, this manager gets no
    // meeting messages from it later.
    if (ImBizService* im = ImBizService::getInstance())
        connect(im, &ImBizService::sgl_recvMeetingMsg, this, &VlNoLoginInvitationMgr::slotRecvMeetingMsg);
}

VlNoLoginInvitationMgr::~VlNoLoginInvitationMgr() {
    disconnect(VLSignaler::getInstance(), nullptr, this, nullptr);
    if (ImBizService* im = ImBizService::getInstance()) disconnect(im, nullptr, this, nullptr);
}

void VlNoLoginInvitationMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Invitation/Invitation/VlNoLoginInvitationWin.qml")));
}

void VlNoLoginInvitationMgr::onHidden() { emit noLoginInvitationClose(); }

void VlNoLoginInvitationMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

void VlNoLoginInvitationMgr::slotMeetingStopResponse(MeetingStopResponse resp) {
    // The cast makes both sides unsigned, so ids above the signed 32-bit range still compare
    // equal.
    if (static_cast<uint>(resp.roomId) == m_roomId) close();
}

void VlNoLoginInvitationMgr::slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType,
                                                Im::User::Meeting2Info meeting2Info) {
    switch (invitation::noticeAction(sucess, msgType, meeting2Info.room_id(), m_roomId)) {
        case invitation::NoticeAction::Reload:
            // Setting the same id again is what triggers the reload, through roomIdChanged. An
            // equality check in setRoomId would silently stop it.
            setRoomId(m_roomId);
            break;
        case invitation::NoticeAction::Close:
            close();
            break;
        case invitation::NoticeAction::None:
            break;
    }
}
