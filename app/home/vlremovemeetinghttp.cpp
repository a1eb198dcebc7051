#include "home/vlremovemeetinghttp.h"

#include <QDebug>

#include "im/meetinghttptypes.h"

VlRemoveMeetingHttp::VlRemoveMeetingHttp(QObject* parent)
    : VlMeetingStateHttp(parent), m_action(std::make_unique<CMeetingRemoveHttpApiAction>()) {
    bindAction(m_action.get());
}

VlRemoveMeetingHttp::~VlRemoveMeetingHttp() {
    m_action->Cancel();
    m_action.reset();
}

bool VlRemoveMeetingHttp::request(const QString& roomNo, uint roomId) {
    MeetingRemoveHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomId = static_cast<int32_t>(roomId);
    param.loginRoomNo = roomNo.toStdString();
    m_action->Execute(&param);
    return true;
}

void VlRemoveMeetingHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse&) {
    MeetingRemoveHttpApiParam request;
    if (const auto* own = dynamic_cast<const MeetingRemoveHttpApiParam*>(&param)) request = *own;
    emit workerResult(nResult, QVariant::fromValue(request), QVariant::fromValue(MeetingStateHttpApiResponse()),
                      param.keyCode, 0);
}
