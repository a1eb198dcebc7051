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
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_client = std::make_unique<SessionClient>(m_host, &m_clock);
    }
    void TearDown() override {
        m_client.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }

    IComponentFactory* m_host = nullptr;
    TestClock m_clock;
    std::unique_ptr<SessionClient> m_client;
    std::unique_ptr<sessionpeer::SessionPeer> m_peer;
};
