/*
 * Requests one page of a room's invited users and emits the page together with its request as a
 * VlMeetingInviter through workerResult. The room is state kept between calls: setRoomId comes
 * first, then request for each page.
 */
#include "home/vlmeetinginviterhttp.h"

#include "im/meetinghttptypes.h"

VlMeetingInviterHttp::VlMeetingInviterHttp(QObject* parent)
    : VlPageHttp(parent), m_action(std::make_unique<CMeetingGetHttpApiAction>()) {
    bindAction(m_action.get());
}

VlMeetingInviterHttp::~VlMeetingInviterHttp() {
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingInviterHttp::request(int page) {
    MeetingGetHttpApiParam param;
    param.keyCode = currentKeyCode();
    // Without an earlier setRoomId this is 0.
    param.roomId = m_roomId;
    param.type = 2;
    param.pageNo = page;
    param.pageSize = m_paging.pageSize;
    m_action->Execute(&param);
    return true;
}

void VlMeetingInviterHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    VlMeetingInviter inviter;
    if (const auto* own = dynamic_cast<const MeetingGetHttpApiParam*>(&param)) inviter.param = *own;
    if (const auto* reply = dynamic_cast<const MeetingGetHttpApiResponse*>(&resp)) inviter.response = *reply;
    // The record already holds the reply, so the separate response argument stays empty.
    emit workerResult(nResult, QVariant::fromValue(inviter), QVariant(), param.keyCode, 0);
}
