// Sessions over KCP between two session managers on loopback: the accepting
// manager listens on a UDP socket, the opening one connects to its "KCP:"
// address. Both run on the real tick count, since KCP's own timers drive the
// traffic; the tests only wait for data.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "scriptedserver.h"
#include "sessionclient.h"

namespace {

// Accepted sessions by the user word of the application's notify record.
std::mutex g_acceptedMu;
// Guarded by g_acceptedMu. Ids are appended in the order the accept events arrive and are not
// removed, so the position in the vector is the accept order that WaitAccepted relies on.
std::map<DWORD, std::vector<WORD>> g_accepted;

// Files an accepted session under the key given to MakeCallbackNotify; other event kinds are
// ignored and still answered with S_OK. The id arrives as an LPARAM and is narrowed to the WORD
// that the session calls take.
HRESULT OnAcceptEvent(const void*, DWORD, WPARAM kind, LPARAM sessionId, DWORD, DWORD userData) {
    if (kind == SESSION_EVENT_ACCEPTED) {
        std::lock_guard<std::mutex> lk(g_acceptedMu);
        g_accepted[userData].push_back(static_cast<WORD>(sessionId));
    }
    return S_OK;
}

// The accepting side: application 7 on a UDP socket of 127.0.0.1.
class UdpServer {
public:
    // Registers the application before opening the socket, so that an incoming request finds it
    // there. Port 0 lets the system choose a free port, which is then read back from the manager's
    // own address list.
    UdpServer(IUnknown* host, DWORD key) : side(host, nullptr), m_key(key) {
        m_notify = MakeCallbackNotify(&OnAcceptEvent, 1, key);
        side.sm->RegisterApplication(7, &m_notify, SESSION_SECURITY_NONE);
        side.sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1);
        char buf[512];
        // Goes in as the capacity and comes back as the length of the text.
        DWORD length = sizeof(buf) - 1;
        side.sm->GetListenAddrLink(buf, &length, 0, 1);
        const std::string links(buf, length);
        const size_t at = links.find("KCP:127.0.0.1:");
        if (at != std::string::npos) port = static_cast<WORD>(std::stoi(links.substr(at + 14)));
    }
    std::string Link(const char* protocol) const {
        return std::string(protocol) + ":127.0.0.1:" + std::to_string(port);
    }
    // Returns a copy made under the lock, so callers can index it while more sessions are being
    // accepted.
    std::vector<WORD> Accepted() {
        std::lock_guard<std::mutex> lk(g_acceptedMu);
        return g_accepted[m_key];
    }
    // Waits for the n-th session since this server was made, not for the n-th new one: a test that
    // already waited for 1 passes 2 next. Returns 0 if fewer than n have arrived when the wait
    // ends.
    WORD WaitAccepted(size_t n) {
        WaitFor([&] { return Accepted().size() >= n; });
        const auto ids = Accepted();
        return ids.size() >= n ? ids[n - 1] : 0;
    }

    SessionClient side;
    WORD port = 0;

private:
    DWORD m_key;
    // A member rather than a local, because RegisterApplication is given its address.
    GRAIN_NOTIFY m_notify{};
};

// Numbered text padded with a letter that depends on the number: Message(28, 8) is "#28:cccc". The
// size wins over the number, so Message(0, 1) is just "#".
std::string Message(int i, size_t size) {
    std::string s = "#" + std::to_string(i) + ":";
    s.resize(size, static_cast<char>('a' + i % 26));
    return s;
}

class KcpSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        // Static, so each test gets a key of its own and does not count sessions that earlier
        // tests left in g_accepted.
        static DWORD key = 0;
        m_server = std::make_unique<UdpServer>(m_host, ++key);
        ASSERT_NE(m_server->port, 0);
        m_client = std::make_unique<SessionClient>(m_host, nullptr);
    }
    // Both managers go before the host they were built on is released. GoogleTest also calls this
    // after a fatal failure in SetUp, so any of the three may still be null.
    void TearDown() override {
        m_client.reset();
        m_server.reset();
        if (m_host) m_host->Release();
    }

    IComponentFactory* m_host = nullptr;
    std::unique_ptr<UdpServer> m_server;
    std::unique_ptr<SessionClient> m_client;
};

TEST_F(KcpSessionTest, CarriesMessagesBothWaysInOrderEachAsOneEvent) {
    // Asks for a reliable session over a "KCP:" link; the checks below show that both ends then
    // have a control block and that the session does not count as TCP.
    const WORD id = m_client->Connect(m_server->Link("KCP"), SESSION_TYPE_RELIABLE);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    const WORD peer = m_server->WaitAccepted(1);
    ASSERT_NE(peer, 0);
    ASSERT_NE(m_client->Session(id)->Kcp(), nullptr);
    ASSERT_NE(m_server->side.Session(peer)->Kcp(), nullptr);
    SESSION_INFO info{};
    ASSERT_EQ(m_client->sm->GetSessionInfo(id, &info), S_OK);
    EXPECT_EQ(info.tcp, 0u);

    std::vector<std::string> up, down;
    for (int i = 0; i < 60; ++i) {
        up.push_back(Message(i, 1 + (i * 997) % 9000));  // up to 7 segments
        ASSERT_EQ(m_client->Send(id, up.back()), S_OK);
        // The two directions use different strides, so large and small messages mix: message 7 has
        // 2724 bytes and message 8 has 1 + 3112 % 3000 = 113.
        down.push_back(Message(i, 1 + (i * 389) % 3000));
        ASSERT_EQ(m_server->side.Send(peer, down.back()), S_OK);
    }
    ASSERT_TRUE(m_server->side.WaitUntil(peer, [&] { return m_server->side.Data(peer).size() == up.size(); }));
    // Comparing the whole vectors checks order and boundaries at once: a message split over two
    // events, or two merged into one, would not match.
    EXPECT_EQ(m_server->side.Data(peer), up);
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == down.size(); }));
    EXPECT_EQ(m_client->Data(id), down);
    EXPECT_TRUE(WaitFor([&] {
        // Starts at 1 so that the check cannot pass if the inspection callback is not run. It has
        // to be polled, since the last acknowledgements may come in after the data has been
        // delivered.
        uint32_t unacked = 1;
        m_client->mgr->InspectSessionForTest(id, [&](CWSession& s) { unacked = s.KcpUnackedBytes(); });
        return unacked == 0;
    }));
}

TEST_F(KcpSessionTest, TwoSessionsOnOneServerSocketKeepTheirOwnData) {
    // A second manager on the same host. As a local it is destroyed before TearDown releases that
    // host.
    SessionClient other(m_host, nullptr);
    const WORD a = m_client->Connect(m_server->Link("KCP"), SESSION_TYPE_KCP);
    ASSERT_TRUE(m_client->WaitEvent(a, SESSION_EVENT_CREATED));
    // Waiting here before the second client connects fixes the accept order, so that entry 1 is
    // certain to belong to a and entry 2 to b.
    const WORD peerA = m_server->WaitAccepted(1);
    const WORD b = other.Connect(m_server->Link("KCP"), SESSION_TYPE_KCP);
    ASSERT_TRUE(other.WaitEvent(b, SESSION_EVENT_CREATED));
    const WORD peerB = m_server->WaitAccepted(2);
    ASSERT_NE(peerB, 0);
    // Four streams are interleaved on the one server socket, each with its own prefix, so a
    // datagram given to the wrong session shows up as wrong text or a wrong count.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(m_client->Send(a, "a" + std::to_string(i)), S_OK);
        ASSERT_EQ(other.Send(b, "b" + std::to_string(i)), S_OK);
        ASSERT_EQ(m_server->side.Send(peerA, "to a " + std::to_string(i)), S_OK);
        ASSERT_EQ(m_server->side.Send(peerB, "to b " + std::to_string(i)), S_OK);
    }
    ASSERT_TRUE(m_server->side.WaitUntil(peerA, [&] { return m_server->side.Data(peerA).size() == 20; }));
    ASSERT_TRUE(m_server->side.WaitUntil(peerB, [&] { return m_server->side.Data(peerB).size() == 20; }));
    ASSERT_TRUE(m_client->WaitUntil(a, [&] { return m_client->Data(a).size() == 20; }));
    ASSERT_TRUE(other.WaitUntil(b, [&] { return other.Data(b).size() == 20; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m_server->side.Data(peerA)[i], "a" + std::to_string(i));
        EXPECT_EQ(m_server->side.Data(peerB)[i], "b" + std::to_string(i));
        EXPECT_EQ(m_client->Data(a)[i], "to a " + std::to_string(i));
        EXPECT_EQ(other.Data(b)[i], "to b " + std::to_string(i));
    }
}

TEST_F(KcpSessionTest, PlainUdpSessionHasNoControlBlock) {
    const WORD id = m_client->Connect(m_server->Link("UDP"), SESSION_TYPE_PLAIN);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    const WORD peer = m_server->WaitAccepted(1);
    // The same server port as in the KCP tests, but neither end may create a control block for a
    // "UDP:" link with the plain type.
    EXPECT_EQ(m_client->Session(id)->Kcp(), nullptr);
    ASSERT_EQ(m_client->Send(id, "plain"), S_OK);
    ASSERT_TRUE(m_server->side.WaitUntil(peer, [&] { return m_server->side.Data(peer).size() == 1; }));
    EXPECT_EQ(m_server->side.Session(peer)->Kcp(), nullptr);
}

TEST_F(KcpSessionTest, SessionOnASharedListenerSocketLeavesTheSocketOpen) {
    const DWORD listener = m_client->sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1);
    ASSERT_NE(listener, 0u);
    const std::string link = m_server->Link("UDP");
    // The second round is the real check: it can only connect and exchange data if closing the
    // first session left the listener's socket open.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The response comes in on the listener's socket and is handed to
        // the connector by the session.
        const WORD id =
            m_client->sm->CreateSessionOnUdpListen(link.c_str(), SESSION_TYPE_PLAIN, 7, &m_client->notify, listener);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
        // The accepted count runs on across rounds, so round 2 waits for the second session and
        // not for the first one again.
        const WORD peer = m_server->WaitAccepted(static_cast<size_t>(round));
        ASSERT_EQ(m_client->Send(id, "over the listener"), S_OK);
        ASSERT_TRUE(m_server->side.WaitUntil(peer, [&] { return m_server->side.Data(peer).size() == 1; }));
        ASSERT_EQ(m_server->side.Send(peer, "back"), S_OK);
        ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == 1; }));
        m_client->sm->CloseSession(id);
    }
}

TEST_F(KcpSessionTest, SenderIsHeldBackByUnacknowledgedBytesAndOversizedMessagesAreRefused) {
    // A server that accepts over UDP and then never acknowledges anything.
    scripted::Server silent(
        [](const scripted::Request& r) {
            return std::vector<scripted::Bytes>{scripted::Response(r.srcSessionId, 0, 0, 55)};
        },
        true);
    const WORD id = m_client->Connect(silent.Link("KCP"), SESSION_TYPE_RELIABLE);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    // Longer than a peer can receive (and than 255 fragments): refused before KCP.
    EXPECT_EQ(m_client->Send(id, std::string(400000, 'x')), E_INVALIDARG);
    const std::string block(60000, 'y');
    // Nothing is acknowledged, so the bytes pile up: the ninth block is still taken with 480000
    // outstanding, and the tenth is refused at 540000.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(m_client->Send(id, block), S_OK) << i;
    // Exactly 9 * 60000, which also shows that the refused 400000-byte message added nothing to
    // the count.
    EXPECT_EQ(m_client->Session(id)->KcpUnackedBytes(), 540000u);
    // A full send window is reported differently from an oversized message: E_PENDING here,
    // E_INVALIDARG above.
    EXPECT_EQ(m_client->Send(id, block), E_PENDING);
}

// A message longer than the peer's 65536-byte receive buffer would be sent
// and never received, stalling every later message: it is refused, and the
// session goes on.
TEST_F(KcpSessionTest, MessageLongerThanThePeerCanReceiveIsRefused) {
    const WORD id = m_client->Connect(m_server->Link("KCP"), SESSION_TYPE_RELIABLE);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    const WORD peer = m_server->WaitAccepted(1);
    const std::string largest = Message(1, CKcpChannel::kMaxMessage);
    // One byte over the limit is refused, while exactly kMaxMessage is accepted below.
    EXPECT_EQ(m_client->Send(id, Message(0, CKcpChannel::kMaxMessage + 1)), E_INVALIDARG);
    // Has to be read before the first accepted send, while any byte counted could only come from
    // the refused message.
    EXPECT_EQ(m_client->Session(id)->KcpUnackedBytes(), 0u);
    ASSERT_EQ(m_client->Send(id, largest), S_OK);
    ASSERT_EQ(m_client->Send(id, "next"), S_OK);
    ASSERT_TRUE(m_server->side.WaitUntil(peer, [&] { return m_server->side.Data(peer).size() == 2; }));
    EXPECT_EQ(m_server->side.Data(peer), (std::vector<std::string>{largest, "next"}));
}

// KCP has acknowledged what it took in, so messages are never dropped for a
// full queue: they wait in KCP until the consumer makes room.
TEST_F(KcpSessionTest, FullEventQueueKeepsReceivedMessages) {
    const WORD id = m_client->Connect(m_server->Link("KCP"), SESSION_TYPE_RELIABLE);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
    const WORD peer = m_server->WaitAccepted(1);
    // Empties the queue of events from the session's set-up, so that the fill below can add its
    // full kDefaultCapacity entries.
    m_server->side.Drain(peer);
    ASSERT_EQ(m_server->side.mgr->FillEventQueueForTest(peer), SessionEventQueue::kDefaultCapacity);
    std::vector<std::string> sent;
    for (int i = 0; i < 5; ++i) {
        sent.push_back(Message(i, 100 + i));
        ASSERT_EQ(m_client->Send(id, sent.back()), S_OK);
    }
    // The server's queue is not drained during this wait. Reaching 0 therefore means that KCP
    // acknowledged the five messages while the queue had no room for them.
    ASSERT_TRUE(WaitFor([&] {
        uint32_t unacked = 1;
        m_client->mgr->InspectSessionForTest(id, [&](CWSession& s) { unacked = s.KcpUnackedBytes(); });
        return unacked == 0;
    }));
    // The filler entries count as data too, so the wait is for them plus the five messages.
    const size_t total = SessionEventQueue::kDefaultCapacity + sent.size();
    ASSERT_TRUE(m_server->side.WaitUntil(peer, [&] { return m_server->side.Data(peer).size() == total; }));
    const auto got = m_server->side.Data(peer);
    // The fillers were queued first, so the sent messages must be the last five, in order. The
    // cast keeps the iterator offset signed.
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(sent.size()), got.end()), sent);
}

// A peer that falls silent (the link drops everything after the session is
// made) is caught by the session's own time-out, as on TCP; the reconnect
// finds nobody and the session closes. Nothing waits for KCP's dead link.
TEST(KcpSilentPeerTest, SessionTimeoutReconnectsAndThenCloses) {
    IComponentFactory* host = MakeHost();
    ASSERT_NE(host, nullptr);
    {
        // Declared before the client, which is given its address, so it outlives the client. The
        // enclosing block ends before the host is released.
        TestClock clock;
        scripted::Server silent(
            [](const scripted::Request& r) {
                if (r.type != 1) return std::vector<scripted::Bytes>{};  // reconnects go unanswered
                return std::vector<scripted::Bytes>{scripted::Response(r.srcSessionId, 0, 0, 55)};
            },
            true);
        SessionClient client(host, &clock);
        const WORD id = client.Connect(silent.Link("KCP"), SESSION_TYPE_RELIABLE);
        ASSERT_TRUE(client.WaitEvent(id, SESSION_EVENT_CREATED));
        ASSERT_EQ(client.sm->SetSessionTimeout(id, 20000), S_OK);
        ASSERT_EQ(client.Send(id, "into the void"), S_OK);
        // Three steps of 5000 ms stop at 15000, short of the 20000 ms time-out, so no reconnect
        // may have started yet.
        for (int step = 0; step < 3; ++step) {
            clock.Advance(5000);
            client.mgr->RunTimers();
        }
        // Collects the events queued so far; without it the zero count below could merely mean
        // that nothing had been read.
        client.Drain(id);
        EXPECT_EQ(client.Count(id, SESSION_EVENT_RECONNECTING), 0u);  // 15000 ms
        // Brings the silence to 20000 ms, the time-out itself.
        clock.Advance(5000);
        client.mgr->RunTimers();
        ASSERT_TRUE(client.WaitEvent(id, SESSION_EVENT_RECONNECTING));
        // Reconnecting gives up after three times the time-out.
        for (int step = 0; step < 40 && client.Count(id, SESSION_EVENT_CLOSED) == 0; ++step) {
            clock.Advance(5000);
            client.mgr->RunTimers();
            client.WaitEvent(id, SESSION_EVENT_CLOSED, 100);
        }
        EXPECT_EQ(client.Count(id, SESSION_EVENT_CLOSED), 1u);
        EXPECT_EQ(client.Count(id, SESSION_EVENT_RECONNECTED), 0u);
        // A closed session refuses data with E_FAIL, not with the E_PENDING of a full send window.
        EXPECT_EQ(client.Send(id, "late"), E_FAIL);
    }
    host->Release();
}

}  // namespace
