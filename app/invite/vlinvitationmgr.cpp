#include "invite/vlinvitationmgr.h"

#include "im/imbizservice.h"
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
    if (static_cast<uint>(resp.roomId) == m_roomId) close();
}

void VlInvitationMgr::slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info) {
    if (!sucess) return;
    // Room ids are unsigned 32-bit: a notice with any high bit set is about
    // no room of ours.
    const quint64 roomId = meeting2Info.room_id();
    if ((roomId >> 32) != 0 || static_cast<uint>(roomId) != m_roomId) return;
    switch (msgType) {
        case Im::Base::MSG_TYPE_MEETING_1025:
        case Im::Base::MSG_TYPE_MEETING_1026:
            setRoomId(m_roomId);
            break;
        case Im::Base::MSG_TYPE_MEETING_1027:
        case Im::Base::MSG_TYPE_MEETING_1028:
        case Im::Base::MSG_TYPE_MEETING_1030:
            close();
            break;
        default:
            break;
    }
}
