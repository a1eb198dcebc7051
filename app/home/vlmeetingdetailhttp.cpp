/*
 * Asks for the details of one room and returns request and reply together as a VlMeetingDetail.
 * The worker callback copies both into the record and emits workerResult; onResult then forwards
 * the record unchanged as httpApiActionResult.
 */
#include "home/vlmeetingdetailhttp.h"

#include "im/meetinghttptypes.h"

VlMeetingDetailHttp::VlMeetingDetailHttp(QObject* parent)
    : VlHomeHttp(parent), m_action(std::make_unique<CMeetingDetailHttpApiAction>()) {
    bindAction(m_action.get());
}

VlMeetingDetailHttp::~VlMeetingDetailHttp() {
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingDetailHttp::request(uint roomId) {
    MeetingDetailHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomId = roomId;
    m_action->Execute(&param);
    return true;
}

void VlMeetingDetailHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    VlMeetingDetail detail;
    if (const auto* own = dynamic_cast<const MeetingDetailHttpApiParam*>(&param)) detail.param = *own;
    // Both objects are copied because the record travels on in a QVariant after this callback
    // returns. A reply of another type leaves detail.response at its defaults.
    if (const auto* reply = dynamic_cast<const MeetingDetailHttpApiResponse*>(&resp)) detail.response = *reply;
    emit workerResult(nResult, QVariant::fromValue(detail), QVariant(), param.keyCode, 0);
}

void VlMeetingDetailHttp::onResult(int nResult, const QVariant& param, const QVariant& /*response*/,
                                   const QString& /*keyCode*/, quint64 /*requestId*/) {
    // keyCode is not compared with the current login here; a receiver that cares can look at the
    // request inside the record.
    emit httpApiActionResult(nResult, param);
}
