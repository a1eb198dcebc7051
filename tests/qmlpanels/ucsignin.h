// The user-centre sign-in at the local REST server: the "/uc/" key pair
// that the poll requests carry, made after the client's own sign-in.
#pragma once

#include <QString>
#include <mutex>

#include "eventwait.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/useraccounthttpapiactions.h"

namespace resttest {

// UcSignIn runs one login action on the pool, waits for the notify object to report and stores the
// resulting key pair. The report may arrive on a pool thread, so code and response are written
// under the mutex before done is set, and a waiting caller that sees done finds both complete. The
// result is 0, the action's own error code, or 99 when the wait runs out.
class UcSignInNotify : public IHttpApiActionNotify {
public:
    void OnHttpApiActionResult(int nResult, const HttpApiParam&, const HttpApiResponse& resp) override {
        std::lock_guard<std::mutex> lock(mutex);
        code = nResult;
        response = static_cast<const UserLoginHttpApiResponse&>(resp);
        done = true;
    }
    bool Done() {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
    std::mutex mutex;
    bool done = false;
    int code = 99;
    UserLoginHttpApiResponse response;
};

inline int UcSignIn(CThreadPool* pool, const char* email, const char* password) {
    UcSignInNotify notify;
    CUserLoginHttpApiAction action;
    action.SetThreadPool(pool);
    action.SetNotify(&notify);
    UserLoginHttpApiParam param;
    param.email = email;
    param.password = password;
    action.Execute(&param);
    if (!testsupport::WaitUntil([&] { return notify.Done(); }, 10000 * testsupport::kWaitScale)) return 99;
    if (notify.code != 0) return notify.code;
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    const QString keyCode = QString::fromStdString(notify.response.key_code);
    // The authorisation value is computed from the user id already held by the key manager, so the
    // client's own sign-in has to come first.
    keys->setUcKeyPair(keyCode, UcHttpApiKeyMgr::cryptoAuth(keys->userId(), keyCode,
                                                            QString::fromStdString(notify.response.time_key)));
    return 0;
}

}  // namespace resttest
