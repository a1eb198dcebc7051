#include "home/vlrefusemeetinghttp.h"

#include <QDebug>

#include "im/meetinghttptypes.h"

VlRefuseMeetingHttp::VlRefuseMeetingHttp(QObject* parent)
    : VlMeetingStateHttp(parent), m_action(std::make_unique<CMeetingRefuseHttpApiAction>()) {
    bindAction(m_action.get());
}

VlRefuseMeetingHttp::~VlRefuseMeetingHttp() {
    m_action->Cancel();
    m_action.reset();
}

bool VlRefuseMeetingHttp::request(uint roomId) {
    MeetingRefuseHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomId = static_cast<int32_t>(roomId);
    m_action->Execute(&param);
    return true;
}

void VlRefuseMeetingHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse&) {
    MeetingRefuseHttpApiParam request;
    if (const auto* own = dynamic_cast<const MeetingRefuseHttpApiParam*>(&param)) request = *own;
    emit workerResult(nResult, QVariant::fromValue(request), QVariant::fromValue(MeetingStateHttpApiResponse()),
                      param.keyCode, 0);
}
