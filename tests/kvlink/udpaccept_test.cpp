// The accepting side of sessions over UDP: a manager with a UDP listener
// answers session requests, keeps the pending request for 15000 ms and makes
// the session from the requester's first packet. A session accepted from one
// host stays with that host: datagrams and reconnect requests from another
// one cannot take it over. Also the address list the manager gives peers.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/addrhelpers.h"
#include "kcp/kcpwire.h"
#include "loopbacksockets.h"
#include "nexel32/iipconfig.h"
#include "sessionclient.h"

namespace {

using loopback::UdpPeer;

constexpr WORD kApp = 7;

class UdpAcceptTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_acceptor = std::make_unique<SessionClient>(m_host, &m_clock);
        ASSERT_EQ(m_acceptor->sm->RegisterApplication(kApp, &m_acceptor->notify, SESSION_SECURITY_NONE), S_OK);
        ASSERT_NE(m_acceptor->sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
        const auto ports = loopback::ListenPorts(m_acceptor->sm, "UDP");
        ASSERT_EQ(ports.size(), 1u);
        m_port = ports.front();
    }
    void TearDown() override {
        m_acceptor.reset();
        if (m_host) m_host->Release();
    }

    // Sends a session request and returns the answer (result 15 and ids 0
    // when none came).
    SessionResponsePacket Request(UdpPeer& peer, WORD src, BYTE type) {
        peer.SendTo(m_port, loopback::SessionRequest(kApp, src, type));
        SessionResponsePacket r{0, kSessionResultRefused, 0, 0, 0};
        EXPECT_TRUE(loopback::ParseResponse(peer.ReceiveType(kPacketSessionResponse), &r));
        EXPECT_EQ(r.dstSessionId, src);
        return r;
    }
    WORD Accepted(UdpPeer& peer, WORD src, BYTE type) {
        const SessionResponsePacket r = Request(peer, src, type);
        EXPECT_EQ(r.result, kSessionResultAccepted);
        return r.srcSessionId;
    }
    // Returns once the listener has handled everything `peer` sent to it
    // before: datagrams of a socket are handled in order, and a ping is
    // answered.
    void Sync(UdpPeer& peer, WORD port = 0) {
        peer.SendTo(port ? port : m_port, loopback::PingRequest(1, 2));
        ASSERT_EQ(peer.ReceiveType(kPacketPingReply).size(), kPingPacketSize);
    }
    SESSION_INFO Info(WORD id) {
        SESSION_INFO info{};
        EXPECT_EQ(m_acceptor->sm->GetSessionInfo(id, &info), S_OK);
        return info;
    }

    IComponentFactory* m_host = nullptr;
    TestClock m_clock;
    std::unique_ptr<SessionClient> m_acceptor;
    WORD m_port = 0;
};

TEST_F(UdpAcceptTest, PendingRequestKeepsItsIdFor15000MsWithoutAFirstPacket) {
    UdpPeer peer;
    const WORD id = Accepted(peer, 500, SESSION_TYPE_PLAIN);
    ASSERT_NE(id, 0);
    EXPECT_EQ(m_acceptor->mgr->SessionCount(), 0u);  // nothing before the first packet

    m_clock.Advance(14999);
    m_acceptor->mgr->RunTimers();
    EXPECT_EQ(Accepted(peer, 500, SESSION_TYPE_PLAIN), id);  // a repeat refreshes it
    const WORD other = Accepted(peer, 501, SESSION_TYPE_PLAIN);
    EXPECT_NE(other, id);
    m_clock.Advance(1);
    m_acceptor->mgr->RunTimers();  // swept: both are younger than 15000 ms
    EXPECT_EQ(Accepted(peer, 500, SESSION_TYPE_PLAIN), id);

    m_clock.Advance(15000);
    m_acceptor->mgr->RunTimers();  // swept again: both expired
    peer.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "late"));
    peer.SendTo(m_port, loopback::DataPacket(other, SESSION_TYPE_PLAIN, "late"));
    Sync(peer);
    EXPECT_EQ(m_acceptor->mgr->SessionCount(), 0u);
    const WORD again = Accepted(peer, 500, SESSION_TYPE_PLAIN);
    EXPECT_NE(again, id);
    EXPECT_NE(again, 0);
}

TEST_F(UdpAcceptTest, FirstDataOrActivePacketOfTheRequesterMakesTheSession) {
    struct Case {
        const char* name;
        bool data;
    };
    for (const Case& c : {Case{"data packet", true}, Case{"active packet", false}}) {
        SCOPED_TRACE(c.name);
        UdpPeer peer;
        const WORD src = c.data ? 600 : 601;
        const WORD id = Accepted(peer, src, SESSION_TYPE_PLAIN);
        ASSERT_NE(id, 0);
        peer.SendTo(m_port,
                    c.data ? loopback::DataPacket(id, SESSION_TYPE_PLAIN, "hello") : loopback::ActivePacket(id));
        ASSERT_TRUE(m_acceptor->WaitEvent(id, SESSION_EVENT_ACCEPTED));
        if (c.data) {
            ASSERT_TRUE(m_acceptor->WaitUntil(id, [&] { return m_acceptor->Data(id).size() == 1; }));
            EXPECT_EQ(m_acceptor->Data(id).front(), "hello");
        }
        const SESSION_INFO info = Info(id);
        EXPECT_EQ(info.sessionType, SESSION_TYPE_PLAIN);
        EXPECT_EQ(info.tcp, 0u);
        EXPECT_EQ(info.state, SESSION_STATE_CONNECTED);
        EXPECT_EQ(info.remoteIp, peer.Ip());
        EXPECT_EQ(info.remotePort, peer.Port());
        EXPECT_EQ(info.localPort, m_port);
        EXPECT_EQ(m_acceptor->Session(id)->Kcp(), nullptr);  // type 1 over UDP is plain UDP

        ASSERT_EQ(m_acceptor->Send(id, "back"), S_OK);
        EXPECT_EQ(peer.ReceiveType(kPacketData), loopback::DataPacket(src, SESSION_TYPE_PLAIN, "back"));
    }
}

TEST_F(UdpAcceptTest, FirstPacketFromAnotherHostOrSocketOrForNoRequestMakesNothing) {
    ASSERT_NE(m_acceptor->sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
    const auto ports = loopback::ListenPorts(m_acceptor->sm, "UDP");
    ASSERT_EQ(ports.size(), 2u);
    const WORD otherPort = ports[1];

    UdpPeer peer;
    const WORD id = Accepted(peer, 700, SESSION_TYPE_PLAIN);
    ASSERT_NE(id, 0);
    UdpPeer intruder("127.0.0.2");
    intruder.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "mine now"));
    Sync(intruder);
    peer.SendTo(otherPort, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "wrong socket"));
    Sync(peer, otherPort);
    EXPECT_EQ(m_acceptor->mgr->SessionCount(), 0u);

    // A reconnect request for a session that does not exist is refused and
    // changes nothing else.
    peer.SendTo(m_port, loopback::ReconnectRequest(4242, SESSION_TYPE_PLAIN, 0, kApp, 77));
    SessionResponsePacket r{};
    ASSERT_TRUE(loopback::ParseResponse(peer.ReceiveType(kPacketSessionResponse), &r));
    EXPECT_EQ(r.result, kSessionResultRefused);
    EXPECT_EQ(r.dstSessionId, 77);
    EXPECT_EQ(r.srcSessionId, 4242);
    EXPECT_EQ(m_acceptor->mgr->SessionCount(), 0u);

    // The request is still pending for its own requester.
    peer.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "hello"));
    ASSERT_TRUE(m_acceptor->WaitUntil(id, [&] { return m_acceptor->Data(id).size() == 1; }));
    EXPECT_EQ(m_acceptor->Data(id).front(), "hello");
    EXPECT_EQ(Info(id).remoteIp, peer.Ip());
}

TEST_F(UdpAcceptTest, AcceptedSessionIgnoresDatagramsAndReconnectsFromAnotherHost) {
    UdpPeer peer;
    const WORD src = 800;
    const WORD id = Accepted(peer, src, SESSION_TYPE_PLAIN);
    peer.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "one"));
    ASSERT_TRUE(m_acceptor->WaitUntil(id, [&] { return m_acceptor->Data(id).size() == 1; }));

    UdpPeer intruder("127.0.0.2");
    intruder.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "forged"));
    intruder.SendTo(m_port, loopback::ReconnectRequest(id, SESSION_TYPE_PLAIN, 0, kApp, src));
    SessionResponsePacket r{};
    ASSERT_TRUE(loopback::ParseResponse(intruder.ReceiveType(kPacketSessionResponse), &r));
    EXPECT_EQ(r.result, kSessionResultRefused);
    intruder.SendTo(m_port, loopback::ActivePacket(id));
    intruder.SendTo(m_port, loopback::Head(5, id, kPacketBye));
    Sync(intruder);
    m_acceptor->Drain(id);
    EXPECT_EQ(m_acceptor->Data(id), std::vector<std::string>{"one"});
    EXPECT_EQ(m_acceptor->Count(id, SESSION_EVENT_RECONNECTING), 0u);
    EXPECT_EQ(m_acceptor->Count(id, SESSION_EVENT_CLOSED), 0u);
    EXPECT_EQ(Info(id).remotePort, peer.Port());
    ASSERT_EQ(m_acceptor->Send(id, "still yours"), S_OK);
    EXPECT_EQ(peer.ReceiveType(kPacketData), loopback::DataPacket(src, SESSION_TYPE_PLAIN, "still yours"));

    // The same host on another port (a rebinding router) is followed.
    UdpPeer moved;
    moved.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "moved"));
    ASSERT_TRUE(m_acceptor->WaitUntil(id, [&] { return m_acceptor->Data(id).size() == 2; }));
    EXPECT_EQ(Info(id).remotePort, moved.Port());
    moved.SendTo(m_port, loopback::Head(5, id, kPacketBye));
    EXPECT_TRUE(m_acceptor->WaitEvent(id, SESSION_EVENT_CLOSED));
}

TEST_F(UdpAcceptTest, ClosingAnAcceptedSessionSaysByeAndLeavesTheListenerOpen) {
    UdpPeer peer;
    const WORD id = Accepted(peer, 1000, SESSION_TYPE_PLAIN);
    peer.SendTo(m_port, loopback::ActivePacket(id));
    ASSERT_TRUE(m_acceptor->WaitEvent(id, SESSION_EVENT_ACCEPTED));
    ASSERT_EQ(m_acceptor->sm->CloseSession(id), S_OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(peer.ReceiveType(kPacketBye), loopback::Head(5, 1000, kPacketBye)) << i;

    // The socket belongs to the listener: it still answers and accepts.
    Sync(peer);
    const WORD next = Accepted(peer, 1001, SESSION_TYPE_PLAIN);
    ASSERT_NE(next, 0);
    peer.SendTo(m_port, loopback::DataPacket(next, SESSION_TYPE_PLAIN, "again"));
    ASSERT_TRUE(m_acceptor->WaitUntil(next, [&] { return m_acceptor->Data(next).size() == 1; }));
}

TEST_F(UdpAcceptTest, ReconnectRequestOfThePeerWaitsForItsNextPacket) {
    UdpPeer peer;
    const WORD src = 900;
    const WORD id = Accepted(peer, src, SESSION_TYPE_PLAIN);
    peer.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "one"));
    ASSERT_TRUE(m_acceptor->WaitUntil(id, [&] { return m_acceptor->Data(id).size() == 1; }));

    UdpPeer again;  // the peer's new socket
    again.SendTo(m_port, loopback::ReconnectRequest(id, SESSION_TYPE_PLAIN, 0, kApp, src));
    SessionResponsePacket r{};
    ASSERT_TRUE(loopback::ParseResponse(again.ReceiveType(kPacketSessionResponse), &r));
    EXPECT_EQ(r.result, kSessionResultAccepted);
    EXPECT_EQ(r.dstSessionId, src);
    EXPECT_EQ(r.srcSessionId, id);
    ASSERT_TRUE(m_acceptor->WaitEvent(id, SESSION_EVENT_RECONNECTING));
    EXPECT_EQ(Info(id).state, SESSION_STATE_WAITING);

    // While it waits, a packet from another host does not bring it back.
    UdpPeer intruder("127.0.0.2");
    intruder.SendTo(m_port, loopback::ActivePacket(id));
    intruder.SendTo(m_port, loopback::DataPacket(id, SESSION_TYPE_PLAIN, "forged"));
    Sync(intruder);
    EXPECT_EQ(Info(id).state, SESSION_STATE_WAITING);
    EXPECT_EQ(m_acceptor->Count(id, SESSION_EVENT_RECONNECTED), 0u);

    again.SendTo(m_port, loopback::ActivePacket(id));
    ASSERT_TRUE(m_acceptor->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    EXPECT_EQ(Info(id).remotePort, again.Port());
    EXPECT_EQ(m_acceptor->Data(id), std::vector<std::string>{"one"});
    ASSERT_EQ(m_acceptor->Send(id, "after"), S_OK);
    EXPECT_EQ(again.ReceiveType(kPacketData), loopback::DataPacket(src, SESSION_TYPE_PLAIN, "after"));
}

// ---- KCP sessions between two managers ----

// A clock that runs with the tick count and can be moved ahead.
struct LiveClock {
    std::atomic<DWORD> ahead{0};
    CGlobalConfig::Clock Fn() {
        return [this] { return platform::GetTickCount() + ahead.load(); };
    }
};

class KcpAcceptTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_acceptor = std::make_unique<SessionClient>(m_host, nullptr);
        ASSERT_EQ(m_acceptor->sm->RegisterApplication(kApp, &m_acceptor->notify, SESSION_SECURITY_NONE), S_OK);
        ASSERT_NE(m_acceptor->sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
        const auto ports = loopback::ListenPorts(m_acceptor->sm, "UDP");
        ASSERT_EQ(ports.size(), 1u);
        m_port = ports.front();
        m_opener = std::make_unique<SessionClient>(m_host, nullptr);
        // Its time can be moved ahead (set while it is stopped).
        m_opener->sm->Stop();
        m_opener->mgr->SetClock(m_openerClock.Fn());
        ASSERT_EQ(m_opener->sm->Start(0), S_OK);
    }
    void TearDown() override {
        m_opener.reset();
        m_acceptor.reset();
        if (m_host) m_host->Release();
    }

    // An opened KCP session; *peerId is the acceptor's id of it.
    WORD Open(DWORD type, WORD* peerId) {
        const WORD id = m_opener->Connect("KCP:127.0.0.1:" + std::to_string(m_port), type, kApp);
        EXPECT_TRUE(m_opener->WaitEvent(id, SESSION_EVENT_CREATED));
        CWSession* s = m_opener->Session(id);
        *peerId = s ? s->PeerSessionId() : 0;
        EXPECT_TRUE(m_acceptor->WaitEvent(*peerId, SESSION_EVENT_ACCEPTED));
        return id;
    }
    void Sync(UdpPeer& peer) {
        peer.SendTo(m_port, loopback::PingRequest(3, 4));
        ASSERT_EQ(peer.ReceiveType(kPacketPingReply).size(), kPingPacketSize);
    }

    IComponentFactory* m_host = nullptr;
    LiveClock m_openerClock;
    std::unique_ptr<SessionClient> m_acceptor;
    std::unique_ptr<SessionClient> m_opener;
    WORD m_port = 0;
};

// One KCP data segment of the conversation every session uses, wrapped in a
// session data packet.
std::string KcpDatagram(WORD dst, uint32_t sn, const std::string& payload) {
    KcpSegmentHead head;
    head.conv = 0x72106811;
    head.cmd = kKcpCmdPush;
    head.wnd = 128;
    head.sn = sn;
    head.len = static_cast<uint32_t>(payload.size());
    std::string segment(kKcpOverhead, '\0');
    EncodeKcpHead(head, reinterpret_cast<uint8_t*>(&segment[0]));
    return loopback::DataPacket(dst, SESSION_TYPE_KCP, segment + payload);
}

TEST_F(KcpAcceptTest, SegmentsAndReconnectsFromAnotherHostCannotTakeTheSessionOver) {
    WORD peer = 0;
    const WORD id = Open(SESSION_TYPE_KCP, &peer);
    ASSERT_NE(peer, 0);
    ASSERT_NE(m_acceptor->Session(peer)->Kcp(), nullptr);
    const SESSION_INFO before = [&] {
        SESSION_INFO i{};
        m_acceptor->sm->GetSessionInfo(peer, &i);
        return i;
    }();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(m_opener->Send(id, "m" + std::to_string(i)), S_OK);  // segments 0 to 2
    ASSERT_TRUE(m_acceptor->WaitUntil(peer, [&] { return m_acceptor->Data(peer).size() == 3; }));

    // The segment the acceptor's KCP expects next, from another host: were
    // it taken, the opener's own segment 3 would be dropped as a repeat.
    UdpPeer intruder("127.0.0.2");
    intruder.SendTo(m_port, KcpDatagram(peer, 3, "forged"));
    intruder.SendTo(m_port, loopback::ReconnectRequest(peer, SESSION_TYPE_KCP, 0, kApp, id));
    SessionResponsePacket r{};
    ASSERT_TRUE(loopback::ParseResponse(intruder.ReceiveType(kPacketSessionResponse), &r));
    EXPECT_EQ(r.result, kSessionResultRefused);
    Sync(intruder);

    ASSERT_EQ(m_opener->Send(id, "m3"), S_OK);
    ASSERT_TRUE(m_acceptor->WaitUntil(peer, [&] { return m_acceptor->Data(peer).size() == 4; }));
    EXPECT_EQ(m_acceptor->Data(peer), (std::vector<std::string>{"m0", "m1", "m2", "m3"}));
    EXPECT_EQ(m_acceptor->Count(peer, SESSION_EVENT_RECONNECTING), 0u);
    SESSION_INFO after{};
    ASSERT_EQ(m_acceptor->sm->GetSessionInfo(peer, &after), S_OK);
    EXPECT_EQ(after.remotePort, before.remotePort);
    ASSERT_EQ(m_acceptor->Send(peer, "down"), S_OK);
    ASSERT_TRUE(m_opener->WaitUntil(id, [&] { return m_opener->Data(id).size() == 1; }));

    // The same segment from the peer's own host is taken: the refusal above
    // was for the host alone.
    UdpPeer sameHost;
    sameHost.SendTo(m_port, KcpDatagram(peer, 4, "from the peer's host"));
    ASSERT_TRUE(m_acceptor->WaitUntil(peer, [&] { return m_acceptor->Data(peer).size() == 5; }));
    EXPECT_EQ(m_acceptor->Data(peer).back(), "from the peer's host");
}

TEST_F(KcpAcceptTest, OpenerThatLosesTheSessionReconnectsToTheWaitingAcceptor) {
    WORD peer = 0;
    const WORD id = Open(SESSION_TYPE_RELIABLE, &peer);
    ASSERT_NE(peer, 0);
    ASSERT_EQ(m_opener->Send(id, "before"), S_OK);
    ASSERT_TRUE(m_acceptor->WaitUntil(peer, [&] { return m_acceptor->Data(peer).size() == 1; }));
    SESSION_INFO first{};
    ASSERT_EQ(m_acceptor->sm->GetSessionInfo(peer, &first), S_OK);

    // The opener hears nothing for its whole time-out. A packet still in
    // flight (the acceptor's ack of "before") can land after the jump and
    // count as heard, so the jump repeats until the opener gives up.
    bool lost = false;
    for (int tries = 0; tries < 20 && !lost; ++tries) {
        m_openerClock.ahead += 60000;
        m_opener->mgr->RunTimers();
        lost = m_opener->WaitEvent(id, SESSION_EVENT_RECONNECTING, 250);
    }
    ASSERT_TRUE(lost);
    ASSERT_TRUE(m_opener->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    ASSERT_TRUE(m_acceptor->WaitEvent(peer, SESSION_EVENT_RECONNECTING));
    ASSERT_TRUE(m_acceptor->WaitEvent(peer, SESSION_EVENT_RECONNECTED));
    SESSION_INFO now{};
    ASSERT_EQ(m_acceptor->sm->GetSessionInfo(peer, &now), S_OK);
    EXPECT_EQ(now.state, SESSION_STATE_CONNECTED);
    EXPECT_NE(now.remotePort, first.remotePort);  // the reconnector's own socket

    ASSERT_EQ(m_opener->Send(id, "after"), S_OK);
    ASSERT_EQ(m_acceptor->Send(peer, "down"), S_OK);
    ASSERT_TRUE(m_acceptor->WaitUntil(peer, [&] { return m_acceptor->Data(peer).size() == 2; }));
    EXPECT_EQ(m_acceptor->Data(peer), (std::vector<std::string>{"before", "after"}));
    ASSERT_TRUE(m_opener->WaitUntil(id, [&] { return m_opener->Data(id).size() == 1; }));
    EXPECT_EQ(m_opener->Data(id).front(), "down");
}

// ---- the address list peers are given ----

class ListenAddrLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_side = std::make_unique<SessionClient>(m_host, nullptr);
        ASSERT_EQ(m_side->sm->RegisterApplication(kApp, &m_side->notify, SESSION_SECURITY_NONE), S_OK);
        // The addresses the host reports, and whether they are exactly the
        // machine's own (then nothing but the listeners is listed).
        IIPConfig* cfg = nullptr;
        ASSERT_EQ(m_host->QueryInterface(IID_IIPConfig, reinterpret_cast<void**>(&cfg)), S_OK);
        char buf[256] = {};
        ASSERT_EQ(cfg->GetIPList(buf, sizeof(buf)), S_OK);
        cfg->Release();
        const std::string list(buf);
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(';', at);
            if (end == std::string::npos) end = list.size();
            if (end > at) m_hostAddresses.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        std::vector<std::string> physical(32);
        unsigned count = 32;
        ASSERT_NE(GetLocalAddressList(physical.data(), &count, false), 0);
        physical.resize(count);
        const std::set<std::string> reported(m_hostAddresses.begin(), m_hostAddresses.end());
        m_plainMachine = !reported.empty() && reported.size() == m_hostAddresses.size() &&
                         reported == std::set<std::string>(physical.begin(), physical.end());
    }
    void TearDown() override {
        m_side.reset();
        if (m_host) m_host->Release();
    }
    std::string Link(DWORD tcp, DWORD udp, DWORD capacity = 2048) {
        std::vector<char> buf(capacity + 1, '#');
        DWORD length = capacity;
        EXPECT_EQ(m_side->sm->GetListenAddrLink(buf.data(), &length, tcp, udp), S_OK);
        EXPECT_LE(length, capacity);
        return std::string(buf.data(), length);
    }
    // The listed text: exactly `listeners` on a plain machine, else at
    // least starting with them.
    void ExpectListed(const std::string& text, const std::string& listeners) {
        if (m_plainMachine)
            EXPECT_EQ(text, listeners);
        else
            EXPECT_EQ(text.substr(0, listeners.size()), listeners);
    }

    IComponentFactory* m_host = nullptr;
    std::unique_ptr<SessionClient> m_side;
    std::vector<std::string> m_hostAddresses;
    bool m_plainMachine = false;
};

TEST_F(ListenAddrLinkTest, ListsEachListenerForTheAskedProtocols) {
    const DWORD tcpHandle = m_side->sm->AddTcpListen(inet_addr("127.0.0.1"), 0, 1);
    ASSERT_NE(tcpHandle, 0u);
    ASSERT_NE(m_side->sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
    const std::string t = std::to_string(loopback::ListenPorts(m_side->sm, "TCP").at(0));
    const std::string u = std::to_string(loopback::ListenPorts(m_side->sm, "UDP").at(0));
    const std::string tcp = "TCP:127.0.0.1:" + t + ";";
    const std::string udp = "UDP:127.0.0.1:" + u + ";KCP:127.0.0.1:" + u + ";";

    ExpectListed(Link(1, 0), tcp);
    ExpectListed(Link(0, 1), udp);
    ExpectListed(Link(1, 1), tcp + udp);
    EXPECT_EQ(Link(0, 0), "");

    // Whole entries only: the output ends after the last one that fits with
    // its terminating zero.
    EXPECT_EQ(Link(1, 1, static_cast<DWORD>(tcp.size() + 1)), tcp);
    EXPECT_EQ(Link(1, 1, static_cast<DWORD>(tcp.size())), "");
    DWORD length = 10;
    char small[10];
    EXPECT_EQ(m_side->sm->GetListenAddrLink(nullptr, &length, 1, 1), E_POINTER);
    EXPECT_EQ(m_side->sm->GetListenAddrLink(small, nullptr, 1, 1), E_POINTER);

    // The listed entries reach this manager.
    for (const std::string& link : {"TCP:127.0.0.1:" + t, "UDP:127.0.0.1:" + u, "KCP:127.0.0.1:" + u}) {
        SCOPED_TRACE(link);
        const WORD id = m_side->Connect(link, SESSION_TYPE_PLAIN, kApp);
        ASSERT_NE(id, 0);
        EXPECT_TRUE(m_side->WaitEvent(id, SESSION_EVENT_CREATED));
    }

    ASSERT_EQ(m_side->sm->RemoveTcpListen(tcpHandle), S_OK);
    ExpectListed(Link(1, 1), udp);
}

TEST_F(ListenAddrLinkTest, ListenerOnEveryAddressIsListedForEachLocalAddress) {
    ASSERT_NE(m_side->sm->AddTcpListen(0, 0, 1), 0u);
    const std::string text = Link(1, 0);
    // Every entry names the same port and one of the local addresses.
    std::vector<std::string> addresses;
    std::string port;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find(';', at);
        ASSERT_NE(end, std::string::npos) << text;
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        ASSERT_EQ(entry.rfind("TCP:", 0), 0u) << entry;
        const size_t colon = entry.rfind(':');
        addresses.push_back(entry.substr(4, colon - 4));
        if (port.empty()) port = entry.substr(colon + 1);
        EXPECT_EQ(entry.substr(colon + 1), port) << entry;
    }
    ASSERT_FALSE(port.empty());
    EXPECT_NE(port, "0");
    if (m_plainMachine) {
        EXPECT_EQ(addresses, m_hostAddresses);
    } else if (m_hostAddresses.empty()) {
        EXPECT_EQ(addresses.front(), "127.0.0.1");  // stands in for the host's list
    }
    // The whole text is an address list a peer can be given.
    const WORD id = m_side->Connect(text, SESSION_TYPE_RELIABLE, kApp);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(m_side->WaitEvent(id, SESSION_EVENT_CREATED));
}

}  // namespace
