/*
 * Signs the user in and out and spreads the outcome over the login record, the conference
 * container, the IM service and the REST keys. Sign-ins with typed, saved, one-time or provider
 * accounts meet in sendBoss, and the answer returns through slotLoginBossResult to
 * onLoginBossResult. A provider account first goes through the third-sync action, whose result
 * crosses from a pool thread by a queued signal. The private object holds the shared state, above
 * all the attempt number that tells a current answer from an outdated one. bindLoginActions has to
 * run first, since it supplies the container and the pool.
 */
#include "login/loginimpl.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QWidget>

#include "base/md5digest.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "database/timezonetables.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlsearchmgr.h"
#include "im/imbizservice.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/useraccounthttpapiactions.h"
#include "rest/userloginbosshttpapiaction.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingside.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"
#include "shell/vlsignaler.h"

namespace {

// Requests carry their attempt in the key-code field: a login request has no
// key code of its own yet, and the field comes back with the result.
const QString kAttemptPrefix = QStringLiteral("attempt:");

// What the IM service takes as the credential of a stored password.
QByteArray ImCredential(const std::string& storedPassword) {
    return QByteArray::fromStdString(MD5HexString(storedPassword.c_str()));
}

}  // namespace

// The pointers to the container, the web service and the pool are borrowed and stay null until
// bindLoginActions runs; the two actions are members and live as long as this object.
class LoginImplPrivate {
public:
    explicit LoginImplPrivate(LoginImpl* owner) : q(owner) {}

    IConfConfig* config() const { return container ? container->GetConfig() : nullptr; }
    QString attemptTag() const { return kAttemptPrefix + QString::number(attempt); }
    // A new attempt: earlier requests are cancelled and their results dropped.
    void beginAttempt() {
        // Cancelling can come too late for a result already queued to the UI thread, so the number
        // decides. Such a result still carries "attempt:4" while attemptTag() now gives
        // "attempt:5", and the handlers drop it.
        ++attempt;
        bossLogin.Cancel();
        thirdSync.Cancel();
    }
    void respond(bool success, const QString& message) {
        emit VLSignaler::getInstance()->sig_loginResponse(success, message, third);
    }
    void loginBoss();
    void sendBoss(const QString& loginName, const QString& digest);
    void onLoginBossResult(int nResult, const QVariant& reqVar, const QVariant& respVar);

    LoginImpl* q;
    IConfDataContainer* container = nullptr;
    CWebService* webService = nullptr;
    CThreadPool* pool = nullptr;
    CUserThirdSyncHttpApiAction thirdSync;
    UserLoginBossHttpApiAction bossLogin;
    bool third = false;
    quint64 attempt = 0;
    // The IM credential of the attempt under way, handed to the IM service
    // only when the attempt succeeds.
    QByteArray imCredential;
};

// Reads name and password back from the login record instead of taking them as arguments, so
// login() has to save the account before calling this. Without a config it still responds, with
// error -1, so that the attempt ends.
void LoginImplPrivate::loginBoss() {
    IConfConfig* cfg = config();
    if (cfg == nullptr) {
        respond(false, VLErrorMessage::WebServiceResultToMsg(-1));
        return;
    }
    LoginParam login;
    cfg->ReadLoginParam(login);
    const QString name = GuiCommon::wstringToQString(login.LastUserName);
    QString password = QString::fromUtf8(login.UserPwd.c_str());
    imCredential = ImCredential(login.UserPwd);
    // A nonzero IsNeedMD5Encode means that UserPwd is clear text. Only the local copy is hashed
    // for the request; the field in the record is left alone.
    if (login.IsNeedMD5Encode != 0) {
        password = LoginImpl::passwordDigest(password);
    } else {
        // Already the digest; the next saved password is a clear one again.
        login.IsNeedMD5Encode = 1;
    }
    // The record keeps the password for this run: the conference server's
    // account log-in needs it. The store writes it to disk only while the
    // user asked to remember it.
    cfg->WriteLoginParam(login);
    sendBoss(name, password);
}

// The last request of each kind of sign-in. It expects a digest and does not hash again.
// imCredential must be set before the call, because the result handler takes the credential from
// there.
void LoginImplPrivate::sendBoss(const QString& loginName, const QString& digest) {
    UserLoginBossHttpApiParam param;
    param.keyCode = attemptTag();
    param.loginName = loginName;
    param.password = digest;
    param.type = QStringLiteral("1");
    bossLogin.Execute(&param);
}

void LoginImplPrivate::onLoginBossResult(int nResult, const QVariant& reqVar, const QVariant& respVar) {
    const UserLoginBossHttpApiParam request = reqVar.canConvert<UserLoginBossHttpApiParam>()
                                                  ? reqVar.value<UserLoginBossHttpApiParam>()
                                                  : UserLoginBossHttpApiParam();
    // Compared before anything else is touched: an outdated answer must neither send a response
    // nor clear imCredential, which may already belong to the newer attempt.
    if (request.keyCode != attemptTag()) {
        qCDebug(lcLogin) << "LoginImplPrivate::onLoginBossResult::dropped a replaced attempt";
        return;
    }
    const QByteArray credential = imCredential;
    imCredential.clear();
    if (nResult == 0) {
        ImBizService::getInstance()->setLoginCredential(credential);
        const UserLoginBossHttpApiResponse response = respVar.canConvert<UserLoginBossHttpApiResponse>()
                                                          ? respVar.value<UserLoginBossHttpApiResponse>()
                                                          : UserLoginBossHttpApiResponse();
        if (container != nullptr) {
            // The account is signed in: the settings offer auto-login for it.
            container->SetUserRight(1);
            // The conference side takes a DWORD, so only the lower 32 bits of the id are used:
            // 4294967301 (0x100000005) becomes 5. LoginUser and the key manager below get the id
            // without this cut.
            const DWORD low = static_cast<DWORD>(static_cast<quint64>(response.userId) & 0xFFFFFFFFu);
            if (IUserManager* users = container->GetUserManager()) {
                users->SetLocalUserID(low);
                users->SetLocalHostID(low);
            }
            if (RoomSrvInfo* srv = container->GetRoomSrvInfo()) {
                srv->WebAppID = static_cast<WORD>(response.serviceAppId);
                srv->WebAddr = response.serviceAddrs.toUtf8().toStdString();
            }
            if (IConfConfig* cfg = config()) {
                LoginParam login;
                cfg->ReadLoginParam(login);
                login.AccountKeyCode = GuiCommon::qstringToWString(response.keyCode);
                login.AccountDisplayName = GuiCommon::qstringToWString(response.displayName);
                cfg->WriteLoginParam(login);
            }
        }
        const QString privateAuth = UcHttpApiKeyMgr::cryptoAuth(response.userId, response.keyCode, response.time_key);
        LoginUser user;
        user.setUserId(static_cast<qulonglong>(response.userId));
        user.setEmail(request.loginName);
        user.setKeyCode(response.keyCode);
        user.setDisplayName(response.displayName);
        user.setHeadColor(GuiCommon::headColor(response.displayName));
        if (LoginUserMgr* users = LoginUserMgr::getInstance()) users->setLoginUser(user);
        if (UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance()) {
            keys->setUserId(response.userId);
            keys->setKeyPair(response.keyCode, privateAuth);
        }
    }
    // Reached on success and on failure. It comes last so that listeners find the user, the keys
    // and the IM credential already in place.
    respond(nResult == 0, VLErrorMessage::WebServiceResultToMsg(nResult));
}

LoginImpl::LoginImpl(QObject* parent) : QObject(parent), d(std::make_unique<LoginImplPrivate>(this)) {
    connect(this, &LoginImpl::thirdLoginSuccess, this, &LoginImpl::slotThirdLoginSuccess);
    // The signal is emitted on a pool thread. The queued connection runs the slot on this object's
    // thread, which it depends on, as it uses the private state without a lock.
    connect(this, &LoginImpl::thirdSyncFinished, this, &LoginImpl::slotThirdSyncFinished, Qt::QueuedConnection);
    connect(&d->bossLogin, &CHttpApiAction::sigRequestResult, this, &LoginImpl::slotLoginBossResult);
}

// Both actions are detached before the private object goes away: bossLogin reports through a
// signal, thirdSync through the raw pointer set in bindLoginActions.
LoginImpl::~LoginImpl() {
    disconnect(&d->bossLogin, &CHttpApiAction::sigRequestResult, this, &LoginImpl::slotLoginBossResult);
    d->thirdSync.SetNotify(nullptr);
}

void LoginImpl::bindLoginActions(IConfDataContainer* container, CWebService* service, CThreadPool* pool) {
    d->container = container;
    d->webService = service;
    d->pool = pool;
    d->thirdSync.SetNotify(this);
    d->thirdSync.SetThreadPool(pool);
    d->bossLogin.SetThreadPool(pool);
}

bool LoginImpl::isBound() const { return d->container != nullptr; }

QString LoginImpl::passwordDigest(const QString& password) {
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

void LoginImpl::login(const QString& user, const QString& password) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcLogin) << "start login";
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    // The attempt begins before the input checks, so even a rejected input cancels what was
    // running, and no older result can follow its error response.
    d->beginAttempt();
    d->third = false;
    if (!GuiCommon::checkEmailLength(user)) {
        d->respond(false, lang->text(QStringLiteral("VL10458"), QStringLiteral("请输入正确的邮箱")));
        return;
    }
    if (password.isEmpty()) {
        d->respond(false, lang->text(QStringLiteral("VL10352"), QStringLiteral("用户名密码为空")));
        return;
    }
    saveLoginAccount(user, password);
    d->loginBoss();
}

void LoginImpl::loginOnce(const QString& user, const QString& password) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcLogin) << "start one-time login";
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    d->beginAttempt();
    d->third = false;
    if (!GuiCommon::checkEmailLength(user)) {
        d->respond(false, lang->text(QStringLiteral("VL10458"), QStringLiteral("请输入正确的邮箱")));
        return;
    }
    if (password.isEmpty()) {
        d->respond(false, lang->text(QStringLiteral("VL10352"), QStringLiteral("用户名密码为空")));
        return;
    }
    // Credential and digest are made straight from the argument, because loginBoss() would read
    // and rewrite the saved record. The name is trimmed here, as saveLoginAccount(), which does
    // that for login(), is not called.
    d->imCredential = ImCredential(password.toUtf8().toStdString());
    d->sendBoss(user.trimmed(), passwordDigest(password));
}

void LoginImpl::loginWithSaved() {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcLogin) << "start login with the saved account";
    d->beginAttempt();
    d->third = false;
    d->loginBoss();
}

// Without a config both strings are empty. SavePwd has to be checked because UserPwd can be filled
// without it: loginBoss() keeps the password in the record for the run.
QPair<QString, QString> LoginImpl::lastLoginAccount() const {
    QPair<QString, QString> account;
    IConfConfig* cfg = d->config();
    if (cfg == nullptr) return account;
    LoginParam login;
    cfg->ReadLoginParam(login);
    if (!login.UserName.empty()) account.first = GuiCommon::wstringToQString(login.UserName.front());
    if (login.SavePwd != 0) account.second = QString::fromUtf8(login.UserPwd.c_str());
    return account;
}

bool LoginImpl::saveLoginAccount(const QString& user, const QString& password) {
    IConfConfig* cfg = d->config();
    if (cfg == nullptr) return true;
    NetworkParam network;
    cfg->ReadNetParam(network);
    cfg->WriteNetParam(network);
    LoginParam login;
    cfg->ReadLoginParam(login);
    // The list is replaced, not extended, and its one entry equals LastUserName. The two must
    // agree, since lastLoginAccount() reads the list and loginBoss() reads LastUserName.
    login.UserName.clear();
    login.UserPwd = password.toUtf8().toStdString();
    login.LastUserName = GuiCommon::qstringToWString(user.trimmed());
    login.UserName.push_back(login.LastUserName);
    login.UnRegister = 0;
    // Type 1 marks an account with its own password. The login page fills its fields only for this
    // type, and logout() turns automatic login off for the others.
    login.AccountType = 1;
    cfg->MakeLoginAddrLink(login, network);
    cfg->WriteLoginParam(login);
    return true;
}

void LoginImpl::startThirdLogin(const QString& email, const QString& firstName, const QString& lastName,
                                const QString& country, int accountType, const QString& providerToken) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcLogin) << "start third login";
    d->beginAttempt();
    d->third = true;
    UserThirdSyncHttpApiParam param;
    param.keyCode = d->attemptTag();
    // The type makes a round trip: it comes back with the request in OnHttpApiActionResult and
    // ends up as AccountType in the login record.
    param.type = accountType;
    param.email = email.toUtf8().toStdString();
    param.first_name = firstName.toUtf8().toStdString();
    param.last_name = lastName.toUtf8().toStdString();
    param.country = country.toUtf8().toStdString();
    param.time_zone_gmt = currentTimeZoneCode().toUtf8().toStdString();
    param.provider_token = providerToken.toUtf8().toStdString();
    d->thirdSync.Execute(&param);
}

void LoginImpl::startThirdLogin(const ThirdLoginInfo& info) {
    VL_ASSERT_UI_THREAD();
    // The provider's locale goes out as the account's country.
    startThirdLogin(info.email, info.firstName, info.lastName, info.locale, info.accountType, info.providerToken);
}

// Runs on a pool thread, so it reads only its arguments. The tag is taken from the request, not
// from the private object, whose attempt number belongs to the UI thread.
void LoginImpl::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    if (param.apiType != 28) return;
    const auto* request = dynamic_cast<const UserThirdSyncHttpApiParam*>(&param);
    const auto* response = dynamic_cast<const UserThirdSyncHttpApiResponse*>(&resp);
    if (request == nullptr) return;
    QString email;
    QString digest;
    // On failure both strings stay empty, but the signal is still emitted so that the UI thread
    // can end the attempt with a response.
    if (nResult == 0 && response != nullptr) {
        email = QString::fromStdString(response->email);
        digest = QString::fromStdString(response->md5_password);
    }
    emit thirdSyncFinished(param.keyCode, nResult, request->type, email, digest);
}

void LoginImpl::slotThirdSyncFinished(QString attempt, int nResult, int nAccountType, QString email, QString digest) {
    VL_ASSERT_UI_THREAD();
    if (attempt != d->attemptTag()) {
        qCDebug(lcLogin) << "LoginImpl::slotThirdSyncFinished::dropped a replaced attempt";
        return;
    }
    if (nResult != 0) {
        d->respond(false, VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    // A result of 0 without an e-mail or a digest gives nothing to sign in with and counts as
    // error -1. A response of an unexpected type ends here too, because its strings were left
    // empty.
    if (email.isEmpty() || digest.isEmpty()) {
        d->respond(false, VLErrorMessage::WebServiceResultToMsg(-1));
        return;
    }
    emit thirdLoginSuccess(nAccountType, email, digest);
}

// The second half of a provider sign-in. It begins no new attempt, so the account request carries
// the same tag as the sync request before it. Without a config only the saving is skipped; the
// sign-in goes on.
void LoginImpl::slotThirdLoginSuccess(int nAccountType, QString username, QString password) {
    VL_ASSERT_UI_THREAD();
    d->third = true;
    if (IConfConfig* cfg = d->config()) {
        // The account is remembered, its digest is not: it serves this sign-in
        // only, and an automatic login runs the provider's dialog again.
        LoginParam login;
        cfg->ReadLoginParam(login);
        login.UserName.clear();
        login.LastUserName = GuiCommon::qstringToWString(username);
        login.UserName.push_back(login.LastUserName);
        login.UserPwd.clear();
        login.AccountType = nAccountType;
        login.SavePwd = 0;
        login.AutoLogin = 0;
        login.IsNeedMD5Encode = 1;
        cfg->WriteLoginParam(login);
    }
    // The provider's digest takes the place of the stored password, so the IM credential is the
    // MD5 of that digest, while sendBoss gets the digest itself.
    d->imCredential = ImCredential(password.toUtf8().toStdString());
    d->sendBoss(username, password);
}

void LoginImpl::slotLoginBossResult(int nResult, QVariant reqVar, QVariant respVar) {
    VL_ASSERT_UI_THREAD();
    d->onLoginBossResult(nResult, reqVar, respVar);
}

void LoginImpl::logout(bool autoLogin) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcLogin) << "start logout";
    // Whatever sign-in is still on its way no longer counts.
    d->beginAttempt();
    // The meeting window closes without asking whether to leave.
    MeetingSide::markMeetingCloseRequested();
    if (QWidget* ui = MeetingSide::meetingWindow()) ui->close();
    // The home window and the windows opened from it close, as on quitting.
    emit VLSignaler::getInstance()->sig_userAboutQuickWinClose();
    // Out of IM for good: the connection must not sign this account in again.
    ImBizService::getInstance()->logout();
    IConfConfig* cfg = d->config();
    LoginParam login;
    if (cfg != nullptr) {
        cfg->ReadLoginParam(login);
        // Such accounts lose AutoLogin even when autoLogin is true, because slotThirdLoginSuccess
        // leaves no password in the record to sign in with.
        if (login.AccountType != 1) {
            login.AutoLogin = 0;
            cfg->WriteLoginParam(login);
        }
    }
    if (d->container != nullptr) {
        d->container->LogoutFileServer();
        d->container->SetUserRight(0);
        if (std::list<RoomInfo>* rooms = d->container->GetRoomInfoList()) rooms->clear();
    }
    // Works on the record read above. With autoLogin true, the password and SavePwd stay for the
    // next sign-in; otherwise the password is wiped and both flags are cleared.
    if (cfg != nullptr && !autoLogin) {
        login.AutoLogin = 0;
        login.SavePwd = 0;
        login.UserPwd.clear();
        login.IsNeedMD5Encode = 1;
        cfg->WriteLoginParam(login);
    }
    // The next user starts with empty lists and free list requests.
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) lists->clearAll();
    if (VlSearchMgr* search = VlSearchMgr::getInstance()) search->resetSearch();
    emit VLSignaler::getInstance()->sig_logoutResponse(true, autoLogin);
}
