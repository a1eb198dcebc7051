// The local REST server over verified TLS, with the client's worker pool and
// key manager, as the REST-backed tests share them: started once per suite,
// reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <string>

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
        pool = new CThreadPool(4);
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

    // No fault, no recorded requests, the client's roots on the server's TLS
    // port, and no keys of an earlier sign-in.
    static void Reset() {
        peer->SetFault(restpeer::Fault::None);
        peer->ClearRequests();
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(peer->CaFile()), 16 * 1024 * 1024);
        const std::string base = "https://127.0.0.1:" + std::to_string(peer->TlsPort());
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        UcHttpApiKeyMgr::getInstance()->reset();
    }
};

}  // namespace resttest
