// Sessions between two session managers on loopback: the test server of
// tests/peer accepts, a manager of the test connects. Both run on test
// clocks; real time is only waited for network traffic.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sessionclient.h"
#include "sessionpacket.h"
#include "sessionpeer.h"

namespace {

class SessionLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_peer = std::make_unique<sessionpeer::SessionPeer>(m_host);
        sessionpeer::Options options;
        options.clock = m_peerClock.Fn();
        ASSERT_TRUE(m_peer->Start(options));
        m_client = std::make_unique<SessionClient>(m_host, &m_clientClock);
    }
    void TearDown() override {
        m_client.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }

    // A created session and the peer's id of it.
    WORD Open(WORD* peerId) {
        const WORD id = m_client->Connect(m_peer->AddrLink());
        EXPECT_NE(id, 0);
        EXPECT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CREATED));
        EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->Sessions().size() == 1; }, 5000));
        *peerId = m_peer->Sessions().empty() ? 0 : m_peer->Sessions().front();
        return id;
    }

    IComponentFactory* m_host = nullptr;
    TestClock m_peerClock;
    TestClock m_clientClock;
    std::unique_ptr<sessionpeer::SessionPeer> m_peer;
    std::unique_ptr<SessionClient> m_client;
};

std::string Payload(int i) {
    std::string s = "msg" + std::to_string(i) + ":";
    s.resize(1 + (i * 37) % 3000, static_cast<char>('a' + i % 26));
    return s;
}

TEST_F(SessionLoopback, CreatesSessionAndCarriesDataBothWaysInOrder) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    ASSERT_NE(peerId, 0);
    EXPECT_EQ(m_peer->Events(peerId).front(), SESSION_EVENT_ACCEPTED);

    SESSION_INFO info{};
    ASSERT_EQ(m_client->sm->GetSessionInfo(id, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_STATE_CONNECTED);
    EXPECT_EQ(info.tcp, 1u);

    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i) {
        sent.push_back(Payload(i));
        ASSERT_EQ(m_client->Send(id, sent.back()), S_OK);
    }
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == sent.size(); }));
    EXPECT_EQ(m_client->Data(id), sent);
    EXPECT_EQ(m_peer->Received(peerId), sent);
}

TEST_F(SessionLoopback, AcknowledgesEveryThirdPacketOrAfter2000Ms) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    m_peer->SetMode(sessionpeer::Mode::Drop);
    CWSession* s = m_client->Session(id);

    ASSERT_EQ(m_client->Send(id, "one"), S_OK);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->ReceivedCount() == 1; }, 5000));
    EXPECT_EQ(s->AckBufferCount(), 1u);  // one packet: no acknowledgement yet

    ASSERT_EQ(m_client->Send(id, "two"), S_OK);
    ASSERT_EQ(m_client->Send(id, "three"), S_OK);
    EXPECT_TRUE(WaitFor([&] { return s->AckBufferCount() == 0; }));

    ASSERT_EQ(m_client->Send(id, "four"), S_OK);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->ReceivedCount() == 4; }, 5000));
    m_peerClock.Advance(1999);
    m_peer->Manager()->RunTimers();
    EXPECT_EQ(s->AckBufferCount(), 1u);
    m_peerClock.Advance(5000);  // the periodic check comes after 2000 ms
    m_peer->Manager()->RunTimers();
    EXPECT_TRUE(WaitFor([&] { return s->AckBufferCount() == 0; }));
}

TEST_F(SessionLoopback, ResendsWhatTheLostConnectionDidNotDeliver) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    // The peer stops reading: what follows reaches its socket buffer only and
    // is lost with the connection.
    m_peer->Command(peerId, "pause");
    std::vector<std::string> sent;
    for (int i = 0; i < 5; ++i) {
        sent.push_back("lost" + std::to_string(i));
        ASSERT_EQ(m_client->Send(id, sent.back()), S_OK);
    }
    EXPECT_EQ(m_client->Session(id)->AckBufferCount(), 5u);
    m_peer->Command(peerId, "cut");

    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTING));
    // Sends while the session reconnects are kept and go after the resend.
    sent.push_back("while-away");
    ASSERT_EQ(m_client->Send(id, sent.back()), S_OK);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == sent.size(); }));
    EXPECT_EQ(m_client->Data(id), sent);
    EXPECT_EQ(m_peer->Received(peerId), sent);
    EXPECT_EQ(m_peer->Sessions().size(), 1u);  // the same session on both sides
}

// A stream of small messages goes out in gathered sends; a connection lost
// in the middle of it (sends on their way, others still gathered) costs no
// message and repeats none.
TEST_F(SessionLoopback, StreamCutMidwayArrivesWholeAndInOrder) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    m_peer->SetMode(sessionpeer::Mode::Drop);
    std::vector<std::string> sent;
    auto stream = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof(buf), "s%05d-", i);
            sent.emplace_back(std::string(buf) + std::string(static_cast<size_t>(20 + i % 90), 'q'));
            ASSERT_EQ(m_client->Send(id, sent.back()), S_OK) << i;
        }
    };
    stream(0, 1500);
    m_peer->Command(peerId, "cut");
    stream(1500, 2500);
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    stream(2500, 3000);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Received(peerId).size() >= sent.size(); }, 10000));
    EXPECT_EQ(m_peer->Received(peerId), sent);
}

// Large messages are read in place from the network's records on both sides
// (the peer echoes them): every byte arrives, in order, whatever the reads.
TEST_F(SessionLoopback, LargeMessagesArriveExactlyBothWays) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    const size_t sizes[] = {16377, 16378, 30000, 65528};  // packets of 16384 bytes up to the largest
    std::vector<std::string> sent;
    for (int i = 0; i < 12; ++i) {
        std::string m(sizes[i % 4], static_cast<char>('A' + i));
        for (size_t k = 0; k < m.size(); k += 97) m[k] = static_cast<char>(k * 7 + i);
        sent.push_back(m);
        ASSERT_EQ(m_client->Send(id, sent.back()), S_OK) << i;
    }
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == sent.size(); }));
    EXPECT_EQ(m_peer->Received(peerId), sent);
    EXPECT_EQ(m_client->Data(id), sent);
}

TEST_F(SessionLoopback, TimesOutAfter60000MsOfSilenceAndReconnects) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    CWSession* s = m_client->Session(id);
    EXPECT_EQ(s->Timeout(), 60000u);
    // Only the client's time runs: the peer sends no keep-alive.
    for (int step = 0; step < 11; ++step) {
        m_clientClock.Advance(5000);
        m_client->mgr->RunTimers();
    }
    m_client->Drain(id);
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_RECONNECTING), 0u);  // 55000 ms
    m_clientClock.Advance(5000);
    m_client->mgr->RunTimers();
    EXPECT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTING));
    EXPECT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    ASSERT_EQ(m_client->Send(id, "after"), S_OK);
    EXPECT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == 1; }));
}

TEST_F(SessionLoopback, KeepAlivesHoldAnIdleSessionOpen) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    CWSession* s = m_client->Session(id);
    // An accepted session that never gets data closes after the time-out.
    ASSERT_EQ(m_client->Send(id, "first"), S_OK);
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == 1; }));
    CWSession* ps = m_peer->Manager()->FindSessionForTest(peerId);
    ASSERT_NE(ps, nullptr);
    // The two sides take turns: one side's time moves on, its check sends
    // an active packet (from 15000 ms of quiet on, every check does), and
    // the other side's time stands still until that packet has arrived.
    // Each side's own thread may run the check as soon as its time moves,
    // so a packet is stamped with the receiver's time of this turn only.
    for (int step = 1; step <= 18; ++step) {  // 90000 ms
        m_clientClock.Advance(5000);
        m_client->mgr->RunTimers();
        if (step >= 3) {
            ASSERT_TRUE(WaitFor([&] { return ps->LastRecvTime() == m_peerClock.now.load(); })) << step;
        }
        m_peerClock.Advance(5000);
        m_peer->Manager()->RunTimers();
        if (step >= 3) {
            ASSERT_TRUE(WaitFor([&] { return s->LastRecvTime() == m_clientClock.now.load(); })) << step;
        }
    }
    m_client->Drain(id);
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_RECONNECTING), 0u);
    EXPECT_EQ(s->State(), SESSION_STATE_CONNECTED);
}

TEST_F(SessionLoopback, ByeClosesTheOtherSide) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    m_peer->Command(peerId, "bye");
    EXPECT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_CLOSED));
    EXPECT_EQ(m_client->Send(id, "late"), E_FAIL);

    const WORD id2 = m_client->Connect(m_peer->AddrLink());
    ASSERT_TRUE(m_client->WaitEvent(id2, SESSION_EVENT_CREATED));
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Sessions().size() == 1; }, 5000));
    const WORD peerId2 = m_peer->Sessions().front();
    m_client->sm->CloseSession(id2);
    EXPECT_TRUE(m_peer->WaitFor(
        [&] {
            const auto ev = m_peer->Events(peerId2);
            return !ev.empty() && ev.back() == SESSION_EVENT_CLOSED;
        },
        5000));
    EXPECT_EQ(m_client->sm->GetSessionEvent(id2), nullptr);
}

// The manager stops while data for a session is on its way: the peer still
// hears goodbye, rather than seeing the connection drop and waiting for a
// reconnect that never comes.
TEST_F(SessionLoopback, StopSaysGoodbyeWhileDataArrives) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    m_peer->SetMode(sessionpeer::Mode::Hold);
    ASSERT_EQ(m_client->Send(id, "held"), S_OK);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->ReceivedCount() == 1; }, 5000));
    auto ended = [&] {
        const auto ev = m_peer->Events(peerId);
        return std::count(ev.begin(), ev.end(), SESSION_EVENT_CLOSED) +
                   std::count(ev.begin(), ev.end(), SESSION_EVENT_RECONNECTING) >
               0;
    };
    // The held message comes back once the sessions have left the table, before
    // they are reset.
    m_client->mgr->SetStopHookForTest([&] {
        m_peer->Release();
        EXPECT_TRUE(m_peer->WaitFor(ended, 5000));
    });
    ASSERT_EQ(m_client->sm->Stop(), S_OK);
    ASSERT_TRUE(m_peer->WaitFor(ended, 5000));
    const auto ev = m_peer->Events(peerId);
    EXPECT_EQ(ev.back(), SESSION_EVENT_CLOSED);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), SESSION_EVENT_RECONNECTING), 0);
}

TEST_F(SessionLoopback, FullAcknowledgementBufferRefusesWithPendingThenSignalsWritable) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    const LONG limit = 1000;
    ASSERT_EQ(m_client->sm->SetSessionOption(id, SESSION_OPT_ACKBUF_LIMIT, &limit, 4), S_OK);
    m_peer->SetMode(sessionpeer::Mode::Drop);
    m_peer->Command(peerId, "pause");
    const std::string block(200, 'x');
    for (int i = 0; i < 7; ++i) ASSERT_EQ(m_client->Send(id, block), S_OK) << i;
    EXPECT_EQ(m_client->Send(id, block), E_PENDING);
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_WRITABLE), 0u);
    m_peer->Command(peerId, "resume");
    EXPECT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_WRITABLE));
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_WRITABLE), 1u);
    EXPECT_EQ(m_client->Send(id, block), S_OK);
}

TEST_F(SessionLoopback, FullEventQueueKeepsAcknowledgedData) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    m_peer->SetMode(sessionpeer::Mode::Drop);
    m_peer->Command(peerId, "stall");
    std::vector<std::string> sent;
    for (int i = 0; i < 2500; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "m%05d", i);
        sent.emplace_back(buf);
        ASSERT_EQ(m_client->Send(id, sent.back()), S_OK);
    }
    // The consumer takes nothing: its queue fills past the point where
    // reading pauses, and no packet is dropped on the way.
    CWSession* ps = m_peer->Manager()->FindSessionForTest(peerId);
    ASSERT_TRUE(WaitFor([&] { return ps->Queue()->Count() >= 600; }));
    m_peer->Command(peerId, "drain");
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Received(peerId).size() == sent.size(); }, 10000));
    EXPECT_EQ(m_peer->Received(peerId), sent);
}

// State changes reach a consumer whose queue is full, behind everything
// already queued: 4101 and 4102 come paired, and 4103 comes after E_PENDING.
TEST_F(SessionLoopback, ReconnectEventsAreQueuedPastAFullQueue) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    const size_t before = m_client->Kinds(id).size();
    ASSERT_EQ(m_client->mgr->FillEventQueueForTest(id), SessionEventQueue::kDefaultCapacity);
    // Silence for the whole time-out: the session reconnects.
    for (int step = 0; step < 12; ++step) {
        m_clientClock.Advance(5000);
        m_client->mgr->RunTimers();
    }
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTED));
    const std::vector<DWORD> kinds = m_client->Kinds(id);
    ASSERT_EQ(kinds.size(), before + SessionEventQueue::kDefaultCapacity + 2);
    EXPECT_EQ(kinds[kinds.size() - 2], static_cast<DWORD>(SESSION_EVENT_RECONNECTING));
    EXPECT_EQ(kinds.back(), static_cast<DWORD>(SESSION_EVENT_RECONNECTED));
}

TEST_F(SessionLoopback, WritableEventIsQueuedPastAFullQueue) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    const LONG limit = 1000;
    ASSERT_EQ(m_client->sm->SetSessionOption(id, SESSION_OPT_ACKBUF_LIMIT, &limit, 4), S_OK);
    m_peer->SetMode(sessionpeer::Mode::Drop);
    m_peer->Command(peerId, "pause");
    const std::string block(200, 'x');
    for (int i = 0; i < 7; ++i) ASSERT_EQ(m_client->Send(id, block), S_OK) << i;
    ASSERT_EQ(m_client->Send(id, block), E_PENDING);
    ASSERT_EQ(m_client->mgr->FillEventQueueForTest(id), SessionEventQueue::kDefaultCapacity);
    m_peer->Command(peerId, "resume");
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_WRITABLE));
    EXPECT_EQ(m_client->Kinds(id).back(), static_cast<DWORD>(SESSION_EVENT_WRITABLE));
    EXPECT_EQ(m_client->Count(id, SESSION_EVENT_WRITABLE), 1u);
    EXPECT_EQ(m_client->Send(id, block), S_OK);
}

// A raw TCP client for the accepting side's checks.
class RawClient {
public:
    explicit RawClient(const char* bindIp = nullptr) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        if (bindIp) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            inet_pton(AF_INET, bindIp, &a.sin_addr);
            bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        }
    }
    ~RawClient() { close(m_fd); }
    bool Connect(WORD port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        return connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    void Write(const std::vector<BYTE>& b) {
        ASSERT_EQ(send(m_fd, b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
    }
    // Reads exactly n bytes (5 s at most); fewer when the peer closes.
    std::vector<BYTE> Read(size_t n) {
        timeval tv{5, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        std::vector<BYTE> out(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = recv(m_fd, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }

private:
    int m_fd = -1;
};

std::vector<BYTE> SessionRequest(WORD app, WORD src) {
    return {0x00,
            0x0D,
            0x00,
            0x00,
            0x12,
            0x30,
            static_cast<BYTE>(app >> 8),
            static_cast<BYTE>(app),
            static_cast<BYTE>(src >> 8),
            static_cast<BYTE>(src),
            0,
            1,
            2};
}

std::vector<BYTE> DataPacket(WORD dst, WORD seq, const std::string& payload) {
    const WORD size = static_cast<WORD>(7 + payload.size());
    std::vector<BYTE> p = {static_cast<BYTE>(size >> 8),
                           static_cast<BYTE>(size),
                           static_cast<BYTE>(dst >> 8),
                           static_cast<BYTE>(dst),
                           0x02,
                           static_cast<BYTE>(seq >> 8),
                           static_cast<BYTE>(seq)};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

TEST_F(SessionLoopback, SessionRequestSplitOverReadsAndFollowedByDataIsAccepted) {
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_peer->Port()));
    const WORD expectedId = m_peer->Manager()->PeekNextSessionId();
    const std::vector<BYTE> req = SessionRequest(7, 321);
    // The head split over three reads, then the rest with a whole data packet.
    raw.Write({req[0], req[1]});
    ASSERT_TRUE(WaitFor([&] { return true; }, 0));
    raw.Write({req[2], req[3]});
    std::vector<BYTE> tail(req.begin() + 4, req.end());
    const std::vector<BYTE> data = DataPacket(expectedId, 0, "hello");
    tail.insert(tail.end(), data.begin(), data.end());
    raw.Write(tail);

    const std::vector<BYTE> resp = raw.Read(10);
    ASSERT_EQ(resp.size(), 10u);
    SessionResponsePacket r{};
    ASSERT_TRUE(ParseSessionResponse(resp.data(), 10, &r));
    EXPECT_EQ(r.result, kSessionResultAccepted);
    EXPECT_EQ(r.dstSessionId, 321);
    EXPECT_EQ(r.srcSessionId, expectedId);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Received(expectedId).size() == 1; }, 5000));
    EXPECT_EQ(m_peer->Received(expectedId).front(), "hello");
}

// A data packet of `length` bytes of `fill` at the end of `out`.
void AppendDataPacket(std::vector<BYTE>* out, WORD dst, WORD seq, size_t length, BYTE fill) {
    const size_t at = out->size();
    out->resize(at + kSessionSeqHeadSize + length, fill);
    BYTE* p = out->data() + at;
    WriteU16BE(p, static_cast<WORD>(kSessionSeqHeadSize + length));
    WriteU16BE(p + 2, dst);
    p[4] = 0x02;
    WriteU16BE(p + 5, seq);
}

TEST_F(SessionLoopback, LargePacketsAreAcknowledgedEveryThirdWithinOneRead) {
    m_peer->SetMode(sessionpeer::Mode::Drop);  // nothing but acknowledgements comes back
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_peer->Port()));
    const WORD id = m_peer->Manager()->PeekNextSessionId();
    raw.Write(SessionRequest(7, 321));
    ASSERT_EQ(raw.Read(10).size(), 10u);
    // Eight large packets in one write, so mostly in one or two reads: every
    // third is acknowledged at once, not the last of a read.
    std::vector<BYTE> large;
    for (WORD seq = 0; seq < 8; ++seq) AppendDataPacket(&large, id, seq, 20000, static_cast<BYTE>('a' + seq));
    raw.Write(large);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->ReceivedCount() == 8; }, 5000));
    // A small packet makes three unacknowledged with the last two large ones.
    std::vector<BYTE> small;
    AppendDataPacket(&small, id, 8, 1, 'e');
    raw.Write(small);
    for (const WORD expected : {WORD{2}, WORD{5}, WORD{8}}) {
        const std::vector<BYTE> got = raw.Read(kAckPacketSize);
        AckPacket ack{};
        ASSERT_TRUE(ParseAckPacket(got.data(), static_cast<DWORD>(got.size()), &ack)) << expected;
        EXPECT_EQ(ack.dstSessionId, 321) << expected;
        EXPECT_EQ(ack.ackSeqNum, expected);
    }
}

TEST_F(SessionLoopback, MalformedFirstPacketsCloseTheConnection) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    const std::vector<Case> cases = {
        {"request of 9 bytes", {0x00, 0x09, 0x00, 0x00, 0x12, 0x30, 0x00, 0x07, 0x00}},
        {"size below the head", {0x00, 0x03, 0x00, 0x00, 0x12, 0x30, 0x00, 0x07, 0x00, 0x01}},
        {"unknown application", {0x00, 0x0D, 0x00, 0x00, 0x12, 0x30, 0x00, 0x63, 0x00, 0x0C, 0x00, 0x01, 0x02}},
        {"no packet at all", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'}},
    };
    for (const Case& c : cases) {
        RawClient raw;
        ASSERT_TRUE(raw.Connect(m_peer->Port())) << c.name;
        raw.Write(c.bytes);
        const std::vector<BYTE> got = raw.Read(64);  // ends when the peer closes
        if (!got.empty()) {
            SessionResponsePacket r{};
            ASSERT_TRUE(ParseSessionResponse(got.data(), static_cast<DWORD>(got.size()), &r)) << c.name;
            EXPECT_EQ(r.result, kSessionResultRefused) << c.name;
        }
        EXPECT_TRUE(m_peer->Sessions().empty()) << c.name;
    }
}

std::vector<BYTE> ReconnectRequest(WORD dst, WORD app, WORD src, WORD lastRecv) {
    return {0x00,
            0x0C,
            static_cast<BYTE>(dst >> 8),
            static_cast<BYTE>(dst),
            0x42,
            0x00,
            static_cast<BYTE>(app >> 8),
            static_cast<BYTE>(app),
            static_cast<BYTE>(src >> 8),
            static_cast<BYTE>(src),
            static_cast<BYTE>(lastRecv >> 8),
            static_cast<BYTE>(lastRecv)};
}

TEST_F(SessionLoopback, ReconnectRequestThatOnlyGuessesTheIdsCannotTakeTheSessionOver) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    const WORD clientId = id;  // the requester's id is the client's own session id

    struct Case {
        const char* name;
        const char* fromIp;
        WORD src;
    };
    const std::vector<Case> cases = {
        {"right ids from another host", "127.0.0.2", clientId},
        {"wrong requester id", nullptr, static_cast<WORD>(clientId + 1)},
    };
    for (const Case& c : cases) {
        RawClient raw(c.fromIp);
        ASSERT_TRUE(raw.Connect(m_peer->Port())) << c.name;
        raw.Write(ReconnectRequest(peerId, 7, c.src, 0));
        const std::vector<BYTE> resp = raw.Read(10);
        ASSERT_EQ(resp.size(), 10u) << c.name;
        SessionResponsePacket r{};
        ASSERT_TRUE(ParseSessionResponse(resp.data(), 10, &r));
        EXPECT_EQ(r.result, kSessionResultRefused) << c.name;
    }
    // The session is untouched and still carries data.
    ASSERT_EQ(m_client->Send(id, "still mine"), S_OK);
    ASSERT_TRUE(m_client->WaitUntil(id, [&] { return m_client->Data(id).size() == 1; }));
    const auto ev = m_peer->Events(peerId);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), SESSION_EVENT_RECONNECTING), 0);
}

TEST_F(SessionLoopback, AcknowledgementNeverRemovesUnsentPackets) {
    WORD peerId = 0;
    const WORD id = Open(&peerId);
    m_peer->Command(peerId, "pause");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(m_client->Send(id, "sent"), S_OK);
    // The server stops listening and drops the connection: the session
    // reconnects in vain and keeps what is sent meanwhile unsent.
    m_peer->StopListening();
    m_peer->Command(peerId, "cut");
    ASSERT_TRUE(m_client->WaitEvent(id, SESSION_EVENT_RECONNECTING));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(m_client->Send(id, "unsent"), S_OK);
    CWSession* s = m_client->Session(id);
    ASSERT_EQ(s->AckBufferCount(), 5u);
    ASSERT_EQ(s->UnsentCount(), 3);

    s->ProcessAck(4);  // claims packets 2 to 4, never sent
    EXPECT_EQ(s->AckBufferCount(), 5u);
    s->ProcessAck(1);  // both sent packets
    EXPECT_EQ(s->AckBufferCount(), 3u);
    EXPECT_EQ(s->UnsentCount(), 3);
    s->ProcessAck(0);  // a repeat: nothing
    EXPECT_EQ(s->AckBufferCount(), 3u);
}

TEST_F(SessionLoopback, NotifyFirstAnnouncesOnlyTheFirstQueuedEvent) {
    SessionClient quiet(m_host, &m_clientClock, 1);
    static std::atomic<int> notifications{0};
    notifications = 0;
    GRAIN_NOTIFY n = MakeCallbackNotify(
        [](const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) -> HRESULT {
            ++notifications;
            return S_OK;
        },
        1124, 0);
    const WORD id = quiet.sm->CreateSession(m_peer->AddrLink().c_str(), 0, 7, &n);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(WaitFor([&] { return quiet.Session(id)->State() == SESSION_STATE_CONNECTED; }));
    m_peer->SetMode(sessionpeer::Mode::Hold);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(quiet.Send(id, "x"), S_OK);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->ReceivedCount() == 3; }, 5000));
    m_peer->Release();
    ASSERT_TRUE(WaitFor([&] { return quiet.Session(id)->Queue()->Count() == 4; }));  // created + 3 data
    EXPECT_EQ(notifications.load(), 1);
}

}  // namespace
