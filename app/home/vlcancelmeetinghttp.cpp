/*
 * Sends a cancel request for one room through an owned action and, when the engine answers, emits
 * workerResult with a copy of that request, the result code and the login key the request was made
 * under.
 */
#include "home/vlcancelmeetinghttp.h"

#include <QDebug>

#include "im/meetinghttptypes.h"

VlCancelMeetingHttp::VlCancelMeetingHttp(QObject* parent)
    : VlMeetingStateHttp(parent), m_action(std::make_unique<CMeetingCancelHttpApiAction>()) {
    bindAction(m_action.get());
}

VlCancelMeetingHttp::~VlCancelMeetingHttp() {
    // The action reports to this object, so it is stopped and destroyed before the base class is
    // torn down.
    m_action->Cancel();
    m_action.reset();
}

bool VlCancelMeetingHttp::request(uint roomId) {
    MeetingCancelHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomId = static_cast<int32_t>(roomId);
    m_action->Execute(&param);
    return true;
}

void VlCancelMeetingHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse&) {
    MeetingCancelHttpApiParam request;
    // param belongs to the engine, so its fields are copied. If the cast fails, request stays
    // default-constructed, while keyCode still comes from param. The reply body is not read:
    // nResult alone tells the outcome.
    if (const auto* own = dynamic_cast<const MeetingCancelHttpApiParam*>(&param)) request = *own;
    emit workerResult(nResult, QVariant::fromValue(request), QVariant::fromValue(MeetingStateHttpApiResponse()),
                      param.keyCode, 0);
}
