/*
 * Sends the changed meeting and brings the answer back together with the request it belongs to.
 * The worker callback packs both into one VlMeetingUpdate and emits workerResult; onResult then
 * passes that record on as the public signal.
 */
#include "home/vlmeetingupdatehttp.h"

#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"

VlMeetingUpdateHttp::VlMeetingUpdateHttp(QObject* parent)
    : VlHomeHttp(parent), m_action(std::make_unique<CMeetingUpdateHttpApiAction>()) {
    // The static local registers the type once, however many wrappers are created.
    static const int registered = qRegisterMetaType<VlMeetingUpdate>("VlMeetingUpdate");
    (void)registered;
    bindAction(m_action.get());
}

VlMeetingUpdateHttp::~VlMeetingUpdateHttp() {
    // Cancelled while this object is still whole, since the action reports its results to it.
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingUpdateHttp::request(uint roomId, const QString& name, const QString& startTime, const QString& endTime,
                                  const QString& timeZoneCode, const QString& desc, const MeetingInfo* meetingInfo) {
    if (!hasPool()) return false;
    MeetingUpdateHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomId = static_cast<uint32_t>(roomId);
    param.roomName = name;
    param.roomDesc = desc;
    param.startTime = startTime;
    param.endTime = endTime;
    param.timeZoneCode = timeZoneCode;
    // Without a MeetingInfo, or without a rule in it, the matching repeat fields keep their
    // defaults.
    if (meetingInfo != nullptr) {
        param.isRepeatRule = meetingInfo->isRepeat();
        if (meetingInfo->repeatRule() != nullptr) param.repeatRule = meetingInfo->repeatRule()->toRepeatRule();
    }
    m_action->Execute(&param);
    return true;
}

void VlMeetingUpdateHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    VlMeetingUpdate record;
    // A record of another type leaves this half at its defaults; the result is still reported.
    if (const auto* own = dynamic_cast<const MeetingUpdateHttpApiParam*>(&param)) record.param = *own;
    if (const auto* reply = dynamic_cast<const MeetingUpdateHttpApiResponse*>(&resp)) record.response = *reply;
    emit workerResult(nResult, QVariant::fromValue(record), QVariant(), param.keyCode, 0);
}

void VlMeetingUpdateHttp::onResult(int nResult, const QVariant& param, const QVariant& /*response*/,
                                   const QString& /*keyCode*/, quint64 /*requestId*/) {
    // Here param is the whole VlMeetingUpdate, as the callback left the response argument empty.
    emit sigMeetingUpdateResult(nResult, param);
}
