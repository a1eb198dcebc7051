// SendGeneralEmailService: has the account web service send the invitation
// mail of the signed-in user to one recipient and reports the result by a
// signal. The request runs on the web-service worker; the answer comes back
// on the UI thread, once per request.
//
// Thread: the UI thread; OnSendGeneralEmail is called on the worker's.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/sendgeneralaction.h"

class IConfDataContainer;

Q_DECLARE_INTERFACE(ISendGeneralEmailCallback, "ISendGeneralEmailCallback")

class SendGeneralEmailService : public QObject, public ISendGeneralEmailCallback {
    Q_OBJECT
    Q_INTERFACES(ISendGeneralEmailCallback)
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    static SendGeneralEmailService* getInstance();
    ~SendGeneralEmailService() override;

    // Sends the invitation mail, in the language of the user interface, from
    // the signed-in user to `sendTo` under `subject`. True when the request
    // was queued; false, with nothing sent and nothing emitted, for a
    // recipient that is no mail address, nobody signed in, or no web service.
    bool sendGeneralEmail(const QString& sendTo, const QString& subject);

    // The container whose web service is used; null: the application's.
    void setContainer(IConfDataContainer* container);
    // How long an answer is waited for before the request counts as failed.
    void setTimeoutMs(int timeoutMs);

    void OnSendGeneralEmail(uint32_t taskId, int word, const char* recipient) override;

    // One address, by the invitation windows' check (im/mailaddress.h).
    static bool isMailAddress(const QString& address);

signals:
    // res true: content is the recipient. res false: content is a message.
    void sgl_sendGeneralEmailResult(bool res, QString content);

private:
    SendGeneralEmailService();
    void finish(uint32_t taskId, int word, const QString& recipient);

    void releaseWorkerWhenIdle();

    struct Private;
    std::unique_ptr<Private> d;
};
