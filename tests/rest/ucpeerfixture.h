// Shared set-up of the user-centre tests: the local REST server over verified
// TLS, the worker pool, the key manager, and helpers that sign an account in
// on the client side ("/cli/" pair) and on the user centre ("/uc/" pair).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "rest/basehttprequest.h"
#include "rest/httpapiaction.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/useraccounthttpapiactions.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "restresults.h"
#include "velmora_test_paths.h"

namespace uctest {

using resttest::kWaitMs;
using resttest::Results;
using resttest::WaitUntil;

// Runs one request of a receiver-pattern action and returns its one result.
template <class A, class P, class R>
typename Results<P, R>::Entry RunOnce(CThreadPool* pool, P& param) {
    A action;
    Results<P, R> results;
    action.SetThreadPool(pool);
    action.SetNotify(&results);
    action.Execute(&param);
    if (!results.WaitFor(1)) return {99, P(), R()};
    return results.Entries().front();
}

// The signal-pattern results as a UI-thread receiver gets them (queued).
struct SignalResult {
    int code = 0;
    QVariant request;
    QVariant response;
    bool onReceiverThread = false;
};

template <class A>
std::vector<SignalResult> RunSignalled(A& action, HttpApiParam& param, size_t count = 1) {
    std::vector<SignalResult> results;
    QObject receiver;
    QObject::connect(&action, &CHttpApiAction::sigRequestResult, &receiver, [&](int code, QVariant req, QVariant resp) {
        results.push_back({code, req, resp, QThread::currentThread() == receiver.thread()});
    });
    action.Execute(&param);
    WaitUntil([&]() { return results.size() >= count; });
    return results;
}

class UcPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        s_analyticsToken = resttest::RestPeerHarness::options.analyticsToken;
    }
    static void TearDownTestSuite() { resttest::RestPeerHarness::Stop(); }
    void SetUp() override { resttest::RestPeerHarness::Reset(); }
    void TearDown() override { s_peer->SetFault(restpeer::Fault::None); }

    // The client's own sign-in: user id and "/cli/" pair, as the shell fills them.
    static int SignIn(const char* name, const char* password) { return resttest::SignIn(s_pool, name, password); }

    // The user-centre sign-in as the support page does it: the "/uc/" pair
    // from the answer's key code and time key and the signed-in user's id.
    static int UcSignIn(const char* email, const char* password, UserLoginHttpApiResponse* out = nullptr) {
        return resttest::UcSignIn(s_pool, email, password, out);
    }

    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
    static inline std::string s_analyticsToken;
};

}  // namespace uctest
