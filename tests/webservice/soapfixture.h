// A local account web service on loopback with the demo configuration, and
// a worker pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "soappeer.h"
#include "velmora_test_paths.h"
#include "webservice/webservice.h"

class SoapPeerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
        ASSERT_TRUE(peer.Start(config, 0, 0, &error)) << error;
    }
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(peer.Port()) + "/ParlaneApi/plService"; }

    soappeer::SoapPeerConfig config;
    soappeer::SoapPeer peer;
};
