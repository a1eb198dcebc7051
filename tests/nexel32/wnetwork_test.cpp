// The network service on loopback: records, announcements, back-pressure,
// pausing, UDP, options and the address ping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexel32/netpump.h"
#include "nexel32/testhost.h"

namespace {

// These tests run the network service against itself on loopback. The fixture takes the service
// from a TestHost and gives the sockets a NetPump's notify record, so events arrive on the test
// thread and are collected there. Connect makes a client and an accepted server socket;
// ConnectStalled goes on to shrink the buffers and pause the server, so that sends are soon
// refused. A test usually acts, waits through the pump for a condition and then compares the
// collected records with what it sent.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_net = m_host.Query<IWNetwork>(IID_IWNetwork);
        ASSERT_NE(nullptr, m_net);
        m_pump = std::make_unique<NetPump>(m_net);
    }
    void TearDown() override {
        // The pump holds a bare pointer to the service, so it goes first.
        m_pump.reset();
        if (m_net != nullptr) m_net->Release();
    }

    // A connected pair: client socket, accepted server socket.
    void Connect(DWORD* client, DWORD* server, DWORD* listener) {
        *listener = m_net->TcpListen(Loopback(), 0, m_pump->notify());
        ASSERT_NE(0u, *listener);
        WORD port = LocalPort(m_net, *listener);
        ASSERT_NE(0, port);
        *client = m_net->TcpConnect(Loopback(), port, m_pump->notify());
        ASSERT_NE(0u, *client);
        // The connected and accepted records may come in either order, so both are awaited. First
        // finds the earliest accepted record of the whole pump, so this helper suits one pair per
        // test.
        ASSERT_TRUE(m_pump->WaitFor([&] {
            return m_pump->Of(*client, WNET_TCP_CONNECTED).size() == 1 && m_pump->First(WNET_TCP_ACCEPTED) != nullptr;
        }));
        *server = m_pump->First(WNET_TCP_ACCEPTED)->socket;
    }

    // A connected pair with small buffers, a short send queue and the server
    // not reading, so that the client's sends soon meet back-pressure.
    void ConnectStalled(DWORD* client, DWORD* server) {
        DWORD listener;
        // A failed assertion inside Connect returns only from Connect; this wrapper stops here
        // too, before unset socket numbers are used.
        ASSERT_NO_FATAL_FAILURE(Connect(client, server, &listener));
        DWORD small = 4096, len = 4;
        ASSERT_EQ(S_OK, m_net->SetTcpOption(*client, WNET_OPT_SNDBUF, &small, &len));
        ASSERT_EQ(S_OK, m_net->SetTcpOption(*server, WNET_OPT_RCVBUF, &small, &len));
        // Once the system's buffers are full, about this many bytes can still wait in the service
        // before a send is refused.
        DWORD queue = 16384;
        ASSERT_EQ(S_OK, m_net->SetTcpOption(*client, WNET_OPT_SENDQUEUE, &queue, &len));
        ASSERT_EQ(S_OK, m_net->PauseRead(*server, 1));
    }

    TestHost m_host;
    IWNetwork* m_net = nullptr;
    std::unique_ptr<NetPump> m_pump;
};

TEST_F(NetworkTest, TcpConnectAcceptDataAndClose) {
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    EXPECT_NE(listener, server);
    const NetRecord* accepted = m_pump->First(WNET_TCP_ACCEPTED);
    // This record is copied, while accepted points into the pump's list; accepted is therefore
    // used only before the next wait adds records.
    const NetRecord connected = m_pump->Of(client, WNET_TCP_CONNECTED)[0];
    EXPECT_EQ(0u, accepted->userData);
    // The two ends mirror each other: the client's local port is the server's remote port, and the
    // accepted socket shares the listener's port.
    EXPECT_EQ(connected.localPort, accepted->remotePort);
    EXPECT_EQ(LocalPort(m_net, listener), accepted->localPort);
    EXPECT_EQ(Loopback(), accepted->remoteIp);

    // Set before any data is sent, so that each data record of the server must carry it; the
    // accepted record still showed 0.
    ASSERT_EQ(S_OK, m_net->SetSockUserData(server, 4242));
    std::string big(200000, 'x');
    // Repeating the alphabet makes a lost or misplaced piece show up when the contents are
    // compared.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(client, big.data(), static_cast<DWORD>(big.size())));
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(server, "pong", 4));
    ASSERT_TRUE(m_pump->WaitFor(
        [&] { return m_pump->DataOf(server).size() == big.size() && m_pump->DataOf(client) == "pong"; }));
    EXPECT_EQ(big, m_pump->DataOf(server));
    for (const auto& r : m_pump->Of(server, WNET_TCP_DATA)) EXPECT_EQ(4242u, r.userData);

    EXPECT_EQ(S_OK, m_net->CloseTcp(client));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->Of(server, WNET_TCP_CLOSED).size() == 1; }));
    // After the peer has closed, the server socket refuses sends but keeps its number until
    // CloseTcp, which therefore still succeeds below. The client's number is already given up, so
    // closing it again is an error.
    EXPECT_EQ(WNET_SEND_ERROR, m_net->TcpSend(server, "late", 4));
    EXPECT_EQ(WNET_SEND_ERROR, m_net->TcpSend(client, "late", 4));
    EXPECT_EQ(E_INVALIDARG, m_net->CloseTcp(client));
    EXPECT_EQ(S_OK, m_net->CloseTcp(server));
    EXPECT_EQ(S_OK, m_net->CloseTcpListen(listener));
}

TEST_F(NetworkTest, RecordsAreAnnouncedToTheirNotifyTarget) {
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    // Empties the queues first, so that the next message seen is the one for the data sent below.
    m_pump->Pump();
    m_net->TcpSend(client, "a", 1);
    MSG m{};
    // Takes the announcement but fetches nothing, which lets the test fetch the record by hand and
    // see when the service announces again.
    ASSERT_TRUE(m_pump->WaitMessage(NetPump::kMsg, &m));
    EXPECT_EQ(static_cast<LPARAM>(server), m.lParam);
    GRAIN_MSG* a = m_net->GetTcpMessage(server);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(server, a->socket);
    m_net->ReleaseTcpMessage(server, a);

    // Found empty: the next record is announced again.
    EXPECT_EQ(nullptr, m_net->GetTcpMessage(server));
    m_net->TcpSend(client, "b", 1);
    ASSERT_TRUE(m_pump->WaitMessage(NetPump::kMsg, &m));
    EXPECT_EQ(static_cast<LPARAM>(server), m.lParam);

    // A new notify record hears about records already waiting.
    platform::Event ready;
    // The announcement for "b" has been taken but its record has not, so the new target must be
    // told at once, with no further data arriving.
    GRAIN_NOTIFY byEvent = MakeEventNotify(&ready);
    ASSERT_EQ(S_OK, m_net->SetSockNotify(server, &byEvent));
    EXPECT_EQ(WAIT_OBJECT_0, ready.Wait(5000));
    GRAIN_MSG* b = m_net->GetTcpMessage(server);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ('b', static_cast<char>(b->data[0]));
    m_net->ReleaseTcpMessage(server, b);
    EXPECT_EQ(E_POINTER, m_net->SetSockNotify(server, nullptr));
}

TEST_F(NetworkTest, NoRecordIsLeftUnannounced) {
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    // Sends and drains interleave; every byte must still reach the consumer.
    std::string sent;
    // The pieces are "0,", "1," and so on up to "299,": 20 + 270 + 800 = 1090 bytes. Pumping on
    // each seventh round makes the queue run empty at varying moments while more data is on its
    // way.
    for (int i = 0; i < 300; ++i) {
        std::string piece = std::to_string(i) + ",";
        ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(client, piece.data(), static_cast<DWORD>(piece.size())));
        sent += piece;
        if (i % 7 == 0) m_pump->Pump();
    }
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(server).size() == sent.size(); }));
    EXPECT_EQ(sent, m_pump->DataOf(server));
}

TEST_F(NetworkTest, FullSocketGivesWouldBlockThenWritable) {
    DWORD client, server;
    ASSERT_NO_FATAL_FAILURE(ConnectStalled(&client, &server));

    std::string sent;
    std::string chunk(1000, '\0');
    DWORD result = WNET_SEND_OK;
    // The upper limit only keeps the loop from running on if no send is ever refused.
    for (int i = 0; i < 100000 && result == WNET_SEND_OK; ++i) {
        // The start value shifts by 7 with each chunk, so chunk 0 begins with 0 and chunk 1 with
        // 7, and neighbours that change places are noticed.
        for (size_t k = 0; k < chunk.size(); ++k) chunk[k] = static_cast<char>((i * 7 + k) % 251);
        result = m_net->TcpSend(client, chunk.data(), static_cast<DWORD>(chunk.size()));
        // A refused chunk is not counted, because a refusal means that none of it was taken.
        if (result == WNET_SEND_OK) sent += chunk;
    }
    ASSERT_EQ(WNET_SEND_WOULDBLOCK, result);
    // A second refusal in a row must not lead to a second WNET_TCP_WRITABLE; the wait below
    // expects one.
    EXPECT_EQ(WNET_SEND_WOULDBLOCK, m_net->TcpSend(client, chunk.data(), static_cast<DWORD>(chunk.size())));

    ASSERT_EQ(S_OK, m_net->PauseRead(server, 0));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->Of(client, WNET_TCP_WRITABLE).size() == 1; }));
    // The chunk still holds the refused bytes, so this is the repeat a real sender would make.
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(client, chunk.data(), static_cast<DWORD>(chunk.size())));
    sent += chunk;
    // Waiting for "at least" lets surplus bytes end the wait and show in the comparison, instead
    // of running into the time-out.
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(server).size() >= sent.size(); }));
    // Nothing refused was sent, nothing taken was lost.
    EXPECT_EQ(sent, m_pump->DataOf(server));
}

// A sender that retries at once after a refusal, without waiting for
// WNET_TCP_WRITABLE, loses and doubles nothing, and the refusal is still
// answered by exactly one WNET_TCP_WRITABLE (whichever send or the service's
// thread drained the queue).
TEST_F(NetworkTest, RetriedSendsAfterARefusalLoseNothingAndHearOneWritable) {
    DWORD client, server;
    ASSERT_NO_FATAL_FAILURE(ConnectStalled(&client, &server));
    std::string sent;
    const std::string chunk(1000, 'q');
    while (m_net->TcpSend(client, chunk.data(), static_cast<DWORD>(chunk.size())) == WNET_SEND_OK) sent += chunk;

    ASSERT_EQ(S_OK, m_net->PauseRead(server, 0));
    for (int i = 0; i < 20; ++i) {
        // The condition itself sends. It is tried again after each refusal and the wait ends at
        // the first success, so each round adds exactly one chunk.
        ASSERT_TRUE(m_pump->WaitFor(
            [&] { return m_net->TcpSend(client, chunk.data(), static_cast<DWORD>(chunk.size())) == WNET_SEND_OK; }));
        sent += chunk;
    }
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(server).size() == sent.size(); }));
    EXPECT_EQ(sent, m_pump->DataOf(server));
    // The writable record may come later than the data, so it gets a wait of its own before the
    // count is checked.
    ASSERT_TRUE(m_pump->WaitFor([&] { return !m_pump->Of(client, WNET_TCP_WRITABLE).empty(); }));
    EXPECT_EQ(1u, m_pump->Of(client, WNET_TCP_WRITABLE).size());
}

TEST_F(NetworkTest, PausedSocketIsNotReadUntilResumed) {
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    m_pump->Pump();
    // The pause must be in force before the client sends, or the service could read the data
    // first.
    ASSERT_EQ(S_OK, m_net->PauseRead(server, 1));
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(client, "held", 4));
    // The answer is the barrier: the one network loop that reads it has also
    // been through the paused socket, which was readable before.
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(server, "ack", 3));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(client) == "ack"; }));
    EXPECT_TRUE(m_pump->DataOf(server).empty());
    ASSERT_EQ(S_OK, m_net->PauseRead(server, 0));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(server) == "held"; }));
    // A socket number the service does not know is refused.
    EXPECT_EQ(E_INVALIDARG, m_net->PauseRead(0x7FFFFFFF, 1));
}

// A peer that says goodbye and hangs up: a send to it that fails before its
// last words were read must not lose them. The paused socket stands for a
// loop that has not come to the socket yet.
TEST_F(NetworkTest, LastWordsOfAPeerThatHungUpSurviveAFailedSendToIt) {
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    m_pump->Pump();
    ASSERT_EQ(S_OK, m_net->PauseRead(server, 1));
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(client, "logout", 6));
    ASSERT_EQ(S_OK, m_net->CloseTcp(client));
    // The first send may still be taken; the peer's reset refuses a later one.
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_net->TcpSend(server, "x", 1) == WNET_SEND_ERROR; }));
    EXPECT_EQ(WNET_SEND_ERROR, m_net->TcpSend(server, "y", 1));
    ASSERT_EQ(S_OK, m_net->PauseRead(server, 0));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->Of(server, WNET_TCP_CLOSED).size() == 1; }));
    // Data read after the failed sends must still be delivered, and ahead of the close: the closed
    // record has to be the last one.
    EXPECT_EQ("logout", m_pump->DataOf(server));
    EXPECT_EQ(WNET_TCP_CLOSED, m_pump->records.back().kind);
    EXPECT_EQ(S_OK, m_net->CloseTcp(server));
    EXPECT_EQ(S_OK, m_net->CloseTcpListen(listener));
}

TEST_F(NetworkTest, DataWaitingBeyondOneSmallBufferComesInOneRecord) {
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    m_pump->Pump();
    ASSERT_EQ(S_OK, m_net->PauseRead(server, 1));
    std::string sent(150000, 'b');
    // Every 997th byte gets a letter that depends on its position, so shifted data is noticed: at
    // 997 the remainder by 26 is 9, which gives 'j'.
    for (size_t i = 0; i < sent.size(); i += 997) sent[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(client, sent.data(), static_cast<DWORD>(sent.size())));
    // Past the barrier (see above) the system holds more for the server than
    // 64 KiB, the most one record took before.
    ASSERT_EQ(WNET_SEND_OK, m_net->TcpSend(server, "ack", 3));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(client) == "ack"; }));
    ASSERT_EQ(S_OK, m_net->PauseRead(server, 0));
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->DataOf(server).size() == sent.size(); }));
    EXPECT_EQ(m_pump->DataOf(server), sent);
    const std::vector<NetRecord> got = m_pump->Of(server, WNET_TCP_DATA);
    ASSERT_FALSE(got.empty());
    // Only the first record is measured: it must pass 65536 bytes on its own, out of the 150000
    // waiting. The rest may follow in further records.
    EXPECT_GT(got.front().data.size(), 65536u);
}

TEST_F(NetworkTest, RefusedConnectIsReported) {
    // Listening and closing again yields a port on which nobody answers.
    DWORD listener = m_net->TcpListen(Loopback(), 0, m_pump->notify());
    WORD freePort = LocalPort(m_net, listener);
    m_net->CloseTcpListen(listener);
    // The connect returns a socket number at once; the refusal follows as a record. The number
    // stays in use until CloseTcp, even though the connection never came about.
    DWORD s = m_net->TcpConnect(Loopback(), freePort, m_pump->notify());
    ASSERT_NE(0u, s);
    ASSERT_TRUE(m_pump->WaitFor([&] { return !m_pump->Of(s, WNET_TCP_CONNECT_FAILED).empty(); }));
    EXPECT_TRUE(m_pump->Of(s, WNET_TCP_CONNECTED).empty());
    EXPECT_EQ(WNET_SEND_ERROR, m_net->TcpSend(s, "x", 1));
    EXPECT_EQ(S_OK, m_net->CloseTcp(s));
}

TEST_F(NetworkTest, UdpDatagramsAndSendResults) {
    DWORD a = m_net->CreateUdp(Loopback(), 0, 0, m_pump->notify());
    // Address 0 binds to all local addresses, which gives the check of localIp below its point.
    DWORD b = m_net->CreateUdp(0, 0, 0, m_pump->notify());
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    // LocalPort asks through the TCP getter, which answers for UDP sockets as well.
    WORD portA = LocalPort(m_net, a), portB = LocalPort(m_net, b);
    // A bound port cannot be bound twice.
    EXPECT_EQ(0u, m_net->CreateUdp(Loopback(), portA, 0, m_pump->notify()));

    m_net->SetSockUserData(b, 77);
    // The explicit length keeps the zero bytes: 5 bytes of header and 4 of "ping". Without it the
    // string would end at the first byte.
    std::string payload("\x00\x0d\x00\x00\x70ping", 9);
    ASSERT_EQ(WNET_SEND_OK, m_net->UdpSend(a, payload.data(), static_cast<DWORD>(payload.size()), Loopback(), portB));
    ASSERT_EQ(WNET_SEND_OK, m_net->UdpSend(a, "x", 1, Loopback(), portB));
    // Unlike TCP, each datagram stays a record of its own, so two sends must give two records.
    ASSERT_TRUE(m_pump->WaitFor([&] { return m_pump->Of(b, WNET_UDP_DATA).size() == 2; }));
    NetRecord r = m_pump->Of(b, WNET_UDP_DATA)[0];
    EXPECT_EQ(payload, r.data);
    EXPECT_EQ(portA, r.remotePort);
    EXPECT_EQ(Loopback(), r.remoteIp);
    EXPECT_EQ(Loopback(), r.localIp);  // the address it came to, though bound to any
    EXPECT_EQ(portB, r.localPort);
    EXPECT_EQ(77u, r.userData);
    EXPECT_EQ("x", m_pump->Of(b, WNET_UDP_DATA)[1].data);

    // A listening socket serves as one that exists but has the wrong kind; it gives
    // WNET_SEND_INVALID, while an unknown number gives WNET_SEND_ERROR.
    DWORD tcp = m_net->TcpListen(Loopback(), 0, m_pump->notify());
    struct Case {
        const char* what;
        DWORD socket;
        const void* data;
        DWORD length;
        WORD port;
        DWORD expected;
    } cases[] = {
        {"null data", a, nullptr, 4, portB, WNET_SEND_INVALID},
        {"no bytes", a, "x", 0, portB, WNET_SEND_INVALID},
        {"too long", a, payload.data(), 70000, portB, WNET_SEND_INVALID},
        {"no port", a, "x", 1, 0, WNET_SEND_INVALID},
        {"not a UDP socket", tcp, "x", 1, portB, WNET_SEND_INVALID},
        {"unknown socket", 0x7FFFFFFF, "x", 1, portB, WNET_SEND_ERROR},
    };
    // In the "too long" case the buffer holds only 9 bytes, so the length of 70000 must be refused
    // before the data is read. No UDP datagram can be that long.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, m_net->UdpSend(c.socket, c.data, c.length, Loopback(), c.port)) << c.what;
    }
    EXPECT_EQ(WNET_SEND_INVALID, m_net->TcpSend(a, "x", 1));
    m_net->CloseTcpListen(tcp);
    EXPECT_EQ(S_OK, m_net->CloseUdp(a));
    EXPECT_EQ(S_OK, m_net->CloseUdp(b));
}

TEST_F(NetworkTest, Options) {
    DWORD s = m_net->CreateUdp(Loopback(), 0, 0, m_pump->notify());
    DWORD v = 0, len = 0;
    // Without a buffer the call fails but reports the size needed, 4 bytes, through len.
    EXPECT_EQ(E_INVALIDARG, m_net->GetUdpOption(s, WNET_OPT_RCVBUF, nullptr, &len));
    EXPECT_EQ(4u, len);
    EXPECT_EQ(E_INVALIDARG, m_net->GetUdpOption(s, WNET_OPT_RCVBUF, &v, nullptr));
    // A buffer of 2 bytes is too small: v is not to be filled, and len is corrected to 4.
    len = 2;
    EXPECT_EQ(E_INVALIDARG, m_net->GetUdpOption(s, WNET_OPT_RCVBUF, &v, &len));
    EXPECT_EQ(4u, len);

    struct Case {
        DWORD option;
        DWORD value;
    } cases[] = {{WNET_OPT_SNDBUF, 65536},
                 {WNET_OPT_RCVBUF, 131072},
                 {WNET_OPT_SENDQUEUE, 2097152},
                 {WNET_OPT_RECVQUEUE, 1048576}};
    for (const Case& c : cases) {
        len = 4;
        ASSERT_EQ(S_OK, m_net->SetUdpOption(s, c.option, &c.value, &len)) << c.option;
        len = 4;
        // The getter must return the value that was set. Linux itself reports socket buffer sizes
        // doubled, so its answer could not simply be passed on.
        ASSERT_EQ(S_OK, m_net->GetUdpOption(s, c.option, &v, &len)) << c.option;
        EXPECT_EQ(c.value, v) << c.option;
    }
    len = 4;
    EXPECT_EQ(E_INVALIDARG, m_net->SetUdpOption(s, 1234, &v, &len));
    // The local port can be read but not set. An option that cannot be set gives E_INVALIDARG, an
    // unknown socket E_FAIL.
    EXPECT_EQ(E_INVALIDARG, m_net->SetUdpOption(s, WNET_OPT_LOCALPORT, &v, &len));
    EXPECT_EQ(E_INVALIDARG, m_net->SetUdpOption(s, WNET_OPT_SNDBUF, nullptr, &len));
    EXPECT_EQ(E_FAIL, m_net->SetUdpOption(0x7FFFFFFF, WNET_OPT_SNDBUF, &v, &len));
    m_net->CloseUdp(s);
}

TEST_F(NetworkTest, AddressPingAnswersOnLoopback) {
    DWORD ms = 0, sent = 0, answered = 0;
    EXPECT_TRUE(FAILED(m_net->GetPingResult(Loopback(), &sent, &answered, &ms)));
    // Even a failing query writes the mark for "no result yet"; ms was 0 before the call.
    EXPECT_EQ(0xFFFFFFFFu, ms);

    // The id differs from NetPump::kMsg, so this wait cannot pick up a socket announcement.
    GRAIN_NOTIFY done = MakeThreadNotify(platform::CurrentThreadId(), 1124);
    ASSERT_EQ(S_OK, m_net->StartPing(Loopback(), &done));
    MSG m{};
    ASSERT_TRUE(m_pump->WaitMessage(1124, &m));
    // A ping is announced by its address, where socket messages carry the socket number.
    EXPECT_EQ(static_cast<LPARAM>(Loopback()), m.lParam);
    ASSERT_EQ(S_OK, m_net->GetPingResult(Loopback(), &sent, &answered, &ms));
    EXPECT_NE(0xFFFFFFFFu, ms);  // a measured round trip, not the "none yet" mark
    EXPECT_EQ(1u, sent);
    EXPECT_EQ(1u, answered);
    // The two counts are optional and may be null.
    EXPECT_EQ(S_OK, m_net->GetPingResult(Loopback(), nullptr, nullptr, &ms));
    EXPECT_EQ(S_OK, m_net->StopPing(Loopback(), &done));
    // Stopping the ping drops its result, so the query fails again as it did at the start.
    EXPECT_TRUE(FAILED(m_net->GetPingResult(Loopback(), nullptr, nullptr, &ms)));
}

TEST_F(NetworkTest, ModeAndHandBack) {
    // Starts at 1 so that the 0 read back must come from the call.
    DWORD mode = 1;
    ASSERT_EQ(S_OK, m_net->GetMode(&mode));
    EXPECT_EQ(0u, mode);
    WNET_PROXY_PARAM proxy{};
    proxy.proxyType = WNET_MODE_DIRECT;
    ASSERT_EQ(S_OK, m_net->SetProxy(&proxy));
    ASSERT_EQ(S_OK, m_net->GetMode(&mode));
    EXPECT_EQ(WNET_MODE_DIRECT, mode);
    EXPECT_EQ(E_POINTER, m_net->SetProxy(nullptr));

    // The service takes back only records it handed out, and this one was made here.
    GRAIN_MSG foreign{};
    EXPECT_EQ(E_INVALIDARG, m_net->ReleaseTcpMessage(0, &foreign));
    EXPECT_EQ(E_POINTER, m_net->ReleaseUdpMessage(0, nullptr));
    EXPECT_EQ(nullptr, m_net->GetTcpMessage(0x7FFFFFFF));

    // A record taken before its socket closed is still handed back cleanly,
    // through either operation.
    DWORD client, server, listener;
    Connect(&client, &server, &listener);
    platform::Event ready;
    GRAIN_NOTIFY byEvent = MakeEventNotify(&ready);
    // Announcements for the server now go to the event, so the pump does not fetch the record
    // before the test does.
    ASSERT_EQ(S_OK, m_net->SetSockNotify(server, &byEvent));
    m_net->TcpSend(client, "z", 1);
    ASSERT_EQ(WAIT_OBJECT_0, ready.Wait(5000));
    GRAIN_MSG* z = m_net->GetTcpMessage(server);
    ASSERT_NE(nullptr, z);
    ASSERT_EQ(WNET_TCP_DATA, z->kind);
    m_net->CloseTcp(server);
    // Closing the socket must not free a record still in the caller's hands; its data stays
    // readable until the hand-back.
    EXPECT_EQ('z', static_cast<char>(z->data[0]));
    EXPECT_EQ(S_OK, m_net->ReleaseUdpMessage(server, z));
}

}  // namespace
