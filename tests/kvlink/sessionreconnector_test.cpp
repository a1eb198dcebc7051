// The reconnector: a session that loses its connection reports 4101, comes
// back with 4102 when the server takes the reconnect request, and gives up
// with 4099 when the server refuses or after three times the session's
// time-out. Servers are the test server of tests/peer and scripted ones; the
// client's clock is the test's.
#include "kvlink/sessionreconnector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kvlink/kvtrace.h"
#include "scriptedserver.h"
#include "sessionclientfixture.h"

namespace {

using scripted::Response;

constexpr WORD kServerId = 77;

class SessionReconnectorTest : public SessionClientFixture {
protected:
    void SetUp() override {
        kvlink::SetTraceSink([this](int, const char* source, const std::string& text) {
            if (std::string(source) != "sessionmanager/sessionreconnector") return;
            if (text.rfind("Failed to reconnect server item", 0) == 0) ++failedAttempts_;
            if (text.rfind("Start Session Reconnector", 0) == 0) {
                std::lock_guard<std::mutex> lk(mu_);
                startRecord_ = text;
            }
        });
        SessionClientFixture::SetUp();
    }
    void TearDown() override {
        SessionClientFixture::TearDown();
        kvlink::SetTraceSink(nullptr);
    }

    // A scripted server: the first request is accepted as session kServerId;
    // every later one (a reconnect request) gets `reconnectAnswer`.
    std::unique_ptr<scripted::Server> Server(
        std::function<std::vector<scripted::Bytes>(const scripted::Request&)> reconnectAnswer) {
        return std::make_unique<scripted::Server>([reconnectAnswer](const scripted::Request& r) {
            if (r.type == kPacketSessionRequest)
                return std::vector<scripted::Bytes>{Response(r.srcSessionId, 0, 0, kServerId)};
            return reconnectAnswer(r);
        });
    }

    std::atomic<int> failedAttempts_{0};
    std::mutex mu_;
    std::string startRecord_;
};

TEST_F(SessionReconnectorTest, ReconnectsAfterTheServerDropsTheConnection) {
    peer_ = std::make_unique<sessionpeer::SessionPeer>(host_);
    ASSERT_TRUE(peer_->Start(sessionpeer::Options{}));
    const WORD id = client_->Connect(peer_->AddrLink());
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_CREATED));
    ASSERT_TRUE(peer_->WaitFor([&] { return peer_->Sessions().size() == 1; }, 5000));
    const WORD peerId = peer_->Sessions().front();

    peer_->Command(peerId, "cut");
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    EXPECT_EQ(client_->Kinds(id),
              (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING, SESSION_EVENT_RECONNECTED}));
    ASSERT_EQ(client_->Send(id, "after the break"), S_OK);
    EXPECT_TRUE(
        peer_->WaitFor([&] { return peer_->Received(peerId) == std::vector<std::string>{"after the break"}; }, 5000));
}

TEST_F(SessionReconnectorTest, GivesUpAfterThreeTimesTheSessionTimeout) {
    // The server answers no reconnect request and is soon gone altogether.
    auto server = Server([](const scripted::Request&) { return std::vector<scripted::Bytes>{}; });
    const WORD id = client_->Connect(server->Link());
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_CREATED));
    ASSERT_EQ(client_->sm->SetSessionTimeout(id, 20000), S_OK);  // reconnecting may take 60000 ms
    server->CutAll();
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_RECONNECTING));
    server.reset();

    ASSERT_TRUE(WaitFor([&] { return failedAttempts_ == 1; }));
    clock_.Advance(CSessionReconnector::kRetryPauseMs);
    ASSERT_TRUE(WaitFor([&] { return failedAttempts_ == 2; }));
    clock_.Advance(59999 - CSessionReconnector::kRetryPauseMs);
    ASSERT_TRUE(WaitFor([&] { return failedAttempts_ == 3; }));
    EXPECT_EQ(client_->Count(id, SESSION_EVENT_CLOSED), 0u);

    clock_.Advance(1 + CSessionReconnector::kRetryPauseMs);
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_CLOSED));
    EXPECT_EQ(failedAttempts_, 3);
    EXPECT_EQ(client_->Count(id, SESSION_EVENT_CLOSED), 1u);
    EXPECT_NE(startRecord_.find("TimeoutValue = 60000."), std::string::npos) << startRecord_;
    SESSION_INFO info{};
    ASSERT_EQ(client_->sm->GetSessionInfo(id, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_STATE_CLOSED);
}

TEST_F(SessionReconnectorTest, RefusalEndsReconnectingAtOnce) {
    auto server = Server([](const scripted::Request& r) {
        return std::vector<scripted::Bytes>{Response(r.srcSessionId, 15, 0, kServerId)};
    });
    const WORD id = client_->Connect(server->Link());
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_CREATED));
    server->CutAll();
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_CLOSED));
    EXPECT_EQ(client_->Kinds(id),
              (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING, SESSION_EVENT_CLOSED}));
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].type, kPacketReconnectRequest);
    EXPECT_EQ(requests[1].dstSessionId, kServerId);
    EXPECT_EQ(requests[1].srcSessionId, id);
}

TEST_F(SessionReconnectorTest, TakesOnlyTheAnswerOfItsPeerWithItsCipherAndTheDataAfterIt) {
    auto server = Server([](const scripted::Request& r) {
        const WORD me = r.srcSessionId;
        return std::vector<scripted::Bytes>{
            Response(me, 0, 0, 99),                            // another peer session
            Response(me, 0, SESSION_SECURITY_AES, kServerId),  // another cipher
            Response(me, 0, 0, kServerId) + scripted::Data(me, 0, "resumed"),
        };
    });
    const WORD id = client_->Connect(server->Link());
    ASSERT_TRUE(client_->WaitEvent(id, SESSION_EVENT_CREATED));
    server->CutAll();
    ASSERT_TRUE(client_->WaitUntil(id, [&] { return client_->Data(id).size() == 1; }));
    EXPECT_EQ(client_->Data(id), std::vector<std::string>{"resumed"});
    EXPECT_EQ(client_->Kinds(id), (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING,
                                                      SESSION_EVENT_RECONNECTED, SESSION_EVENT_DATA}));
}

}  // namespace
