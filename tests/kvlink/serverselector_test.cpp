// Server selection: the address-list grammar, the order of the candidates,
// the probes (address ping plus three ping requests from a port of 3000 to
// 3049), the decision rule, the one-hour ping cache and a selection whose
// selector thread is not running. The clock is the test's; real time is only
// waited for the selector thread to take what the test hands it.
#include "serverselector.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "heapmsgbuffer.h"
#include "kvtrace.h"
#include "pingnetwork.h"
#include "sessionclient.h"
#include "sessionpacket.h"

namespace {

// Drives a real selector over a network double that records what goes out and lets the test supply
// each answer. SetUp wires the network, message writer, clock and name resolver into the selector.
// A probing test then starts the selector thread, runs the blocking selection on a helper thread,
// waits until the probes are recorded, and answers them or moves m_now on. Results return through
// a future and are compared as address-list text, so that one string checks both content and
// order. The ping cache outlives a selection, which lets one selection prepare the values that
// later ones are ordered by.
DWORD Ip(const char* text) { return inet_addr(text); }

std::string Text(const std::vector<ServerEndpoint>& list) {
    std::string out;
    for (const ServerEndpoint& s : list) {
        in_addr a;
        a.s_addr = s.address;
        const char* word = s.addrType == ADDR_TYPE_TCP   ? "TCP"
                           : s.addrType == ADDR_TYPE_UDP ? "UDP"
                           : s.addrType == ADDR_TYPE_KCP ? "KCP"
                                                         : "HTTP";
        // inet_ntoa returns a static buffer, so its text is copied into the result before the next
        // pass overwrites it.
        out += std::string(word) + ":" + inet_ntoa(a) + ":" + std::to_string(s.port) + ";";
    }
    return out;
}

// m_names is a plain map read by the resolver during a selection, so a test fills it before the
// selection begins. The clock is atomic because the test moves it while other threads read it.
class ServerSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_writer.Init(&m_net, &m_alloc);
        m_selector.SetClock([this] { return m_now.load(); });
        m_selector.DomainCache().SetResolver([this](const char* name, DWORD* address) {
            // A name the test did not register fails to resolve; this is how "nowhere.example" in
            // the grammar test gets dropped.
            auto it = m_names.find(name);
            if (it == m_names.end()) return false;
            *address = it->second;
            return true;
        });
        // Init does not start the selector thread. Tests that probe call Start themselves, after
        // any busy ports are set up.
        ASSERT_TRUE(m_selector.Init(&m_net, &m_writer));
    }
    // Stop also runs after a test that has already stopped the selector or never started it, so it
    // has to bear both. The sink is cleared here as well because a failing ASSERT leaves the test
    // body before its own reset.
    void TearDown() override {
        m_selector.Stop();
        kvlink::SetTraceSink(nullptr);
    }

    // SelectServers blocks until it decides, so it needs a thread of its own while the test plays
    // the network. The text is captured by value because the caller's string may be gone by then.
    // A future from std::async waits in its destructor, so a test that leaves early still waits
    // for the selection to end. Mask 15 admits all four address types.
    std::future<std::vector<ServerEndpoint>> SelectAsync(const std::string& text, bool waitForAll) {
        return std::async(std::launch::async, [this, text, waitForAll] {
            std::vector<ServerEndpoint> out;
            m_selector.SelectServers(text.c_str(), &out, 15, waitForAll);
            return out;
        });
    }
    // Counts every ping since the fixture was built, not since the call: after a Prime of one
    // address, a new probe is awaited with 2.
    bool WaitPings(size_t n) {
        return WaitFor([&] { return m_net.Pings().size() >= n; });
    }
    // The limit is real time and only gives the other threads room to act; the test clock stands
    // still meanwhile.
    static bool Ready(std::future<std::vector<ServerEndpoint>>& f, int ms = 3000) {
        return f.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
    }
    // Once the selector thread has taken the answer for `address` and run a
    // full check after it: whether that check left the selection waiting.
    bool StillWaitingAfterAnswer(const char* address) {
        const DWORD ip = Ip(address);
        // A cache entry for the address shows that the answer was processed. An address cached
        // earlier would match at once, so this helper suits only the first answer of a server.
        const bool taken = WaitFor([&] {
            for (const ServerItem& i : m_selector.PingCacheSnapshot())
                if (i.server.address == ip) return true;
            return false;
        });
        // Running out of time gives false, the same as a selection that has decided, so callers
        // expecting true catch both.
        if (!taken) return false;
        // The count is read only after the answer is seen. Asking for the state straight away
        // could catch the moment between storing the answer and judging it.
        const unsigned checks = m_selector.PeriodicChecks();
        if (!WaitFor([&] { return m_selector.PeriodicChecks() > checks; })) return false;
        return m_selector.AwaitingDecision();
    }
    // Gives each address its ping value through one selection that waits for all.
    void Prime(const std::map<std::string, DWORD>& values) {
        std::string text;
        for (const auto& kv : values) text += "UDP:" + kv.first + ":1;";
        const DWORD savedMode = m_net.mode;
        // Without this mode "named.example", which sorts after the numeric addresses in the map,
        // would not be looked up. Its ping would never go out and the wait for all pings would
        // fail.
        m_net.mode = WNET_MODE_DIRECT;  // resolve every name of the list
        auto f = SelectAsync(text, true);
        // The total includes earlier pings, so Prime has to be the first probing selection of a
        // test.
        ASSERT_TRUE(WaitPings(values.size()));
        for (const auto& kv : values) {
            const auto named = m_names.find(kv.first);
            // Pings are answered by address, so a registered name is translated first.
            m_net.AnswerPing(named != m_names.end() ? named->second : Ip(kv.first.c_str()), kv.second);
        }
        ASSERT_TRUE(Ready(f));
        ASSERT_EQ(f.get().size(), values.size());
        m_net.mode = savedMode;
    }

    PingNetwork m_net;
    HeapMsgBufferAllocator m_alloc;
    CMsgWriter m_writer;
    std::atomic<DWORD> m_now{1000000};
    std::map<std::string, DWORD> m_names;
    // Declared last and therefore destroyed first, while the network, writer, clock and name map
    // it was given still exist.
    CServerSelector m_selector;
};

// Parsing needs only Init, so no thread runs here. An entry lacking a port, with port 0, with an
// unknown type or with a type outside the mask is skipped without spoiling its neighbours. Port
// 70000 becomes 70000 - 65536 = 4464.
TEST_F(ServerSelectorTest, ParsesTheAddressListGrammar) {
    m_names = {{"front.example", Ip("10.9.9.9")}, {"room.example", Ip("10.8.8.8")}};
    struct Case {
        const char* text;
        DWORD mask;
        DWORD mode;
        const char* expected;
    } cases[] = {
        {"TCP:10.0.0.5:1089;UDP:10.0.0.5:1089;", 15, 0, "TCP:10.0.0.5:1089;UDP:10.0.0.5:1089;"},
        {"tcp:10.0.0.5:1089", 15, 0, "TCP:10.0.0.5:1089;"},
        {"TCP:10.0.0.5", 15, 0, ""},
        {"TCP:1.2.3.4:80;TCP:1.2.3.4:80", 15, 0, "TCP:1.2.3.4:80;"},
        {"KCP:1.2.3.4:9000", 3, 0, ""},
        {";;FTP:1.2.3.4:21;TCP:1.2.3.4:0;HTTP:1.2.3.4:8080;;", 15, 0, "HTTP:1.2.3.4:8080;"},
        {"TCP:1.2.3.4:70000", 15, 0, "TCP:1.2.3.4:4464;"},  // cut to 16 bits
        {"TCP:nowhere.example:1;TCP:1.2.3.4:2", 15, 0, "TCP:1.2.3.4:2;"},
        // A name is looked up only while nothing was accepted, unless the
        // network service runs in mode 0x4000.
        {"TCP:front.example:1;TCP:room.example:2;TCP:1.2.3.4:3", 15, 0, "TCP:10.9.9.9:1;TCP:1.2.3.4:3;"},
        {"TCP:front.example:1;TCP:room.example:2", 15, WNET_MODE_DIRECT, "TCP:10.9.9.9:1;TCP:10.8.8.8:2;"},
        {"TCP::80;KCP:1.2.3.4:1:2", 15, 0, ""},  // the host would be "1.2.3.4:1"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_net.mode = c.mode;
        std::vector<ServerItem> items;
        const bool any = m_selector.ParseServerList(c.text, &items, c.mask);
        std::vector<ServerEndpoint> endpoints;
        for (const ServerItem& i : items) {
            endpoints.push_back(i.server);
            // Parsing sets no ping value and presumes the server reachable.
            EXPECT_EQ(i.pingValue, CServerSelector::kNoPingValue);
            EXPECT_EQ(i.reachable, 1u);
        }
        EXPECT_EQ(Text(endpoints), c.expected);
        // The return value has to agree with the list: true exactly when at least one entry was
        // accepted.
        EXPECT_EQ(any, !endpoints.empty());
    }
    std::vector<ServerItem> items;
    EXPECT_FALSE(m_selector.ParseServerList(nullptr, &items, 15));
}

TEST_F(ServerSelectorTest, RepeatedEntryCombinesTheNameFlag) {
    m_names = {{"front.example", Ip("10.9.9.9")}};
    // The numeric entry is accepted first, so outside this mode the name after it would not be
    // looked up and there would be no duplicate to merge.
    m_net.mode = WNET_MODE_DIRECT;
    std::vector<ServerItem> items;
    ASSERT_TRUE(m_selector.ParseServerList("TCP:10.9.9.9:5;TCP:front.example:5;TCP:10.1.1.1:5", &items, 15));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].fromName, 1u);
    EXPECT_EQ(items[1].fromName, 0u);
}

TEST_F(ServerSelectorTest, CachedServersAreOrderedWithoutProbing) {
    ASSERT_TRUE(m_selector.Start());
    m_names = {{"named.example", Ip("10.0.0.9")}};
    // Primed over UDP on port 1 but used below with other types and ports: the cached value
    // belongs to the address. The direct calls below depend on these values, since nobody answers
    // a probe there.
    Prime({{"10.0.0.1", 30}, {"10.0.0.2", 10}, {"10.0.0.4", 40}, {"10.0.0.5", 50}, {"named.example", 90}});
    const size_t pings = m_net.Pings().size();
    const size_t datagrams = m_net.SentDatagrams().size();

    // Each case isolates one rule. With equal pings the type decides (UDP, KCP, TCP, HTTP); with
    // equal types the ping does. A server given by name counts with half its ping, so 90 ranks as
    // 45, between 40 and 50.
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"type order", "HTTP:10.0.0.1:1;TCP:10.0.0.1:1;KCP:10.0.0.1:1;UDP:10.0.0.1:2",
         "UDP:10.0.0.1:2;KCP:10.0.0.1:1;TCP:10.0.0.1:1;HTTP:10.0.0.1:1;"},
        {"ping value", "TCP:10.0.0.1:1;TCP:10.0.0.2:1", "TCP:10.0.0.2:1;TCP:10.0.0.1:1;"},
        // 2 x 40 < 90 < 2 x 50
        {"name bonus", "UDP:named.example:1;UDP:10.0.0.5:1;UDP:10.0.0.4:1",
         "UDP:10.0.0.4:1;UDP:10.0.0.9:1;UDP:10.0.0.5:1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ServerEndpoint> out;
        ASSERT_TRUE(m_selector.SelectServers(c.text, &out, 15, false));
        EXPECT_EQ(Text(out), c.expected);
    }

    // A preferred TCP server comes before a faster UDP server...
    m_selector.SetPreferAddr(Ip("10.0.0.1"));
    std::vector<ServerEndpoint> out;
    m_selector.SelectServers("UDP:10.0.0.2:1;TCP:10.0.0.1:1", &out, 15, false);
    EXPECT_EQ(Text(out), "TCP:10.0.0.1:1;UDP:10.0.0.2:1;");
    // Address 0 clears the preference, so the next order comes from reachability alone.
    m_selector.SetPreferAddr(0);
    // ...and a server that did not answer a connect comes after one that did.
    m_selector.UpdateAbleConnected(ServerEndpoint{Ip("10.0.0.2"), 1, ADDR_TYPE_UDP}, 0);
    // The vector still holds the previous result; the exact text expected afterwards shows that a
    // selection replaces it.
    m_selector.SelectServers("UDP:10.0.0.2:1;TCP:10.0.0.1:1", &out, 15, false);
    EXPECT_EQ(Text(out), "TCP:10.0.0.1:1;UDP:10.0.0.2:1;");
    m_selector.UpdateAbleConnected(ServerEndpoint{Ip("10.0.0.2"), 1, ADDR_TYPE_UDP}, 1);
    m_selector.SelectServers("UDP:10.0.0.2:1;TCP:10.0.0.1:1", &out, 15, false);
    EXPECT_EQ(Text(out), "UDP:10.0.0.2:1;TCP:10.0.0.1:1;");

    // The counts were taken after priming, so equality proves that none of the selections above
    // sent a probe.
    EXPECT_EQ(m_net.Pings().size(), pings);
    EXPECT_EQ(m_net.SentDatagrams().size(), datagrams);

    // Not in the cache: nothing changes.
    const size_t cached = m_selector.PingCacheSnapshot().size();
    m_selector.UpdateAbleConnected(ServerEndpoint{Ip("10.7.7.7"), 1, ADDR_TYPE_TCP}, 0);
    EXPECT_EQ(m_selector.PingCacheSnapshot().size(), cached);
}

TEST_F(ServerSelectorTest, ProbesWithThreePingRequestsFromTheFirstFreePort) {
    // The search starts at 3000 and takes the first port that opens, here 3002.
    m_net.busyPorts = {3000, 3001};
    ASSERT_TRUE(m_selector.Start());
    const DWORD pingSocket = m_selector.PingSocket();
    ASSERT_NE(pingSocket, 0u);
    EXPECT_EQ(m_net.UdpPort(pingSocket), 3002);

    const DWORD server = Ip("10.0.0.7");
    auto f = SelectAsync("UDP:10.0.0.7:5000", false);
    ASSERT_TRUE(WaitPings(1));
    EXPECT_EQ(m_net.Pings()[0], server);
    // The requests follow the address ping on the selector's thread.
    ASSERT_TRUE(WaitFor([&] { return m_net.SentDatagrams().size() >= 3; }));
    const auto sent = m_net.SentDatagrams();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& d : sent) {
        EXPECT_EQ(d.socket, pingSocket);
        EXPECT_EQ(d.ip, server);
        EXPECT_EQ(d.port, 5000);
        // The offsets used here: the packet type at 4, the server address at 5 to 8 and the
        // sender's ticks at 9 to 12, which makes 13 bytes.
        ASSERT_EQ(d.bytes.size(), 13u);
        EXPECT_EQ(d.bytes[4], 0x72);
        EXPECT_EQ(ReadU32BE(d.bytes.data() + 5), server);
    }
    // The server echoes the request as a reply: the round trip is measured in
    // the ticks the request carries.
    std::vector<BYTE> reply = sent[0].bytes;
    reply[4] = 0x82;
    // Ticks set 7 ms into the past make the measured trip at least 7. They come from the
    // platform's counter, not from m_now, so the upper bound below is left loose.
    WriteU32BE(reply.data() + 9, platform::GetTickCount() - 7);
    m_net.Deliver(pingSocket, reply, server, 5000);
    ASSERT_TRUE(Ready(f));
    EXPECT_EQ(Text(f.get()), "UDP:10.0.0.7:5000;");
    const auto cache = m_selector.PingCacheSnapshot();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_GE(cache[0].pingValue, 7u);
    EXPECT_LT(cache[0].pingValue, CServerSelector::kProbeTimeoutMs);
    EXPECT_EQ(cache[0].pingTime, m_now.load());
    // One delivered datagram means one release. It is waited for because it may follow the
    // decision.
    EXPECT_TRUE(WaitFor([&] { return m_net.Released() == 1; }));
}

TEST_F(ServerSelectorTest, WithoutAPingSocketOnlyTheAddressIsPinged) {
    // Occupies the whole range, both ends included. Start still succeeds, and socket 0 stands for
    // having none.
    for (WORD p = CServerSelector::kFirstPingPort; p <= CServerSelector::kLastPingPort; ++p) m_net.busyPorts.insert(p);
    ASSERT_TRUE(m_selector.Start());
    EXPECT_EQ(m_selector.PingSocket(), 0u);
    auto f = SelectAsync("TCP:10.0.0.7:1089", false);
    ASSERT_TRUE(WaitPings(1));
    m_net.AnswerPing(Ip("10.0.0.7"), 12);
    ASSERT_TRUE(Ready(f));
    EXPECT_EQ(Text(f.get()), "TCP:10.0.0.7:1089;");
    EXPECT_TRUE(m_net.SentDatagrams().empty());
}

TEST_F(ServerSelectorTest, DecidesOnceNoOutstandingProbeCanBeatTheBestAnswer) {
    ASSERT_TRUE(m_selector.Start());
    auto f = SelectAsync("TCP:10.0.0.1:1;TCP:10.0.0.2:1", false);
    ASSERT_TRUE(WaitPings(2));
    m_net.AnswerPing(Ip("10.0.0.2"), 40);
    // The other probe has waited 0 ms: it could still answer faster.
    EXPECT_TRUE(StillWaitingAfterAnswer("10.0.0.2"));
    // The silent server has now waited 40 ms, so it can no longer answer in less than the 40 ms
    // already measured.
    m_now += 40;
    ASSERT_TRUE(Ready(f));
    EXPECT_EQ(Text(f.get()), "TCP:10.0.0.2:1;");  // no value: left out

    // The silent server gets the probe time-out as its value.
    m_now += CServerSelector::kProbeTimeoutMs;
    // The probe outlives the selection that sent it: its time-out is still recorded in the cache
    // after the result was returned.
    ASSERT_TRUE(WaitFor([&] { return m_selector.PingCacheSnapshot().size() == 2; }));
    EXPECT_EQ(m_selector.PingCacheSnapshot()[1].pingValue, CServerSelector::kProbeTimeoutMs);
}

TEST_F(ServerSelectorTest, WaitForAllWaitsForEveryServer) {
    ASSERT_TRUE(m_selector.Start());
    auto f = SelectAsync("TCP:10.0.0.1:1;TCP:10.0.0.2:1", true);
    ASSERT_TRUE(WaitPings(2));
    // After 1000 ms an answer of 5 would settle an ordinary selection, so the selection still
    // waiting below is due to the flag.
    m_now += 1000;
    m_net.AnswerPing(Ip("10.0.0.1"), 5);
    EXPECT_TRUE(StillWaitingAfterAnswer("10.0.0.1"));
    m_net.AnswerPing(Ip("10.0.0.2"), 3);
    ASSERT_TRUE(Ready(f));
    EXPECT_EQ(Text(f.get()), "TCP:10.0.0.2:1;TCP:10.0.0.1:1;");
}

TEST_F(ServerSelectorTest, SilentServerGetsTheProbeTimeoutAndStaysACandidate) {
    ASSERT_TRUE(m_selector.Start());
    auto f = SelectAsync("KCP:10.0.0.3:9000", false);
    ASSERT_TRUE(WaitPings(1));
    // With no answer at all there is no best value to decide on. The time-out supplies one, and
    // having a value keeps the server in the result.
    m_now += CServerSelector::kProbeTimeoutMs;
    ASSERT_TRUE(Ready(f));
    EXPECT_EQ(Text(f.get()), "KCP:10.0.0.3:9000;");
    EXPECT_EQ(m_selector.PingCacheSnapshot().at(0).pingValue, CServerSelector::kProbeTimeoutMs);
}

TEST_F(ServerSelectorTest, CacheEntriesExpireAfterOneHour) {
    ASSERT_TRUE(m_selector.Start());
    Prime({{"10.0.0.1", 30}});
    std::vector<std::string> records;
    kvlink::SetTraceSink([&](int, const char*, const std::string& text) {
        if (text.rfind("Ping cache value timeout", 0) == 0) records.push_back(text);
    });
    // One millisecond short of the limit the entry still counts; the next step reaches the limit
    // exactly, and there it expires.
    m_now += CServerSelector::kCacheLifeMs - 1;
    std::vector<ServerEndpoint> out;
    m_selector.SelectServers("UDP:10.0.0.1:1", &out, 15, false);  // still cached: no probe
    EXPECT_EQ(m_net.Pings().size(), 1u);
    EXPECT_TRUE(records.empty());

    m_now += 1;
    auto f = SelectAsync("UDP:10.0.0.1:1", false);
    ASSERT_TRUE(WaitPings(2));
    m_net.AnswerPing(Ip("10.0.0.1"), 25);
    ASSERT_TRUE(Ready(f));
    // The sink is removed before the records are examined, because the selection that writes to
    // them runs on another thread.
    kvlink::SetTraceSink(nullptr);
    ASSERT_EQ(records.size(), 1u);
    // The record names the old value 30, while the cache holds the new 25 afterwards.
    EXPECT_NE(records[0].find("IP 10.0.0.1,Port = 1,AddrType = 2,Value = 30"), std::string::npos);
    EXPECT_EQ(m_selector.PingCacheSnapshot().at(0).pingValue, 25u);
}

TEST_F(ServerSelectorTest, SelectionWithoutItsThreadDoesNotWait) {
    // Init done, thread never started: nothing can answer a probe, so the
    // selection decides at once instead of running into its wait limit.
    std::vector<std::string> records;
    kvlink::SetTraceSink([&](int, const char*, const std::string& text) { records.push_back(text); });
    std::vector<ServerEndpoint> out;
    ASSERT_TRUE(m_selector.SelectServers("TCP:10.0.0.1:1;UDP:10.0.0.2:2", &out, 15, true));
    kvlink::SetTraceSink(nullptr);
    // Neither server has a ping value, so the type order alone puts UDP before TCP.
    EXPECT_EQ(Text(out), "UDP:10.0.0.2:2;TCP:10.0.0.1:1;");
    const auto traced = [&](const char* prefix) {
        return std::any_of(records.begin(), records.end(),
                           [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(traced("Server selector thread is not running"));
    EXPECT_FALSE(traced("Server selection wait timeout"));

    // Stopped: no network service, nothing is ordered.
    m_selector.Stop();
    // Emptied by hand so that servers from the first selection cannot pass for new ones. The call
    // below returns true with no servers, so true alone does not promise a candidate.
    out.clear();
    EXPECT_TRUE(m_selector.SelectServers("TCP:10.0.0.1:1", &out, 15, true));
    EXPECT_TRUE(out.empty());
}

}  // namespace
