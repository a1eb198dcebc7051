#include "im/sendgeneralemailservice.h"

#include <QCoreApplication>
#include <QThread>

#include "im/mailaddress.h"
#include "im/pendingwebrequests.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"

struct SendGeneralEmailService::Private {
    // Declared first so that the action, which may still be calling back,
    // is withdrawn before the requests it reports to are gone.
    PendingWebRequests pending;
    CSendGeneralAction action;
    IConfDataContainer* container = nullptr;
    int timeoutMs = kDefaultTimeoutMs;
};

SendGeneralEmailService* SendGeneralEmailService::getInstance() {
    static SendGeneralEmailService instance;
    return &instance;
}

SendGeneralEmailService::SendGeneralEmailService() : d(std::make_unique<Private>()) {
    // Results are handed over through this object's thread: the UI thread.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
        // The worker goes with the application object, before this instance.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            d->pending.clear();
            d->action.Done();
        });
    }
}

SendGeneralEmailService::~SendGeneralEmailService() = default;

void SendGeneralEmailService::setContainer(IConfDataContainer* container) { d->container = container; }

void SendGeneralEmailService::setTimeoutMs(int timeoutMs) { d->timeoutMs = timeoutMs; }

bool SendGeneralEmailService::isMailAddress(const QString& address) { return invitemail::isMailAddress(address); }

bool SendGeneralEmailService::sendGeneralEmail(const QString& sendTo, const QString& subject) {
    VL_ASSERT_UI_THREAD();
    const QString recipient = sendTo.trimmed();
    if (!isMailAddress(recipient)) return false;
    LoginUserMgr* users = LoginUserMgr::getInstance();
    if (users == nullptr || !users->isLogin()) return false;
    const LoginUser* user = users->loginUser();

    IConfDataContainer* container = d->container != nullptr ? d->container : CoreServices::dataContainer();
    d->action.SetContainer(container);
    d->action.SetCallback(this);
    GeneralEmailParam param;
    param.keyCode = user->keyCode().toStdString();
    param.sendTo = recipient.toStdString();
    param.subject = subject.toStdString();
    // Plain text: the action escapes what goes into the JSON values.
    param.nickName = user->displayName().toStdString();
    param.email = user->email().toStdString();
    const GeneralEmailType kind = CVLLanguageManager::getInstance()->currentLanguage() == 2
                                      ? GENERAL_EMAIL_USER_INVITE_ZH
                                      : GENERAL_EMAIL_USER_INVITE;
    const uint32_t taskId = d->action.SendGeneralEmail(kind, param);
    if (taskId == 0) return false;
    // The answer is queued to this thread, so it cannot overtake this entry.
    d->pending.add(taskId, d->timeoutMs, [this] {
        releaseWorkerWhenIdle();
        emit sgl_sendGeneralEmailResult(false, CVLLanguageManager::getInstance()->text(
                                                   QStringLiteral("VL10531"), QString::fromUtf8("连接超时，请重试")));
    });
    return true;
}

void SendGeneralEmailService::OnSendGeneralEmail(uint32_t taskId, int word, const char* recipient) {
    // Worker thread: copy the text now, it is valid only during this call.
    const QString to = QString::fromUtf8(recipient != nullptr ? recipient : "");
    QMetaObject::invokeMethod(
        this, [this, taskId, word, to] { finish(taskId, word, to); }, Qt::QueuedConnection);
}

void SendGeneralEmailService::finish(uint32_t taskId, int word, const QString& recipient) {
    VL_ASSERT_UI_THREAD();
    if (!d->pending.take(taskId)) return;  // answered by its deadline already
    releaseWorkerWhenIdle();
    // The word holds the transport result above the service's code.
    if (word == 0) {
        emit sgl_sendGeneralEmailResult(true, recipient);
    } else {
        emit sgl_sendGeneralEmailResult(false, VLErrorMessage::WebServiceResultToMsg(word));
    }
}

void SendGeneralEmailService::releaseWorkerWhenIdle() {
    // Late answers go to nobody, and the action forgets a worker that may
    // not outlive this instance.
    if (d->pending.isEmpty()) d->action.Done();
}
