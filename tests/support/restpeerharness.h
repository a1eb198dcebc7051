// The local REST server over verified TLS, with the client's worker pool and
// key manager, as the REST-backed tests share them: started once per suite,
// reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rest/basehttprequest.h"
#include "rest/httpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "restpeer.h"
#include "velmora_test_paths.h"

namespace resttest {

struct RestPeerHarness {
    static inline restpeer::RestPeer* peer = nullptr;
    static inline CThreadPool* pool = nullptr;
    static inline restpeer::RestPeerOptions options;
    static constexpr int kWorkers = 4;

    // Call through ASSERT_NO_FATAL_FAILURE from SetUpTestSuite.
    static void Start() {
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        options = restpeer::RestPeerOptions();
        ASSERT_TRUE(config.Parse(text, &error)) << error;
        ASSERT_TRUE(options.Parse(text, &error)) << error;
        peer = new restpeer::RestPeer(config, options);
        ASSERT_TRUE(peer->Start(&error)) << error;
        pool = new CThreadPool(kWorkers);
        if (UcHttpApiKeyMgr::getInstance() == nullptr) UcHttpApiKeyMgr::createInstance();
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
    }

    static void Stop() {
        delete pool;
        pool = nullptr;
        delete peer;
        peer = nullptr;
        UcHttpApiKeyMgr::destroyInstance();
    }

    // Waits until every exchange an earlier test queued has ended, and hands
    // their answers to the UI thread: one marker per worker, each holding its
    // worker until all are held, so no earlier task is still running. Without
    // it a late request of one test is recorded as the next test's.
    static void Drain() {
        struct Gate {
            std::mutex lock;
            std::condition_variable all;
            int held = 0;
        };
        // Shared: a marker stuck behind a task that never ends may start
        // after this returns.
        auto gate = std::make_shared<Gate>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::future<void>> markers;
        for (int i = 0; i < kWorkers; ++i)
            markers.push_back(pool->Commit([gate, deadline] {
                std::unique_lock<std::mutex> guard(gate->lock);
                ++gate->held;
                gate->all.notify_all();
                gate->all.wait_until(guard, deadline, [&] { return gate->held >= kWorkers; });
            }));
        for (auto& m : markers)
            if (m.valid()) m.wait_until(deadline);
        QCoreApplication::processEvents();
    }

    // No fault, no recorded requests, the client's roots on the server's TLS
    // port, and no keys of an earlier sign-in.
    static void Reset() {
        Drain();
        peer->SetFault(restpeer::Fault::None);
        peer->ClearRequests();
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(peer->CaFile()), 16 * 1024 * 1024);
        const std::string base = "https://127.0.0.1:" + std::to_string(peer->TlsPort());
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        UcHttpApiKeyMgr::getInstance()->reset();
    }
};

}  // namespace resttest
