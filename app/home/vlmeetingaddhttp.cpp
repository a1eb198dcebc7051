/*
 * Builds an add request from the meeting fields plus an optional MeetingInfo that supplies the
 * repeat rule, and hands it to an owned action. The answer takes two steps: the worker callback
 * bundles request and reply into one VlMeetingAdd and emits workerResult, then onResult passes
 * that bundle on as sigScheduleMeetingResult.
 */
#include "home/vlmeetingaddhttp.h"

#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"

VlMeetingAddHttp::VlMeetingAddHttp(QObject* parent)
    : VlHomeHttp(parent), m_action(std::make_unique<CMeetingAddHttpApiAction>()) {
    // The static initializer runs once per process, however many wrappers are built.
    static const int registered = qRegisterMetaType<VlMeetingAdd>("VlMeetingAdd");
    (void)registered;
    bindAction(m_action.get());
}

VlMeetingAddHttp::~VlMeetingAddHttp() {
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingAddHttp::request(const QString& name, const QString& startTime, const QString& endTime,
                               const QString& timeZoneCode, const QString& desc, const MeetingInfo* meetingInfo) {
    // Without a pool nothing is sent, and false tells the caller not to wait for a result.
    if (!hasPool()) return false;
    MeetingAddHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomName = name;
    param.roomDesc = desc;
    param.startTime = startTime;
    param.endTime = endTime;
    param.timeZoneCode = timeZoneCode;
    if (meetingInfo != nullptr) {
        param.isRepeatRule = meetingInfo->isRepeat();
        // A repeating meeting may come without a rule object; param.repeatRule then keeps its
        // default.
        if (meetingInfo->repeatRule() != nullptr) param.repeatRule = meetingInfo->repeatRule()->toRepeatRule();
    }
    // The type follows the repeat flag: 2 for a repeating meeting, 0 for a single one.
    param.roomType = param.isRepeatRule ? 2 : 0;
    m_action->Execute(&param);
    return true;
}

void VlMeetingAddHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    VlMeetingAdd record;
    if (const auto* own = dynamic_cast<const MeetingAddHttpApiParam*>(&param)) record.param = *own;
    // When a cast does not match, that half of the record stays default-constructed and the result
    // is still delivered, so receivers check nResult first.
    if (const auto* reply = dynamic_cast<const MeetingAddHttpApiResponse*>(&resp)) record.response = *reply;
    emit workerResult(nResult, QVariant::fromValue(record), QVariant(), param.keyCode, 0);
}

void VlMeetingAddHttp::onResult(int nResult, const QVariant& param, const QVariant& /*response*/,
                                const QString& /*keyCode*/, quint64 /*requestId*/) {
    emit sigScheduleMeetingResult(nResult, param);
}
