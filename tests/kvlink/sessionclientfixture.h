// A host with one session client on a test clock, and room for a test server
// the test starts when it needs one.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sessionclient.h"
#include "sessionpeer.h"

class SessionClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHost();
        ASSERT_NE(host_, nullptr);
        client_ = std::make_unique<SessionClient>(host_, &clock_);
    }
    void TearDown() override {
        client_.reset();
        peer_.reset();
        if (host_) host_->Release();
    }

    IComponentFactory* host_ = nullptr;
    TestClock clock_;
    std::unique_ptr<SessionClient> client_;
    std::unique_ptr<sessionpeer::SessionPeer> peer_;
};
