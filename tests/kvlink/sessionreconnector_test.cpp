// The reconnector: a session that loses its connection reports 4101, comes
// back with 4102 when the server takes the reconnect request, and gives up
// with 4099 when the server refuses or after three times the session's
// time-out. Servers are the test server of tests/peer and scripted ones; the
// client's clock is the test's.
#include "sessionreconnector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kvtrace.h"
#include "scriptedserver.h"
#include "sessionclientfixture.h"

namespace {

using scripted::Response;

// Drives a client session through the loss of its connection and checks the exact events, request
// fields and attempt counts that follow. The fixture listens to the reconnector's trace to count
// failed attempts and keep its start record, since events do not show these. One test uses the
// full test peer; the others use a scripted server that accepts the first request and leaves the
// reply to reconnect requests to the test. Each test waits for the created event before it cuts
// the connection, and the time-limit test then moves the clock by hand.
constexpr WORD kServerId = 77;

class SessionReconnectorTest : public SessionClientFixture {
protected:
    // The sink goes in before the base fixture is set up, so trace written during that step is
    // caught too.
    void SetUp() override {
        kvlink::SetTraceSink([this](int, const char* source, const std::string& text) {
            if (std::string(source) != "sessionmanager/sessionreconnector") return;
            // Records are matched by how their text begins, so rewording these two messages in the
            // reconnector would leave the counter at 0 or the start record empty.
            if (text.rfind("Failed to reconnect server item", 0) == 0) ++m_failedAttempts;
            if (text.rfind("Start Session Reconnector", 0) == 0) {
                std::lock_guard<std::mutex> lk(m_mu);
                m_startRecord = text;
            }
        });
        SessionClientFixture::SetUp();
    }
    // The sink captures this, so it is removed once the base fixture is down but while the
    // counter, mutex and string still exist.
    void TearDown() override {
        SessionClientFixture::TearDown();
        kvlink::SetTraceSink(nullptr);
    }

    // A scripted server: the first request is accepted as session kServerId;
    // every later one (a reconnect request) gets `reconnectAnswer`.
    std::unique_ptr<scripted::Server> Server(
        std::function<std::vector<scripted::Bytes>(const scripted::Request&)> reconnectAnswer) {
        // The answer function is captured by value because the server goes on calling it after
        // this method has returned.
        return std::make_unique<scripted::Server>([reconnectAnswer](const scripted::Request& r) {
            if (r.type == kPacketSessionRequest)
                return std::vector<scripted::Bytes>{Response(r.srcSessionId, 0, 0, kServerId)};
            return reconnectAnswer(r);
        });
    }

    // Atomic because the test body polls it while attempts are still being made.
    std::atomic<int> m_failedAttempts{0};
    std::mutex m_mu;
    std::string m_startRecord;
};

TEST_F(SessionReconnectorTest, ReconnectsAfterTheServerDropsTheConnection) {
    m_peer = std::make_unique<sessionpeer::SessionPeer>(m_host);
    ASSERT_TRUE(m_peer->Start(sessionpeer::Options{}));
    const WORD id = m_client->Connect(m_peer->AddrLink());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    // The client's created event does not prove that the peer has listed the session yet, and
    // front() needs an entry.
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Sessions().size() == 1; }, 5000));
    const WORD peerId = m_peer->Sessions().front();

    m_peer->Command(peerId, "cut");
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    EXPECT_EQ(m_client->Kinds(id),
              (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING, SESSION_EVENT_RECONNECTED}));
    ASSERT_EQ(m_client->Send(id, "after the break"), S_OK);
    // The text must arrive under the peer id noted before the cut, which shows that the old peer
    // session was resumed and not replaced by a new one.
    EXPECT_TRUE(
        m_peer->WaitFor([&] { return m_peer->Received(peerId) == std::vector<std::string>{"after the break"}; }, 5000));
}

TEST_F(SessionReconnectorTest, GivesUpAfterThreeTimesTheSessionTimeout) {
    // The server answers no reconnect request and is soon gone altogether.
    auto server = Server([](const scripted::Request&) { return std::vector<scripted::Bytes>{}; });
    const WORD id = m_client->Connect(server->Link());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    // Set before the cut, so the start record already carries the limit of 3 * 20000 = 60000.
    ASSERT_EQ(m_client->sm->SetSessionTimeout(id, 20000), S_OK);  // reconnecting may take 60000 ms
    server->CutAll();
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTING));
    server.reset();

    // Each failure is awaited before the clock moves on. Advancing earlier could let the pause be
    // measured from the wrong moment and change the number of attempts.
    ASSERT_TRUE(WaitFor([&] { return m_failedAttempts == 1; }));
    m_clock.Advance(CSessionReconnector::kRetryPauseMs);
    ASSERT_TRUE(WaitFor([&] { return m_failedAttempts == 2; }));
    // Together with the pause already passed this makes 59999 ms, one short of the limit, so a
    // third attempt is still made and the session is not closed.
    m_clock.Advance(59999 - CSessionReconnector::kRetryPauseMs);
    ASSERT_TRUE(WaitFor([&] { return m_failedAttempts == 3; }));
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_CLOSED), 0u);

    // The clock now stands at 60000 plus one pause. Another attempt would be due, but the limit
    // has passed, so the session closes and the count stays at 3.
    m_clock.Advance(1 + CSessionReconnector::kRetryPauseMs);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CLOSED));
    EXPECT_EQ(m_failedAttempts, 3);
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_CLOSED), 1u);
    EXPECT_NE(m_startRecord.find("TimeoutValue = 60000."), std::string::npos) << m_startRecord;
    SESSION_INFO info{};
    // A session given up by the reconnector can still be queried by its id and reports the closed
    // state.
    ASSERT_EQ(m_client->sm->GetSessionInfo(id, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_STATE_CLOSED);
}

TEST_F(SessionReconnectorTest, RefusalEndsReconnectingAtOnce) {
    auto server = Server([](const scripted::Request& r) {
        // The nonzero second argument, here 15, marks the refusal; accepting replies carry 0 in
        // that place.
        return std::vector<scripted::Bytes>{Response(r.srcSessionId, 15, 0, kServerId)};
    });
    const WORD id = m_client->Connect(server->Link());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    server->CutAll();
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CLOSED));
    EXPECT_EQ(m_client->Kinds(id),
              (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING, SESSION_EVENT_CLOSED}));
    const auto requests = server->Requests();
    // Two requests mean the first connect and a single reconnect: a refusal is final and is not
    // retried like a failed attempt.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].type, kPacketReconnectRequest);
    // The reconnect request names both ends: the id the server gave in its first reply and the
    // client's own id.
    EXPECT_EQ(requests[1].dstSessionId, kServerId);
    EXPECT_EQ(requests[1].srcSessionId, id);
}

TEST_F(SessionReconnectorTest, TakesOnlyTheAnswerOfItsPeerWithItsCipherAndTheDataAfterIt) {
    auto server = Server([](const scripted::Request& r) {
        const WORD me = r.srcSessionId;
        // All three replies carry the accepting 0, so the first two must be passed over for their
        // peer id or cipher alone, without ending the wait. The third has data joined to it in the
        // same bytes, which must be kept and delivered after the reconnected event.
        return std::vector<scripted::Bytes>{
            Response(me, 0, 0, 99),                            // another peer session
            Response(me, 0, SESSION_SECURITY_AES, kServerId),  // another cipher
            Response(me, 0, 0, kServerId) + scripted::Data(me, 0, "resumed"),
        };
    });
    const WORD id = m_client->Connect(server->Link());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    server->CutAll();
    // The data event is the last one expected, so once it is in, the list of kinds can be compared
    // whole.
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == 1; }));
    EXPECT_EQ(m_client->Data(id), std::vector<std::string>{"resumed"});
    EXPECT_EQ(m_client->Kinds(id), (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING,
                                                       SESSION_EVENT_RECONNECTED, SESSION_EVENT_DATA}));
}

}  // namespace
