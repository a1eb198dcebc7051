#include "invite/generalmailimpl.h"

#include <map>

#include "im/pendingwebrequests.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"

struct GeneralMailImpl::Private {
    // Declared first so that the action, which may still be calling back, is
    // withdrawn before the requests it reports to are gone.
    PendingWebRequests pending;
    std::map<uint, QString> recipients;  // id -> the address of the request
    CSendGeneralAction action;
    IConfDataContainer* container = nullptr;
    int timeoutMs = kDefaultTimeoutMs;
};

GeneralMailImpl::GeneralMailImpl(QObject* parent, IConfDataContainer* container)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->container = container;
}

GeneralMailImpl::~GeneralMailImpl() {
    d->action.SetCallback(nullptr);
    d->action.Done();
}

void GeneralMailImpl::setTimeoutMs(int timeoutMs) { d->timeoutMs = timeoutMs; }

uint GeneralMailImpl::sendInviteMail(const QString& invitedEmail, const QString& invitedNickName) {
    VL_ASSERT_UI_THREAD();
    LoginUserMgr* users = LoginUserMgr::getInstance();
    if (users == nullptr || users->loginUser() == nullptr) return 0;
    const LoginUser* user = users->loginUser();
    QString subject =
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10038"), QString::fromUtf8("XXX邀请你加入Velmora"));
    subject.replace(QStringLiteral("XXX"), user->displayName());
    GeneralEmailParam param;
    param.keyCode = user->keyCode().toStdString();
    param.sendTo = invitedEmail.toStdString();
    param.subject = subject.toStdString();
    // Plain text: the action escapes what goes into the JSON values.
    param.nickName = invitedNickName.toStdString();
    param.email = user->email().toStdString();
    const GeneralEmailType type = CVLLanguageManager::getInstance()->currentLanguage() == 2
                                      ? GENERAL_EMAIL_USER_INVITE_ZH
                                      : GENERAL_EMAIL_USER_INVITE;
    d->action.SetContainer(d->container != nullptr ? d->container : CoreServices::dataContainer());
    d->action.SetCallback(this);
    const uint id = d->action.SendGeneralEmail(type, param);
    if (id == 0) return 0;
    d->recipients[id] = invitedEmail;
    // The answer is queued to this thread, so it cannot overtake this entry.
    d->pending.add(id, d->timeoutMs, [this, id] { finish(id, -1); });
    return id;
}

void GeneralMailImpl::OnSendGeneralEmail(uint32_t taskId, int word, const char* /*recipient*/) {
    QMetaObject::invokeMethod(
        this, [this, taskId, word] { finish(taskId, word); }, Qt::QueuedConnection);
}

void GeneralMailImpl::finish(uint taskId, int word) {
    VL_ASSERT_UI_THREAD();
    // The deadline's own call (word -1) has already been taken off the list.
    if (word != -1 && !d->pending.take(taskId)) return;
    auto it = d->recipients.find(taskId);
    if (it == d->recipients.end()) return;
    const QString address = it->second;
    d->recipients.erase(it);
    emit sigSendInviteMailResult(taskId, word == 0, address);
}
