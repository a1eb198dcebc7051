#include "home/vlschedulemeetingdetailmgr.h"

#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "im/imbizservice.h"
#include "shell/vlsignaler.h"

namespace {
VlScheduleMeetingDetailMgr* g_instance = nullptr;
}

VlScheduleMeetingDetailMgr* VlScheduleMeetingDetailMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlScheduleMeetingDetailMgr;
    return g_instance;
}

VlScheduleMeetingDetailMgr* VlScheduleMeetingDetailMgr::getInstance() { return g_instance; }

void VlScheduleMeetingDetailMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlScheduleMeetingDetailMgr::VlScheduleMeetingDetailMgr(QObject* parent) : VlQuickWinMgr(parent) {
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_stopResponse, this,
            &VlScheduleMeetingDetailMgr::slotMeetingStopResponse);
    if (ImBizService* im = ImBizService::getInstance())
        connect(im, &ImBizService::sgl_recvMeetingMsg, this, &VlScheduleMeetingDetailMgr::slotRecvMeetingMsg);
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) {
        connect(lists->getScheduleImpl(), &VlMeetingListScheduleImpl::signalCancelMeeting, this,
                &VlScheduleMeetingDetailMgr::slotCancelMeeting);
        connect(lists->getScheduleImpl(), &VlMeetingListScheduleImpl::signalRefuseMeeting, this,
                &VlScheduleMeetingDetailMgr::slotRefuseMeeting);
    }
}

VlScheduleMeetingDetailMgr::~VlScheduleMeetingDetailMgr() {
    disconnect(VLSignaler::getInstance(), nullptr, this, nullptr);
    if (ImBizService* im = ImBizService::getInstance()) disconnect(im, nullptr, this, nullptr);
}

void VlScheduleMeetingDetailMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/ScheduleMeetingDetail.qml")));
}

void VlScheduleMeetingDetailMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

bool VlScheduleMeetingDetailMgr::refreshIfShowing(uint roomId) {
    if (showState() && roomId == m_roomId) setRoomId(roomId);
    return true;
}

void VlScheduleMeetingDetailMgr::onHidden() { m_roomId = 0; }

void VlScheduleMeetingDetailMgr::slotMeetingStopResponse(MeetingStopResponse resp) {
    if (static_cast<uint>(resp.roomId) == m_roomId) close();
}

void VlScheduleMeetingDetailMgr::slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType,
                                                    Im::User::Meeting2Info meeting2Info) {
    if (!sucess) return;
    // Room ids are 32-bit: a notice with any high bit set is about no room of ours.
    const quint64 roomId = meeting2Info.room_id();
    if ((roomId >> 32) != 0 || static_cast<uint>(roomId) != m_roomId) return;
    switch (msgType) {
        case Im::Base::MSG_TYPE_MEETING_1024:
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

void VlScheduleMeetingDetailMgr::slotCancelMeeting(uint nRoomId) {
    if (nRoomId == m_roomId) close();
}

void VlScheduleMeetingDetailMgr::slotRefuseMeeting(uint nRoomId) {
    if (nRoomId == m_roomId) close();
}
