/*
 * Sends one batch of users for a room and reports the outcome as a single signal. The request is
 * built in inviteUsers, paired with its reply on the worker in OnHttpApiActionResult, and
 * republished by onResult.
 */
#include "invite/vlmeetinginviteuserhttp.h"

VlMeetingInviteUserHttp::VlMeetingInviteUserHttp(QObject* parent)
    : VlHomeHttp(parent), m_action(std::make_unique<CMeetingInviteHttpApiAction>()) {
    static const int registered = qRegisterMetaType<VlMeetingInviteUser>("VlMeetingInviteUser");
    (void)registered;
    bindAction(m_action.get());
}

VlMeetingInviteUserHttp::~VlMeetingInviteUserHttp() {
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingInviteUserHttp::inviteUsers(int roomId, const QStringList& users, const QString& startText,
                                          const QString& zoneId) {
    if (!hasPool()) return false;
    MeetingInviteHttpApiParam param;
    param.keyCode = currentKeyCode();
    // Going through quint32 keeps the upper half zero: a roomId of -1 becomes 4294967295, where a
    // direct widening would give -1.
    param.roomId = static_cast<qint64>(static_cast<quint32>(roomId));
    param.users = users.toVector();
    param.startTime = startText;
    param.timeZoneInfo = zoneId;
    m_action->Execute(&param);
    return true;
}

void VlMeetingInviteUserHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param,
                                                    const HttpApiResponse& resp) {
    VlMeetingInviteUser record;
    if (const auto* own = dynamic_cast<const MeetingInviteHttpApiParam*>(&param)) record.param = *own;
    if (const auto* reply = dynamic_cast<const MeetingInviteHttpApiResponse*>(&resp)) record.response = *reply;
    // The record holds both halves and travels in the first QVariant; the second is empty, which
    // is why onResult ignores its response argument.
    emit workerResult(nResult, QVariant::fromValue(record), QVariant(), param.keyCode, 0);
}

void VlMeetingInviteUserHttp::onResult(int nResult, const QVariant& param, const QVariant& /*response*/,
                                       const QString& /*keyCode*/, quint64 /*requestId*/) {
    emit httpApiActionResult(nResult, param);
}
