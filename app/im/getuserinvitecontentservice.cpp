#include "im/getuserinvitecontentservice.h"

#include <QCoreApplication>
#include <QThread>

#include "im/pendingwebrequests.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"

struct GetUserInviteContentService::Private {
    // Declared first so that the action, which may still be calling back,
    // is withdrawn before the requests it reports to are gone.
    PendingWebRequests pending;
    CGetUserInviteContentV2Action action;
    IConfDataContainer* container = nullptr;
    int timeoutMs = kDefaultTimeoutMs;
};

GetUserInviteContentService* GetUserInviteContentService::getInstance() {
    static GetUserInviteContentService instance;
    return &instance;
}

GetUserInviteContentService::GetUserInviteContentService() : d(std::make_unique<Private>()) {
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

GetUserInviteContentService::~GetUserInviteContentService() = default;

void GetUserInviteContentService::setContainer(IConfDataContainer* container) { d->container = container; }

void GetUserInviteContentService::setTimeoutMs(int timeoutMs) { d->timeoutMs = timeoutMs; }

bool GetUserInviteContentService::getUserInviteContent(int kind, QString email) {
    VL_ASSERT_UI_THREAD();
    if (kind < USER_INVITE_COPY || kind > USER_INVITE_EMAIL_ZH) return false;
    LoginUserMgr* users = LoginUserMgr::getInstance();
    if (users == nullptr || !users->isLogin()) return false;
    const LoginUser* user = users->loginUser();
    if (email.trimmed().isEmpty()) email = user->email();

    IConfDataContainer* container = d->container != nullptr ? d->container : CoreServices::dataContainer();
    d->action.SetContainer(container);
    d->action.SetCallback(this);
    UserInviteContentParam param;
    param.email = email.trimmed().toStdString();
    param.userId = QString::number(user->userId()).toStdString();
    const uint32_t taskId = d->action.GetUserInviteContent(static_cast<UserInviteContentType>(kind), param);
    if (taskId == 0) return false;
    // The answer is queued to this thread, so it cannot overtake this entry.
    d->pending.add(taskId, d->timeoutMs, [this] {
        releaseWorkerWhenIdle();
        emit sgl_getUserInviteContentResult(
            false,
            CVLLanguageManager::getInstance()->text(QStringLiteral("VL10531"), QString::fromUtf8("连接超时，请重试")));
    });
    return true;
}

void GetUserInviteContentService::OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType, const char*,
                                                         const char* content) {
    // Worker thread: copy the text now, it is valid only during this call.
    const QString text = QString::fromUtf8(content != nullptr ? content : "");
    QMetaObject::invokeMethod(
        this, [this, taskId, word, text] { finish(taskId, word, text); }, Qt::QueuedConnection);
}

void GetUserInviteContentService::finish(uint32_t taskId, int word, const QString& content) {
    VL_ASSERT_UI_THREAD();
    if (!d->pending.take(taskId)) return;  // answered by its deadline already
    releaseWorkerWhenIdle();
    // The word holds the transport result above the service's code.
    if (word == 0) {
        emit sgl_getUserInviteContentResult(true, content);
    } else {
        emit sgl_getUserInviteContentResult(false, VLErrorMessage::WebServiceResultToMsg(word));
    }
}

void GetUserInviteContentService::releaseWorkerWhenIdle() {
    // Late answers go to nobody, and the action forgets a worker that may
    // not outlive this instance.
    if (d->pending.isEmpty()) d->action.Done();
}
