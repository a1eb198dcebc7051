// Shared by the meeting and raw action tests: a receiver that copies each
// result into its own record types, and a fixture that runs the local REST
// server over verified TLS and signs a demo account in.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "rest/basehttprequest.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "restresults.h"

#ifndef VELMORA_DEMO_CONFIG
#define VELMORA_DEMO_CONFIG ""
#endif

namespace meetingtest {

using resttest::kWaitMs;
using resttest::Results;
using resttest::WaitUntil;

class MeetingPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QFile file(QStringLiteral(VELMORA_DEMO_CONFIG));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        std::string error;
        ASSERT_TRUE(config.Parse(text, &error)) << error;
        ASSERT_TRUE(options.Parse(text, &error)) << error;
        s_peer = new restpeer::RestPeer(config, options);
        ASSERT_TRUE(s_peer->Start(&error)) << error;
        s_pool = new CThreadPool(4);
        UcHttpApiKeyMgr::createInstance();
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
    }
    static void TearDownTestSuite() {
        delete s_pool;
        s_pool = nullptr;
        delete s_peer;
        s_peer = nullptr;
        UcHttpApiKeyMgr::destroyInstance();
    }
    void SetUp() override {
        s_peer->SetFault(restpeer::Fault::None);
        s_peer->ClearRequests();
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(s_peer->CaFile()), 16 * 1024 * 1024);
        const std::string base = "https://127.0.0.1:" + std::to_string(s_peer->TlsPort());
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        UcHttpApiKeyMgr::getInstance()->reset();
    }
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

    static restpeer::RestPeer* s_peer;
    static CThreadPool* s_pool;
};

}  // namespace meetingtest
