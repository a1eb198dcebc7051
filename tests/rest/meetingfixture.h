// Shared by the meeting and raw action tests: a receiver that copies each
// result into its own record types, and a fixture that runs the local REST
// server over verified TLS and signs a demo account in.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "../support/restpeerharness.h"
#include "rest/basehttprequest.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "restresults.h"
#include "velmora_test_paths.h"

namespace meetingtest {

using resttest::kWaitMs;
using resttest::Results;
using resttest::WaitUntil;

class MeetingPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start()); }
    static void TearDownTestSuite() { resttest::RestPeerHarness::Stop(); }
    void SetUp() override { resttest::RestPeerHarness::Reset(); }
    void TearDown() override { s_peer->SetFault(restpeer::Fault::None); }

    static int SignIn(const char* name = "alice", const char* password = "alice-demo") {
        return resttest::SignIn(s_pool, name, password);
    }

    // Runs one request of action A to its one result.
    template <class A, class P, class R>
    static typename Results<P, R>::Entry RunOnce(P& param) {
        A action;
        Results<P, R> results;
        action.SetThreadPool(s_pool);
        action.SetNotify(&results);
        action.Execute(&param);
        if (!results.WaitFor(1)) return {99, P(), R()};
        return results.Entries().front();
    }

    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
};

}  // namespace meetingtest
