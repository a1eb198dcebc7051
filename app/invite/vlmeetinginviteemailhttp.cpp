/*
 * Fills one invitation request on the caller's thread, hands it to the action, and turns the
 * worker's callback into a Qt signal. OnHttpApiActionResult packs request and reply into one
 * record and passes it on through workerResult; onResult then publishes it.
 */
#include "invite/vlmeetinginviteemailhttp.h"

VlMeetingInviteEmailHttp::VlMeetingInviteEmailHttp(QObject* parent)
    : VlHomeHttp(parent), m_action(std::make_unique<CMeetingInviteHttpApiAction>()) {
    static const int registered = qRegisterMetaType<VlMeetingInviteEmail>("VlMeetingInviteEmail");
    (void)registered;
    bindAction(m_action.get());
}

VlMeetingInviteEmailHttp::~VlMeetingInviteEmailHttp() {
    // Cancel runs while this object's OnHttpApiActionResult override is still in force; once this
    // destructor ends, a virtual call no longer reaches it.
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingInviteEmailHttp::sendInviteEmail(qint64 roomId, const QStringList& users, const QString& startText,
                                               const QString& zoneId) {
    if (!hasPool()) return false;
    MeetingInviteHttpApiParam param;
    param.keyCode = currentKeyCode();
    param.roomId = roomId;
    param.users = users.toVector();
    param.startTime = startText;
    param.timeZoneInfo = zoneId;
    m_action->Execute(&param);
    return true;
}

void VlMeetingInviteEmailHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param,
                                                     const HttpApiResponse& resp) {
    VlMeetingInviteEmail record;
    // A pointer dynamic_cast gives null for another type, so that half of the record stays default
    // and the signal still goes out.
    if (const auto* own = dynamic_cast<const MeetingInviteHttpApiParam*>(&param)) record.param = *own;
    if (const auto* reply = dynamic_cast<const MeetingInviteHttpApiResponse*>(&resp)) record.response = *reply;
    emit workerResult(nResult, QVariant::fromValue(record), QVariant(), param.keyCode, 0);
}

void VlMeetingInviteEmailHttp::onResult(int nResult, const QVariant& param, const QVariant& /*response*/,
                                        const QString& /*keyCode*/, quint64 /*requestId*/) {
    emit sigSendEmailActionResult(nResult, param);
}
