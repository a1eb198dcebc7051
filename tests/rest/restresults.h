// The REST tests' shared waits: a receiver that copies each result into its
// own record types, and a bounded wait that keeps the event loop turning.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "../support/eventwait.h"
#include "rest/httpapiaction.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"

namespace resttest {

constexpr int kWaitMs = 20000;

// Collects results on the workers, as copies of their own types.
template <class P, class R>
class Results : public IHttpApiActionNotify {
public:
    struct Entry {
        int code;
        P param;
        R response;
    };
    void OnHttpApiActionResult(int code, const HttpApiParam& param, const HttpApiResponse& resp) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back({code, dynamic_cast<const P&>(param), dynamic_cast<const R&>(resp)});
        m_changed.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&]() { return m_entries.size() >= count; });
    }
    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

inline bool WaitUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done, kWaitMs); }

// Signs an account in through the client's login action and fills the key
// manager as the shell does. 99 when no answer came.
inline int SignIn(CThreadPool* pool, const char* name, const char* password) {
    UserLoginBossHttpApiAction action;
    action.SetThreadPool(pool);
    int code = 99;
    UserLoginBossHttpApiResponse response;
    bool done = false;
    QObject::connect(&action, &CHttpApiAction::sigRequestResult, &action, [&](int result, QVariant, QVariant resp) {
        code = result;
        response = resp.value<UserLoginBossHttpApiResponse>();
        done = true;
    });
    UserLoginBossHttpApiParam param;
    param.loginName = QString::fromLatin1(name);
    param.password = QString::fromLatin1(password);
    param.type = QStringLiteral("1");
    action.Execute(&param);
    if (!WaitUntil([&]() { return done; })) return 99;
    if (code == 0) {
        UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
        keys->setUserId(response.userId);
        keys->setKeyPair(response.keyCode,
                         UcHttpApiKeyMgr::cryptoAuth(response.userId, response.keyCode, response.time_key));
    }
    return code;
}

}  // namespace resttest
