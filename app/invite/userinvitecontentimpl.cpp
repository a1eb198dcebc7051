#include "invite/userinvitecontentimpl.h"

#include <map>

#include "im/pendingwebrequests.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/uithread.h"

struct UserInviteContentImpl::Private {
    // Declared first so that the action, which may still be calling back, is
    // withdrawn before the requests it reports to are gone.
    PendingWebRequests pending;
    std::map<uint, std::pair<bool, QString>> requests;  // id -> (e-mail text, address)
    CGetUserInviteContentV2Action action;
    IConfDataContainer* container = nullptr;
    int timeoutMs = kDefaultTimeoutMs;
};

UserInviteContentImpl::UserInviteContentImpl(QObject* parent, IConfDataContainer* container)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->container = container;
}

UserInviteContentImpl::~UserInviteContentImpl() {
    d->action.SetCallback(nullptr);
    d->action.Done();
}

void UserInviteContentImpl::setTimeoutMs(int timeoutMs) { d->timeoutMs = timeoutMs; }

void UserInviteContentImpl::setContainer(IConfDataContainer* container) { d->container = container; }

uint UserInviteContentImpl::copyContent(quint64 userId, const QString& email) { return send(false, userId, email); }

uint UserInviteContentImpl::emailContent(quint64 userId, const QString& email) { return send(true, userId, email); }

uint UserInviteContentImpl::send(bool email, quint64 userId, const QString& address) {
    VL_ASSERT_UI_THREAD();
    const bool zh = CVLLanguageManager::getInstance()->currentLanguage() == 2;
    const UserInviteContentType type =
        email ? (zh ? USER_INVITE_EMAIL_ZH : USER_INVITE_EMAIL) : (zh ? USER_INVITE_COPY_ZH : USER_INVITE_COPY);
    d->action.SetContainer(d->container != nullptr ? d->container : CoreServices::dataContainer());
    d->action.SetCallback(this);
    UserInviteContentParam param;
    param.email = address.toStdString();
    param.userId = std::to_string(userId);
    const uint id = d->action.GetUserInviteContent(type, param);
    if (id == 0) return 0;
    d->requests[id] = {email, address};
    // The answer is queued to this thread, so it cannot overtake this entry.
    d->pending.add(id, d->timeoutMs, [this, id] { finish(id, -1, QString(), QString()); });
    return id;
}

void UserInviteContentImpl::OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType, const char* email,
                                                   const char* content) {
    // Worker thread: copy the texts now, they are valid only during this call.
    const QString address = QString::fromUtf8(email != nullptr ? email : "");
    const QString text = QString::fromUtf8(content != nullptr ? content : "");
    QMetaObject::invokeMethod(
        this, [this, taskId, word, address, text] { finish(taskId, word, address, text); }, Qt::QueuedConnection);
}

void UserInviteContentImpl::finish(uint taskId, int word, const QString& email, const QString& content) {
    VL_ASSERT_UI_THREAD();
    // The deadline's own call (word -1) has already been taken off the list.
    if (word != -1 && !d->pending.take(taskId)) return;
    auto it = d->requests.find(taskId);
    if (it == d->requests.end()) return;
    const bool emailKind = it->second.first;
    const QString asked = it->second.second;
    d->requests.erase(it);
    const bool success = word == 0;
    if (emailKind) {
        emit sigEmailContentResult(taskId, success, success ? email : asked, success ? content : QString());
    } else {
        emit sigCopyContentResult(taskId, success, success ? content : QString());
    }
}
