// GeneralMailImpl: has the account web service mail an invitation to join
// the product to one address (sendGeneralMail). Each request returns its id;
// exactly one result follows per id, on the UI thread, carrying the address
// of the request: success, or a failure (the service's error, a lost
// request or no answer in time).
//
// Thread: the UI thread; OnSendGeneralEmail is called on the worker's.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/sendgeneralaction.h"

class IConfDataContainer;

class GeneralMailImpl : public QObject, public ISendGeneralEmailCallback {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // container null: the application's.
    explicit GeneralMailImpl(QObject* parent = nullptr, IConfDataContainer* container = nullptr);
    ~GeneralMailImpl() override;

    // The request id; 0 when nobody is signed in or nothing was sent.
    uint sendInviteMail(const QString& invitedEmail, const QString& invitedNickName);
    void setTimeoutMs(int timeoutMs);

    void OnSendGeneralEmail(uint32_t taskId, int word, const char* recipient) override;

signals:
    void sigSendInviteMailResult(uint nID, bool success, QString strInvitedEmail);

private:
    void finish(uint taskId, int word);

    struct Private;
    std::unique_ptr<Private> d;
};
