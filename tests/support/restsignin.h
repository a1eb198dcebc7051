// Signs a demo account in at the local REST server, as the program does:
// SignIn makes the answer the program's signed-in user (REST key pair, user
// id, key code, display name, e-mail when given); UcSignIn then signs in at
// the user centre (the "/uc/" pair from the answer's key code and time key)
// and, where the program's user exists, gives that user the user-centre key
// code. Tests that talk to the REST server start from here; tests of the
// core alone (no program headers) get UcSignIn only.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <mutex>

#include "eventwait.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/useraccounthttpapiactions.h"
#include "rest/userloginbosshttpapiaction.h"
#if __has_include("shell/loginusermgr.h")
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#define VELMORA_TEST_SIGNIN_USER 1
#endif

namespace resttest {

// The user-centre sign-in: 0 when signed in, the server's code otherwise, 99
// when no answer came in time. Needs the user id of an earlier SignIn.
inline int UcSignIn(CThreadPool* pool, const char* email, const char* password,
                    UserLoginHttpApiResponse* out = nullptr) {
    struct Receiver : IHttpApiActionNotify {
        void OnHttpApiActionResult(int result, const HttpApiParam&, const HttpApiResponse& resp) override {
            std::lock_guard<std::mutex> guard(lock);
            code = result;
            response = dynamic_cast<const UserLoginHttpApiResponse&>(resp);
            done = true;
        }
        std::mutex lock;
        int code = 99;
        UserLoginHttpApiResponse response;
        std::atomic<bool> done{false};
    } receiver;
    UserLoginHttpApiParam param;
    param.email = email;
    param.password = password;
    {
        CUserLoginHttpApiAction action;
        action.SetThreadPool(pool);
        action.SetNotify(&receiver);
        action.Execute(&param);
        testsupport::WaitUntil([&] { return receiver.done.load(); }, 10000 * testsupport::kWaitScale);
    }
    std::lock_guard<std::mutex> guard(receiver.lock);
    if (!receiver.done) return 99;
    if (out != nullptr) *out = receiver.response;
    if (receiver.code != 0 || receiver.response.key_code.empty()) return receiver.code;
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    const QString keyCode = QString::fromStdString(receiver.response.key_code);
    keys->setUcKeyCode(keyCode);
    keys->setUcPrivateAuth(
        UcHttpApiKeyMgr::cryptoAuth(keys->userId(), keyCode, QString::fromStdString(receiver.response.time_key)));
#ifdef VELMORA_TEST_SIGNIN_USER
    if (LoginUserMgr* users = LoginUserMgr::getInstance())
        if (LoginUser* user = users->loginUser()) user->setUcKeyCode(keyCode);
#endif
    return 0;
}

#ifdef VELMORA_TEST_SIGNIN_USER

// The server's result code: 0 when signed in, 99 when no answer came in time.
inline int SignIn(CThreadPool* pool, const char* name, const char* password, const QString& email = QString()) {
    UserLoginBossHttpApiAction action;
    action.SetThreadPool(pool);
    int code = 99;
    UserLoginBossHttpApiResponse response;
    bool done = false;
    QObject::connect(&action, &CHttpApiAction::sigRequestResult, &action, [&](int result, QVariant, QVariant r) {
        code = result;
        response = r.value<UserLoginBossHttpApiResponse>();
        done = true;
    });
    UserLoginBossHttpApiParam param;
    param.loginName = QString::fromUtf8(name);
    param.password = QString::fromUtf8(password);
    param.type = QStringLiteral("1");
    action.Execute(&param);
    if (!testsupport::WaitUntil([&] { return done; }, 10000 * testsupport::kWaitScale)) return 99;
    if (code != 0) return code;
    UcHttpApiKeyMgr::getInstance()->setUserId(response.userId);
    UcHttpApiKeyMgr::getInstance()->setKeyPair(
        response.keyCode, UcHttpApiKeyMgr::cryptoAuth(response.userId, response.keyCode, response.time_key));
    LoginUser user;
    user.setUserId(static_cast<qulonglong>(response.userId));
    user.setKeyCode(response.keyCode);
    user.setDisplayName(response.displayName);
    if (!email.isEmpty()) user.setEmail(email);
    LoginUserMgr::getInstance()->setLoginUser(user);
    return 0;
}
#endif

}  // namespace resttest
