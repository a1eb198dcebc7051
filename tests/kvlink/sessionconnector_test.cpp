// The connector against real servers on loopback: the test server of
// tests/peer and scripted servers that answer the session request with bytes
// chosen here. The client runs on a test clock; real time is only waited for
// the network.
#include "sessionconnector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scriptedserver.h"
#include "sessionattempt.h"
#include "sessionclientfixture.h"

namespace {

using scripted::Response;

// Gives the connector address lists whose entries fail in different ways and checks which server
// the session ends up on. Each scripted server turns a request into a list of byte chunks, echoing
// the requester's session id so that the response finds its session. The outcome is read from the
// port of the connected server and from the exact sequence of events. Where a server stays silent,
// the test first waits for the request and only then moves the clock.
class SessionConnectorTest : public SessionClientFixture {
protected:
    WORD RemotePort(WORD id) {
        SESSION_INFO info{};
        // Port 0 stands for a session that cannot be queried, so a comparison with a real server's
        // port fails.
        if (m_client->sm->GetSessionInfo(id, &info) != S_OK) return 0;
        return static_cast<WORD>(info.remotePort);
    }

    // A server that accepts every session request with the given kind.
    static std::unique_ptr<scripted::Server> Accepting(BYTE kind, BYTE result = 0) {
        return std::make_unique<scripted::Server>([kind, result](const scripted::Request& r) {
            return std::vector<scripted::Bytes>{Response(r.srcSessionId, result, kind, 500)};
        });
    }
};

TEST_F(SessionConnectorTest, ConnectsToTheFirstReachableServerOfAListWithDeadEntries) {
    m_peer = std::make_unique<sessionpeer::SessionPeer>(m_host);
    ASSERT_TRUE(m_peer->Start(sessionpeer::Options{}));
    const std::string dead = "TCP:127.0.0.1:" + std::to_string(scripted::DeadTcpPort());
    const std::string list = "UDP:127.0.0.1:9;" + dead + ";" + m_peer->AddrLink() + ";";
    const WORD id = m_client->Connect(list);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    // The failed entries before the good one leave no events: the consumer sees a single creation.
    EXPECT_EQ(m_client->Kinds(id), std::vector<DWORD>{SESSION_EVENT_CREATED});
    EXPECT_EQ(RemotePort(id), m_peer->Port());
    EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->Sessions().size() == 1; }, 5000));

    // The dead entry is now known as unreachable: it comes last.
    ServerEndpoint* order = nullptr;
    const std::string both = dead + ";" + m_peer->AddrLink();
    ASSERT_EQ(m_client->sm->SelectServers(both.c_str(), ADDR_TYPE_TCP, 0, nullptr, &order), 2u);
    EXPECT_EQ(order[0].port, m_peer->Port());
    // The returned array belongs to the caller until it is handed back here.
    m_client->sm->FreeServerList(order);
}

TEST_F(SessionConnectorTest, ResponseSplitOverReadsAndFollowedByDataReachesTheSession) {
    scripted::Server server([](const scripted::Request& r) {
        // The response is cut after 3 bytes. The next chunk holds its rest, the whole first packet
        // and 3 bytes of the second; the last chunk completes it. A data packet has a 7-byte head,
        // so "first" takes 12 bytes, which is why the second packet begins at offset 12 and
        // continues at 15.
        const std::string response = Response(r.srcSessionId, 0, 0, 321);
        const std::string second =
            scripted::Data(r.srcSessionId, 0, "first") + scripted::Data(r.srcSessionId, 1, "second");
        return std::vector<scripted::Bytes>{
            response.substr(0, 3),
            response.substr(3) + scripted::Data(r.srcSessionId, 0, "first") + second.substr(12, 3),
            second.substr(15),
        };
    });
    const WORD id = m_client->Connect(server.Link());
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == 2; }));
    EXPECT_EQ(m_client->Data(id), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(m_client->Kinds(id).front(), SESSION_EVENT_CREATED);
    EXPECT_EQ(m_client->Session(id)->PeerSessionId(), 321);
}

TEST_F(SessionConnectorTest, CorruptBytesRightAfterTheResponseDropTheNewConnection) {
    // The packet after the response names another session: the stream is
    // unusable, the session reconnects at once, and this server refuses that.
    scripted::Server server([](const scripted::Request& r) {
        // Refusing the reconnect ends the session. Accepting it would leave the test without the
        // closing event it waits for.
        if (r.type == kPacketReconnectRequest)
            return std::vector<scripted::Bytes>{Response(r.srcSessionId, 15, 0, 321)};
        return std::vector<scripted::Bytes>{Response(r.srcSessionId, 0, 0, 321) +
                                            scripted::Data(static_cast<WORD>(r.srcSessionId + 1), 0, "stray")};
    });
    const WORD id = m_client->Connect(server.Link());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CLOSED));
    // The response itself was valid, so the creation is still reported before the bad packet
    // breaks the connection.
    EXPECT_EQ(m_client->Kinds(id),
              (std::vector<DWORD>{SESSION_EVENT_CREATED, SESSION_EVENT_RECONNECTING, SESSION_EVENT_CLOSED}));
}

TEST_F(SessionConnectorTest, ServerCannotForceAWeakerCipherThanTheConfiguredMinimum) {
    // Set before connecting, so that it applies to the first response. The list goes from weakest
    // to strongest, so both weaker servers must be passed over to reach the last one.
    m_client->mgr->SetMinSecurityKind(SESSION_SECURITY_AES);
    auto none = Accepting(SESSION_SECURITY_NONE);
    auto xorKind = Accepting(SESSION_SECURITY_XOR);
    auto aes = Accepting(SESSION_SECURITY_AES);
    const WORD id = m_client->Connect(none->Link() + ";" + xorKind->Link() + ";" + aes->Link());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    EXPECT_EQ(RemotePort(id), aes->Port());
    // One request each shows that both were really asked and that neither was tried again.
    EXPECT_EQ(none->Requests().size(), 1u);
    EXPECT_EQ(xorKind->Requests().size(), 1u);

    // With no acceptable server left the session fails, rather than settling for the weaker kind.
    const WORD weakOnly = m_client->Connect(none->Link());
    ASSERT_TRUE(m_client->WaitEvent(weakOnly, SESSION_EVENT_CREATE_FAILED));
    EXPECT_EQ(m_client->Kinds(weakOnly), std::vector<DWORD>{SESSION_EVENT_CREATE_FAILED});
}

TEST_F(SessionConnectorTest, RefusingOrInvalidResponsesMoveOnToTheNextServer) {
    auto refusing = Accepting(SESSION_SECURITY_NONE, 15);
    // This response accepts the request but names kind 3, which is not a valid kind, so it is
    // passed over just like the refusal before it.
    auto badKind = Accepting(3);
    auto good = Accepting(SESSION_SECURITY_XOR);
    const WORD id = m_client->Connect(refusing->Link() + ";" + badKind->Link() + ";" + good->Link());
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    EXPECT_EQ(RemotePort(id), good->Port());
}

TEST_F(SessionConnectorTest, SilentServerIsLeftAfter15000Ms) {
    scripted::Server silent([](const scripted::Request&) { return std::vector<scripted::Bytes>{}; });
    auto good = Accepting(SESSION_SECURITY_NONE);
    const WORD id = m_client->Connect(silent.Link() + ";" + good->Link());
    // The request has to be out before time moves. An attempt begun after the advance would count
    // from the new time and, with the clock standing still, would not expire.
    ASSERT_TRUE(WaitFor([&] { return silent.Requests().size() == 1; }));
    m_clock.Advance(CSessionAttempt::kTimeoutMs);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    EXPECT_EQ(RemotePort(id), good->Port());
}

TEST_F(SessionConnectorTest, ListWithoutUsableTransportFailsAtOnce) {
    // Sessions of type 0 connect over TCP and KCP only.
    const WORD id = m_client->Connect("UDP:127.0.0.1:9;HTTP:127.0.0.1:80");
    // The call still returns a session id; the failure arrives as an event on that session.
    ASSERT_NE(id, 0);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATE_FAILED));
    EXPECT_EQ(m_client->Kinds(id), std::vector<DWORD>{SESSION_EVENT_CREATE_FAILED});
    // The bits are TCP 1, UDP 2 and KCP 8. So 9 is TCP with KCP, 11 adds UDP, and 3 is TCP with
    // UDP. HTTP, bit 4, is in none of these masks.
    EXPECT_EQ(CSessionConnector::AddrTypeMask(0), 9u);
    EXPECT_EQ(CSessionConnector::AddrTypeMask(1), 11u);
    EXPECT_EQ(CSessionConnector::AddrTypeMask(2), 9u);
    EXPECT_EQ(CSessionConnector::AddrTypeMask(7), 3u);
}

}  // namespace
