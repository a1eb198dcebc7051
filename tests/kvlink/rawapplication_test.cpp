// Raw applications: protocols other than sessions that share the manager's
// listeners. A connection or datagram whose first bytes match a registered
// signature is handed, record by record, to that raw application, whose
// consumer pulls the host's records and hands them back.
#include "rawapplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loopbacksockets.h"
#include "pingnetwork.h"
#include "sessionclient.h"

namespace {

using loopback::TcpClient;
using loopback::UdpPeer;

// Travels in the notify record and must come back unchanged with each notification.
constexpr DWORD kRawMessage = 2200;

// One call of the notification function, with the thread it ran on, so that tests can tell the
// manager's thread from an application's.
struct Notice {
    DWORD thread;
    DWORD message;
    WPARAM kind;
    LPARAM socket;
};

// A copy of a host record, which stays readable after the original has been handed back.
struct Record {
    DWORD kind;
    DWORD socket;
    std::string data;
    WORD remotePort;
};

// The consumer of one raw application: notified by a function record, it
// pulls the records, copies them and hands them back. A closed connection is
// closed on the host, as the owner of a claimed socket must.
class RawConsumer {
public:
    // The notify record carries a DWORD key instead of a pointer. OnNotify looks the key up, so a
    // notification that comes after the consumer is gone finds no entry and fails cleanly with
    // E_FAIL.
    RawConsumer(ISessionManager2* sm, IUnknown* host) : m_sm(sm) {
        host->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&m_net));
        std::lock_guard<std::mutex> lk(RegistryMu());
        m_key = ++NextKey();
        Registry()[m_key] = this;
        notify = MakeCallbackNotify(&RawConsumer::OnNotify, kRawMessage, m_key);
    }
    // Unregisters first, so that the application is gone before the key is removed and the network
    // released. Tests that unregister or stop by themselves set id to 0 to skip this step.
    ~RawConsumer() {
        if (id) m_sm->UnregisterRawApplication(id);
        {
            std::lock_guard<std::mutex> lk(RegistryMu());
            Registry().erase(m_key);
        }
        if (m_net) m_net->Release();
    }

    // The signature is copied without a length check and must fit the field in the info record. An
    // id of 0 means the registration was refused.
    DWORD Register(const std::string& signature, DWORD exact, DWORD tcp, DWORD udp) {
        RAW_APPLICATION_INFO info{};
        std::memcpy(info.signature, signature.data(), signature.size());
        info.signatureLen = static_cast<DWORD>(signature.size());
        info.exact = exact;
        info.tcp = tcp;
        info.udp = udp;
        id = m_sm->RegisterRawApplication(&info, &notify);
        return id;
    }

    // Empties the application's list. Each record is copied before it is released, and the socket
    // of a closed connection is closed after that.
    void Pull() {
        while (GRAIN_MSG* m = m_sm->GetRawMessage(id)) {
            // A record without data becomes an empty string, whatever its length field says.
            Record r{m->kind, m->socket, std::string(reinterpret_cast<const char*>(m->data), m->data ? m->length : 0),
                     m->remotePort};
            m_sm->ReleaseRawMessage(id, m);
            if (r.kind == WNET_TCP_CLOSED) m_net->CloseTcp(r.socket);
            // Taken just for the append, so none of the calls into the manager or the host run
            // under this lock.
            std::lock_guard<std::mutex> lk(m_mu);
            m_records.push_back(std::move(r));
        }
    }
    // Pulls before every check, so a predicate over Records() sees progress without a separate
    // consumer thread. Returns false when the time runs out.
    bool WaitUntil(const std::function<bool()>& pred, DWORD ms = 5000) {
        return WaitFor(
            [&] {
                Pull();
                return pred();
            },
            ms);
    }
    std::vector<Record> Records() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_records;
    }
    std::vector<Notice> Notices() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_notices;
    }
    // The bytes of every data record of one socket, in order.
    std::string Stream(DWORD socket) {
        std::string s;
        for (const Record& r : Records())
            if (r.socket == socket && r.kind == WNET_TCP_DATA) s += r.data;
        return s;
    }
    bool Closed(DWORD socket) {
        for (const Record& r : Records())
            if (r.socket == socket && r.kind == WNET_TCP_CLOSED) return true;
        return false;
    }

    // The next notification waits in the notifying thread until Open().
    void HoldNext() {
        std::lock_guard<std::mutex> lk(m_mu);
        m_gate.Reset();
        m_holdNext = true;
    }
    void Open() { m_gate.Set(); }

    GRAIN_NOTIFY notify{};
    DWORD id = 0;
    IWNetwork* m_net = nullptr;
    // Takes the records from within the notification.
    bool pullInNotification = false;

private:
    // The registry lives in function-local statics, which are set up on first use and shared by
    // all consumers.
    static std::mutex& RegistryMu() {
        static std::mutex mu;
        return mu;
    }
    static std::map<DWORD, RawConsumer*>& Registry() {
        static std::map<DWORD, RawConsumer*> r;
        return r;
    }
    static DWORD& NextKey() {
        static DWORD k = 0;
        return k;
    }
    static HRESULT OnNotify(const void*, DWORD message, WPARAM kind, LPARAM socket, DWORD, DWORD key) {
        RawConsumer* self = nullptr;
        bool hold = false;
        {
            std::lock_guard<std::mutex> lk(RegistryMu());
            auto it = Registry().find(key);
            if (it == Registry().end()) return E_FAIL;
            self = it->second;
            // Locks are nested in this order, registry first and consumer second; code that needs
            // both must keep it.
            std::lock_guard<std::mutex> own(self->m_mu);
            // Noted before any waiting, so a test can see that the thread has arrived while it is
            // still held.
            self->m_notices.push_back(Notice{platform::CurrentThreadId(), message, kind, socket});
            hold = self->m_holdNext;
            // The hold applies to one notification; those that follow pass unless HoldNext() is
            // called again.
            self->m_holdNext = false;
        }
        // Waits with both locks released, so the test can go on reading Notices(). The limit of 5
        // seconds keeps a failed test from blocking the thread for good.
        if (hold) self->m_gate.Wait(5000);
        if (self->pullInNotification) self->Pull();
        return S_OK;
    }

    ISessionManager2* m_sm;
    DWORD m_key = 0;
    std::mutex m_mu;
    std::vector<Notice> m_notices;
    std::vector<Record> m_records;
    bool m_holdNext = false;
    platform::Event m_gate{true, true};
};

class RawApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_server = std::make_unique<SessionClient>(m_host, &m_clock);
        // Port 0 leaves the choice to the system, which is why the real ports are read back from
        // the manager afterwards.
        ASSERT_NE(m_server->sm->AddTcpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
        ASSERT_NE(m_server->sm->AddUdpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
        const auto tcp = loopback::ListenPorts(m_server->sm, "TCP");
        const auto udp = loopback::ListenPorts(m_server->sm, "UDP");
        ASSERT_FALSE(tcp.empty());
        ASSERT_FALSE(udp.empty());
        m_tcpPort = tcp.front();
        m_udpPort = udp.front();
    }
    void TearDown() override {
        // The session client was created on the host and goes before the host's last reference
        // here is released.
        m_server.reset();
        if (m_host) m_host->Release();
    }

    // The socket (host handle) of the first record the consumer got from
    // the client's connection.
    DWORD WaitClaim(RawConsumer& c) {
        DWORD socket = 0;
        c.WaitUntil([&] {
            const auto r = c.Records();
            if (!r.empty()) socket = r.front().socket;
            return socket != 0;
        });
        return socket;
    }

    IComponentFactory* m_host = nullptr;
    TestClock m_clock;
    std::unique_ptr<SessionClient> m_server;
    WORD m_tcpPort = 0;
    WORD m_udpPort = 0;
};

TEST_F(RawApplicationTest, IdsStartAt65536AndAreNeverReused) {
    RawConsumer a(m_server->sm, m_host), b(m_server->sm, m_host), c(m_server->sm, m_host);
    EXPECT_EQ(a.Register("ABCD", 0, 1, 0), 65536u);
    EXPECT_EQ(b.Register("EFGH", 0, 0, 1), 65537u);
    EXPECT_EQ(m_server->sm->UnregisterRawApplication(a.id), S_OK);
    a.id = 0;
    EXPECT_EQ(m_server->sm->UnregisterRawApplication(a.id), S_OK);  // unknown: nothing to do
    // The first id is free again by now, yet the counter moves on to 65538.
    EXPECT_EQ(c.Register("IJKL", 1, 1, 1), 65538u);

    // Refused registrations return 0 and use up no id: the next successful one, after the restart,
    // gets 65539.
    RAW_APPLICATION_INFO info{};
    info.signatureLen = 33;
    info.tcp = 1;
    EXPECT_EQ(m_server->sm->RegisterRawApplication(&info, &c.notify), 0u);
    info.signatureLen = 32;
    EXPECT_EQ(m_server->sm->RegisterRawApplication(nullptr, &c.notify), 0u);
    EXPECT_EQ(m_server->sm->RegisterRawApplication(&info, nullptr), 0u);

    // Stop removes every raw application but keeps counting.
    ASSERT_EQ(m_server->sm->Stop(), S_OK);
    ASSERT_EQ(m_server->sm->Start(0), S_OK);
    EXPECT_EQ(m_server->sm->GetRawMessage(b.id), nullptr);
    // Stop has removed these applications, so the destructors have nothing left to unregister.
    b.id = c.id = 0;
    RawConsumer d(m_server->sm, m_host);
    EXPECT_EQ(d.Register("MNOP", 0, 1, 0), 65539u);
}

TEST_F(RawApplicationTest, ClaimedConnectionDeliversEveryRecordInOrderOnTheApplicationsOwnThread) {
    RawConsumer http(m_server->sm, m_host);
    ASSERT_NE(http.Register("HTTP", 0, 1, 0), 0u);

    TcpClient client;
    ASSERT_TRUE(client.Connect(m_tcpPort));
    std::string sent = "http/1.1 200 OK\r\n";  // text signatures ignore letter case
    ASSERT_TRUE(client.Write(sent));
    const DWORD socket = WaitClaim(http);
    ASSERT_NE(socket, 0u);
    for (int i = 0; i < 200; ++i) {
        // The number of dots runs from 0 to 36 over and over, which varies the length of the
        // writes.
        const std::string chunk = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '.') + "\n";
        ASSERT_TRUE(client.Write(chunk));
        sent += chunk;
    }
    // Ending the client's sending side is what leads to the closing record that the wait below
    // looks for.
    client.ShutdownWrite();
    ASSERT_TRUE(http.WaitUntil([&] { return http.Closed(socket); }));
    EXPECT_EQ(http.Stream(socket), sent);

    // One notification per record: the record's kind first, its socket
    // second, the notify record's own message. A notice follows its record
    // onto the queue, so the last one may still be on its way.
    ASSERT_TRUE(http.WaitUntil([&] { return http.Notices().size() >= http.Records().size(); }));
    const auto records = http.Records();
    const auto notices = http.Notices();
    ASSERT_EQ(notices.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(notices[i].message, kRawMessage);
        EXPECT_EQ(notices[i].kind, records[i].kind);
        EXPECT_EQ(static_cast<DWORD>(notices[i].socket), socket);
    }
    EXPECT_EQ(records.back().kind, WNET_TCP_CLOSED);
    // The first record is claimed on the manager's TCP thread; the claimed
    // socket then reports to the raw application's own thread.
    EXPECT_NE(notices.back().thread, notices.front().thread);
    EXPECT_NE(notices.back().thread, platform::CurrentThreadId());
}

TEST_F(RawApplicationTest, RecordsRightBehindTheClaimingOneKeepTheirOrder) {
    // The manager's thread hands the socket to the application's thread
    // while more records wait: only one of the two may take them. The
    // consumer holds the claiming thread in its notification until they
    // have arrived.
    RawConsumer http(m_server->sm, m_host);
    ASSERT_NE(http.Register("HTTP", 0, 1, 0), 0u);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const size_t before = http.Notices().size();
        // Armed before the client connects, so that the notification for the claiming record is
        // the one held.
        http.HoldNext();
        TcpClient client;
        ASSERT_TRUE(client.Connect(m_tcpPort));
        std::string sent = "HTTP/1.1 burst\n";
        ASSERT_TRUE(client.Write(sent));
        // Uses the plain WaitFor, which does not pull, so the claiming record stays in the
        // application's list while the thread is held.
        ASSERT_TRUE(WaitFor([&] { return http.Notices().size() > before; }));
        for (int i = 0; i < 300; ++i) {
            const std::string chunk = std::to_string(i) + ",";
            ASSERT_TRUE(client.Write(chunk));
            sent += chunk;
        }
        client.ShutdownWrite();
        // Lets the claiming thread go on once all 300 chunks and the end of the stream have been
        // written.
        http.Open();
        const DWORD socket = static_cast<DWORD>(http.Notices()[before].socket);
        // Pulling resumes here. The stream is complete once the closing record is there, and a
        // record taken by the wrong thread would show as a changed order.
        ASSERT_TRUE(http.WaitUntil([&] { return http.Closed(socket); }, 10000));
        ASSERT_EQ(http.Stream(socket), sent);
    }
}

TEST_F(RawApplicationTest, ConsumerMayTakeRecordsFromWithinItsNotification) {
    // While the application's own thread is inside such a notification, the
    // manager's thread must still be able to hand it a new connection.
    RawConsumer http(m_server->sm, m_host);
    // Makes OnNotify call Pull() itself, so the application's list is read from inside its own
    // notification.
    http.pullInNotification = true;
    ASSERT_NE(http.Register("HTTP", 0, 1, 0), 0u);
    TcpClient first;
    ASSERT_TRUE(first.Connect(m_tcpPort));
    ASSERT_TRUE(first.Write("HTTP/1.1 one\n"));
    const DWORD socket = WaitClaim(http);
    ASSERT_NE(socket, 0u);

    const size_t before = http.Notices().size();
    // The first connection is already claimed, so its next record is announced on the
    // application's own thread, and that is the thread now held.
    http.HoldNext();
    ASSERT_TRUE(first.Write("more"));
    ASSERT_TRUE(WaitFor([&] { return http.Notices().size() > before; }));  // held in its notification
    TcpClient second;
    ASSERT_TRUE(second.Connect(m_tcpPort));
    ASSERT_TRUE(second.Write("HTTP/1.1 two\n"));
    DWORD other = 0;
    // The notice for the second connection must arrive while the first thread is still waiting.
    // The hold was used up by then, so this one passes.
    EXPECT_TRUE(WaitFor([&] {
        for (const Notice& n : http.Notices())
            if (static_cast<DWORD>(n.socket) != socket) other = static_cast<DWORD>(n.socket);
        return other != 0;
    }));
    // The held notification now continues into its own Pull(), which may fetch the records of both
    // connections.
    http.Open();
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(http.WaitUntil([&] { return http.Stream(socket) == "HTTP/1.1 one\nmore"; }));
    EXPECT_TRUE(http.WaitUntil([&] { return http.Stream(other) == "HTTP/1.1 two\n"; }));
}

TEST_F(RawApplicationTest, EachRawApplicationTakingTcpHasItsOwnThread) {
    RawConsumer a(m_server->sm, m_host), b(m_server->sm, m_host);
    ASSERT_NE(a.Register("AAAA", 1, 1, 0), 0u);
    ASSERT_NE(b.Register("BBBB", 1, 1, 0), 0u);
    TcpClient ca, cb;
    ASSERT_TRUE(ca.Connect(m_tcpPort));
    ASSERT_TRUE(cb.Connect(m_tcpPort));
    ASSERT_TRUE(ca.Write("AAAA first"));
    ASSERT_TRUE(cb.Write("BBBB first"));
    const DWORD sa = WaitClaim(a);
    const DWORD sb = WaitClaim(b);
    ASSERT_NE(sa, 0u);
    ASSERT_NE(sb, 0u);
    // Sent only after both claims, so these records come through the applications' own threads and
    // not through the manager's.
    ASSERT_TRUE(ca.Write(" then more"));
    ASSERT_TRUE(cb.Write(" then more"));
    ASSERT_TRUE(a.WaitUntil([&] { return a.Stream(sa) == "AAAA first then more"; }));
    ASSERT_TRUE(b.WaitUntil([&] { return b.Stream(sb) == "BBBB first then more"; }));
    // The second records' notices come from the applications' own threads.
    ASSERT_TRUE(a.WaitUntil([&] { return a.Notices().size() >= a.Records().size(); }));
    ASSERT_TRUE(b.WaitUntil([&] { return b.Notices().size() >= b.Records().size(); }));
    // The first notices could share the manager's thread, so the last ones are compared.
    EXPECT_NE(a.Notices().back().thread, b.Notices().back().thread);
}

TEST_F(RawApplicationTest, FirstBytesDecideWhichApplicationClaimsAConnection) {
    // Tried in ascending id order; the first match wins.
    RawConsumer text(m_server->sm, m_host), exact(m_server->sm, m_host), longer(m_server->sm, m_host),
        udpOnly(m_server->sm, m_host);
    ASSERT_NE(text.Register("HTTP", 0, 1, 0), 0u);
    ASSERT_NE(exact.Register("Ab1", 1, 1, 0), 0u);
    // Registered after the text signature and so given a higher id; this order makes the shorter
    // signature win for "HTTP/1.1 x".
    ASSERT_NE(longer.Register("HTTP/1.1", 1, 1, 0), 0u);
    ASSERT_NE(udpOnly.Register("PING", 0, 0, 1), 0u);
    // Sessions keep working on the same listener.
    ASSERT_EQ(m_server->sm->RegisterApplication(7, &m_server->notify, SESSION_SECURITY_NONE), S_OK);

    struct Case {
        const char* name;
        std::string first;
        RawConsumer* claimedBy;  // null: the connection is closed
        bool endWrite;           // a first read too short to decide: end it
    };
    // A match needs at least one byte beyond the signature, so "HTTP" alone stays undecided and
    // the client has to end its sending for the server to close. Exact signatures compare letter
    // case, so "AB1 data" does not match "Ab1".
    const std::vector<Case> cases = {
        {"text signature", "HTTP/1.0 x", &text, false},
        {"other letter case", "hTtP/1.0 x", &text, false},
        {"lower id wins over a longer match", "HTTP/1.1 x", &text, false},
        {"exact bytes", "Ab1 data", &exact, false},
        {"exact bytes in another case", "AB1 data", nullptr, false},
        {"signature only, nothing after it", "HTTP", nullptr, true},
        {"application that takes only UDP", "PING me", nullptr, false},
        {"nothing matches", "SSH-2.0-x", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpClient client;
        ASSERT_TRUE(client.Connect(m_tcpPort));
        ASSERT_TRUE(client.Write(c.first));
        if (c.claimedBy) {
            RawConsumer& owner = *c.claimedBy;
            // A consumer owns several cases in turn, so the new claim is found as the first record
            // past the old count.
            const size_t before = owner.Records().size();
            ASSERT_TRUE(owner.WaitUntil([&] { return owner.Records().size() > before; }));
            const Record got = owner.Records()[before];
            EXPECT_EQ(got.data, c.first);
            // Each claimed connection is ended and its closing record awaited, so nothing of it
            // spills into the next case.
            client.ShutdownWrite();
            ASSERT_TRUE(owner.WaitUntil([&] { return owner.Closed(got.socket); }));
        } else {
            if (c.endWrite) client.ShutdownWrite();
            EXPECT_TRUE(client.WaitClosedByServer());
        }
    }
    // Every claim went where the table says, and nowhere else.
    for (RawConsumer* c : {&text, &exact, &longer, &udpOnly}) c->Pull();
    auto dataRecords = [](RawConsumer& c) {
        size_t n = 0;
        for (const Record& r : c.Records()) n += r.kind == WNET_TCP_DATA;
        return n;
    };
    // Three rows name the text signature and one the exact signature. The longer signature and the
    // UDP application must have received no data.
    EXPECT_EQ(dataRecords(text), 3u);
    EXPECT_EQ(dataRecords(exact), 1u);
    EXPECT_EQ(dataRecords(longer), 0u);
    EXPECT_EQ(dataRecords(udpOnly), 0u);

    const WORD id = m_server->Connect("TCP:127.0.0.1:" + std::to_string(m_tcpPort));
    EXPECT_TRUE(m_server->WaitEvent(id, SESSION_EVENT_CREATED));
}

TEST_F(RawApplicationTest, DatagramsGoToTheFirstMatchingApplicationThatTakesUdp) {
    RawConsumer ping(m_server->sm, m_host), stun(m_server->sm, m_host), tcpOnly(m_server->sm, m_host);
    ASSERT_NE(ping.Register("PING", 0, 0, 1), 0u);
    ASSERT_NE(stun.Register("STUN", 1, 0, 1), 0u);
    ASSERT_NE(tcpOnly.Register("TCPX", 0, 1, 0), 0u);

    UdpPeer peer;
    // Processed in order: when a later datagram has arrived, every earlier
    // one was dispatched.
    for (const char* d : {"ping 1", "stun no", "TCPX no", "PING", "STUN yes", "xyz", "PiNg 2"})
        peer.SendTo(m_udpPort, d);
    // The last datagram sent is the second match, so once it is here the five between have been
    // decided and a single Pull() of the others is enough. "PING" is not among the records, as
    // nothing follows its signature.
    ASSERT_TRUE(ping.WaitUntil([&] { return ping.Records().size() == 2; }));
    stun.Pull();
    tcpOnly.Pull();

    const auto got = ping.Records();
    EXPECT_EQ(got[0].data, "ping 1");
    EXPECT_EQ(got[1].data, "PiNg 2");
    for (const Record& r : got) {
        EXPECT_EQ(r.kind, WNET_UDP_DATA);
        EXPECT_EQ(r.remotePort, peer.Port());
    }
    // "stun no" fails the exact comparison, which leaves one datagram for this application.
    ASSERT_EQ(stun.Records().size(), 1u);
    EXPECT_EQ(stun.Records()[0].data, "STUN yes");
    EXPECT_EQ(stun.Records()[0].socket, got[0].socket);  // the listener's own socket
    EXPECT_TRUE(tcpOnly.Records().empty());

    // The listener keeps serving sessions: its records still reach the manager.
    peer.SendTo(m_udpPort, loopback::PingRequest(0x01020304, 0x0A0B0C0D));
    const std::string reply = peer.ReceiveType(kPacketPingReply);
    ASSERT_EQ(reply.size(), kPingPacketSize);
    // From byte 5 on, the reply repeats the address and tick of the request; just the type differs
    // in the head.
    EXPECT_EQ(reply.substr(5), loopback::PingRequest(0x01020304, 0x0A0B0C0D).substr(5));
}

TEST_F(RawApplicationTest, UnregisteredOrStoppedApplicationsClaimNothing) {
    RawConsumer http(m_server->sm, m_host);
    ASSERT_NE(http.Register("HTTP", 0, 1, 1), 0u);
    {
        TcpClient client;
        ASSERT_TRUE(client.Connect(m_tcpPort));
        ASSERT_TRUE(client.Write("HTTP/1.0 one"));
        ASSERT_NE(WaitClaim(http), 0u);
    }
    const DWORD id = http.id;
    ASSERT_EQ(m_server->sm->UnregisterRawApplication(id), S_OK);
    http.id = 0;
    // An id that is no longer registered yields null rather than an error.
    EXPECT_EQ(m_server->sm->GetRawMessage(id), nullptr);
    TcpClient again;
    ASSERT_TRUE(again.Connect(m_tcpPort));
    ASSERT_TRUE(again.Write("HTTP/1.0 two"));
    // With no signature left to match, the manager closes the connection itself.
    EXPECT_TRUE(again.WaitClosedByServer());

    RawConsumer later(m_server->sm, m_host);
    ASSERT_NE(later.Register("HTTP", 0, 1, 0), 0u);
    ASSERT_EQ(m_server->sm->Stop(), S_OK);
    ASSERT_EQ(m_server->sm->Start(0), S_OK);
    later.id = 0;
    // The restart needs a new listener, which gets its own port, so the port from SetUp cannot be
    // used here.
    ASSERT_NE(m_server->sm->AddTcpListen(inet_addr("127.0.0.1"), 0, 1), 0u);
    const auto ports = loopback::ListenPorts(m_server->sm, "TCP");
    ASSERT_FALSE(ports.empty());
    TcpClient third;
    ASSERT_TRUE(third.Connect(ports.front()));
    ASSERT_TRUE(third.Write("HTTP/1.0 three"));
    EXPECT_TRUE(third.WaitClosedByServer());
}

// ---- the message list of one raw application, against a scripted host ----

// A TCP socket whose records the test queues; records are counted as the
// working thread takes them and as they are handed back.
class QueuedRecords : public PingNetwork {
public:
    static constexpr DWORD kSocket = 9;

    ~QueuedRecords() {
        // Frees the records the thread never took; the taken ones were deleted when they were
        // handed back.
        for (GRAIN_MSG* m : m_inbox) delete m;
    }
    // Only queues; the test sends the notification itself. The records carry no data, so deleting
    // the record alone is enough.
    void Fill(int n) {
        std::lock_guard<std::mutex> lk(m_mu);
        for (int i = 0; i < n; ++i) {
            auto* m = new GRAIN_MSG{};
            m->kind = WNET_TCP_DATA;
            m->socket = kSocket;
            m_inbox.push_back(m);
        }
    }
    // Ignores the socket, because all queued records belong to kSocket.
    GRAIN_MSG* GetTcpMessage(DWORD) override {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_inbox.empty()) return nullptr;
        GRAIN_MSG* m = m_inbox.front();
        m_inbox.pop_front();
        ++m_taken;
        return m;
    }
    HRESULT ReleaseTcpMessage(DWORD, GRAIN_MSG* m) override { return GiveBack(m); }
    HRESULT ReleaseUdpMessage(DWORD, GRAIN_MSG* m) override { return GiveBack(m); }
    size_t Taken() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_taken;
    }
    size_t HandedBack() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_handedBack;
    }

private:
    // Shared by the TCP and UDP release calls, so a single count covers both kinds of record.
    HRESULT GiveBack(GRAIN_MSG* m) {
        delete m;
        std::lock_guard<std::mutex> lk(m_mu);
        ++m_handedBack;
        return S_OK;
    }

    std::mutex m_mu;
    std::deque<GRAIN_MSG*> m_inbox;
    size_t m_taken = 0;
    size_t m_handedBack = 0;
};

class RawMessageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvlink::SetTraceSink([this](int, const char*, const std::string& text) {
            // Other trace texts are dropped, so the tests can count the pause and resume messages
            // exactly.
            if (text.find("Raw application") == std::string::npos) return;
            std::lock_guard<std::mutex> lk(m_logMu);
            m_log.push_back(text);
        });
    }
    // The sink refers to this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { kvlink::SetTraceSink(nullptr); }

    // The signature stays empty because these tests feed the application directly and no matching
    // takes place.
    std::unique_ptr<RawApplication> Make(DWORD tcp, DWORD udp) {
        RAW_APPLICATION_INFO info{};
        info.tcp = tcp;
        info.udp = udp;
        // Static, so that the lambda can use it without a capture and still convert to a plain
        // function pointer.
        static std::atomic<int> notified{0};
        const GRAIN_NOTIFY n = MakeCallbackNotify(
            [](const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) -> HRESULT {
                ++notified;
                return S_OK;
            },
            kRawMessage, 0);
        auto app = std::make_unique<RawApplication>(info, n, &m_net);
        // Set before Start, so the id is in place when the working thread begins; the log texts
        // contain it.
        app->SetId(65536);
        EXPECT_TRUE(app->Start());
        return app;
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lk(m_logMu);
        return m_log;
    }
    // Takes and returns n records, acting as the consumer. An empty list fails the test at that
    // point.
    void Take(RawApplication& app, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            GRAIN_MSG* m = app.TakeMessage();
            ASSERT_NE(m, nullptr);
            m_net.ReleaseTcpMessage(m->socket, m);
        }
    }

    QueuedRecords m_net;
    std::mutex m_logMu;
    std::vector<std::string> m_log;
};

TEST_F(RawMessageListTest, FullListPausesTcpReadingUntilFewerThan2500Remain) {
    auto app = Make(1, 0);
    m_net.Fill(6000);
    // One notification is enough for all 6000 records, because the thread keeps taking until the
    // list is full.
    ASSERT_TRUE(GrainNotify(app->TcpNotify(), 0, QueuedRecords::kSocket));
    // The 5001st record is still taken (TCP data is never dropped); then
    // the thread stops taking more.
    ASSERT_TRUE(WaitFor([&] { return app->QueuedCount() == 5001; }));
    EXPECT_EQ(m_net.Taken(), 5001u);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "Raw application 65536's event list is full,so pause working thread.\n");

    Take(*app, 2501);  // 2500 left: still paused
    EXPECT_EQ(Log().size(), 1u);
    // Takes the count from 2500 to 2499, the first value below the limit, and so wakes the thread.
    Take(*app, 1);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1], "Raw application 65536's event list is low,so resume working thread.\n");
    ASSERT_TRUE(WaitFor([&] { return m_net.Taken() == 6000; }));
    // 2499 records were left at the resume and the remaining 6000 - 5001 = 999 join them, which
    // makes 3498, below the limit for another pause.
    ASSERT_TRUE(WaitFor([&] { return app->QueuedCount() == 2499 + 999; }));
}

TEST_F(RawMessageListTest, RemovingAPausedApplicationHandsEveryRecordBack) {
    auto app = Make(1, 0);
    m_net.Fill(5100);
    ASSERT_TRUE(GrainNotify(app->TcpNotify(), 0, QueuedRecords::kSocket));
    ASSERT_TRUE(WaitFor([&] { return app->QueuedCount() == 5001; }));
    app.reset();  // must not wait for the paused thread forever
    // The thread may take some of the last 99 records while it is being stopped, so the count has
    // a lower bound only.
    EXPECT_GE(m_net.Taken(), 5001u);
    // Whatever the thread took has to be returned, whether it was still in the list or just being
    // added.
    EXPECT_EQ(m_net.HandedBack(), m_net.Taken());
}

TEST_F(RawMessageListTest, DatagramsBeyond5000AreLeftToTheCaller) {
    auto app = Make(0, 1);
    GRAIN_MSG* first = nullptr;
    for (int i = 0; i < 5001; ++i) {
        auto* d = new GRAIN_MSG{};
        d->kind = WNET_UDP_DATA;
        if (!first) first = d;
        // Starts as 1, meaning the caller releases the record; the application sets it to 0 when
        // it keeps the datagram.
        int release = 1;
        app->OnUdpRecvComplete(1, d, &release);
        if (i < 5000) {
            ASSERT_EQ(release, 0) << i;
        } else {
            EXPECT_EQ(release, 1);  // not kept: the caller hands it back
            m_net.ReleaseUdpMessage(1, d);
        }
    }
    // Datagrams stop at 5000, one less than TCP records, since a refused datagram can be left with
    // the caller.
    EXPECT_EQ(app->QueuedCount(), 5000u);
    GRAIN_MSG* oldest = app->TakeMessage();
    EXPECT_EQ(oldest, first);
    m_net.ReleaseUdpMessage(1, oldest);
    app.reset();  // the rest go back to the host
    // One refused, one taken as the oldest and 4999 returned by the destructor add up to 5001.
    EXPECT_EQ(m_net.HandedBack(), 5001u);
    // A full list of datagrams does not pause the working thread, so neither message is written.
    EXPECT_TRUE(Log().empty());
}

}  // namespace
