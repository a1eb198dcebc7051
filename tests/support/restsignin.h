// Signs a demo account in at the local REST server and makes the answer the
// program's signed-in user (REST key pair, user id, key code, display name,
// e-mail when given), as the sign-in does. Tests of windows that talk to the
// REST server start from here.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "eventwait.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace resttest {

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

}  // namespace resttest
