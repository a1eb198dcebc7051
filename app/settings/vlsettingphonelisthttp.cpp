/*
 * Sends the phone-list request through an action bound to the REST pool at construction, and turns
 * the worker's reply into a Qt signal. request() fills in host and room only during a meeting, and
 * refuses to start when construction found no pool.
 */
#include "settings/vlsettingphonelisthttp.h"

#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"

VlSettingPhoneListHttp::VlSettingPhoneListHttp(QObject* parent) : QObject(parent) {
    static const int registered = qRegisterMetaType<SettingPhoneListHttpApiResponse>("SettingPhoneListHttpApiResponse");
    (void)registered;
    CThreadPool* pool = HomeRestEnv::threadPool();
    m_hasPool = pool != nullptr;
    m_action.SetThreadPool(pool);
    m_action.SetNotify(this);
}

VlSettingPhoneListHttp::~VlSettingPhoneListHttp() = default;

int64_t VlSettingPhoneListHttp::currentTime() const { return HomeRestEnv::now(); }

bool VlSettingPhoneListHttp::request() {
    if (!m_hasPool) return false;
    SettingPhoneListHttpApiParam param;
    const VlMeetingStatus* status = VlMeetingStatus::getInstance();
    if (status != nullptr && status->isInMeeting()) {
        param.user_id = static_cast<int>(status->hostUserId());
        param.room_id = static_cast<int>(status->curRoomId());
    }
    updateLastUseTime();
    m_action.Execute(&param);
    return true;
}

void VlSettingPhoneListHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& /*param*/,
                                                   const HttpApiResponse& resp) {
    // The pointer form of dynamic_cast gives null for another response type. Receivers then get a
    // default-built answer, so the QVariant holds the same type either way.
    const auto* answer = dynamic_cast<const SettingPhoneListHttpApiResponse*>(&resp);
    emit sigSettingPhoneListHttpResult(
        nResult, QVariant::fromValue(answer != nullptr ? *answer : SettingPhoneListHttpApiResponse()));
}
