// SendGeneralEmailService: reports the result of a general mail of the
// account web service by a signal. Nothing in the program asks it to send:
// the request operation binds the action and reports that nothing was sent.
//
// Thread: the caller's; the signal comes on the action's callback thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/sendgeneralaction.h"

Q_DECLARE_INTERFACE(ISendGeneralEmailCallback, "ISendGeneralEmailCallback")

class SendGeneralEmailService : public QObject, public ISendGeneralEmailCallback {
    Q_OBJECT
    Q_INTERFACES(ISendGeneralEmailCallback)
public:
    static SendGeneralEmailService* getInstance();
    ~SendGeneralEmailService() override;

    // Binds the action; sends nothing, so false.
    bool sendGeneralEmail(int value1, int value2, int value3, int value4);
    void OnSendGeneralEmail(uint32_t taskId, int word, const char* recipient) override;

signals:
    void sgl_sendGeneralEmailResult(bool res, QString content);

private:
    SendGeneralEmailService();
    std::unique_ptr<CSendGeneralAction> m_action;
};
