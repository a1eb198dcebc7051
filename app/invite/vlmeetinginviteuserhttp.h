// VlMeetingInviteUserHttp: the REST wrapper of the user inviter: asks the
// service to mail meeting invitations to one batch of addresses
// ("/cli/meeting/invite"). Each result comes back on the wrapper's thread as
// one signal carrying a VlMeetingInviteUser (the request and its answer).
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <QMetaType>
#include <QStringList>
#include <memory>

#include "im/vlhomehttp.h"
#include "rest/meetinginvitehttpapiaction.h"

// A batch request and its answer, delivered together.
struct VlMeetingInviteUser {
    MeetingInviteHttpApiParam param;
    MeetingInviteHttpApiResponse response;
};
Q_DECLARE_METATYPE(VlMeetingInviteUser)

class VlMeetingInviteUserHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingInviteUserHttp(QObject* parent = nullptr);
    ~VlMeetingInviteUserHttp() override;

    // The room id is widened without sign. False when nothing was sent (no
    // pool to run it on).
    bool inviteUsers(int roomId, const QStringList& users, const QString& startText, const QString& zoneId);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a VlMeetingInviteUser.
    void httpApiActionResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;

private:
    std::unique_ptr<CMeetingInviteHttpApiAction> m_action;
};
