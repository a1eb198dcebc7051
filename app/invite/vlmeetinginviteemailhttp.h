// VlMeetingInviteEmailHttp: asks the service to mail meeting invitations to a
// batch of addresses ("/cli/meeting/invite"). Each result comes back on the
// wrapper's thread as one signal carrying a VlMeetingInviteEmail.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <QMetaType>
#include <QStringList>
#include <memory>

#include "im/vlhomehttp.h"
#include "rest/meetinginvitehttpapiaction.h"

// A batch request and its answer, delivered together.
struct VlMeetingInviteEmail {
    MeetingInviteHttpApiParam param;
    MeetingInviteHttpApiResponse response;
};
Q_DECLARE_METATYPE(VlMeetingInviteEmail)

class VlMeetingInviteEmailHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingInviteEmailHttp(QObject* parent = nullptr);
    ~VlMeetingInviteEmailHttp() override;

    // False when nothing was sent (no pool to run it on).
    bool sendInviteEmail(qint64 roomId, const QStringList& users, const QString& startText, const QString& zoneId);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a VlMeetingInviteEmail.
    void sigSendEmailActionResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;

private:
    std::unique_ptr<CMeetingInviteHttpApiAction> m_action;
};
