// Server list parsing, ordering by round trip and URL building: a scripted
// host network and clock for the timing, the host's own network on loopback.
#include "webservice/urlgenerator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "nexel32/host.h"
#include "nexel32/iwnetwork.h"
#include "platform/threadmsg.h"

namespace {

// Exercises CUrlGenerator in three steps: parsing a server list, sorting it by measured round
// trip, and building a URL from the chosen HTTP entry. Parsing is table-driven. Sorting and URL
// building run against ScriptedNetwork, which is factory, network and clock in one object, so
// simulated time moves only inside Wait() and no test sleeps for it. The last test uses the real
// host network on loopback instead. Addresses are compared in the network byte order that
// inet_addr returns.
uint32_t Ip(const char* dotted) { return static_cast<uint32_t>(inet_addr(dotted)); }

// An expected record. In the table below type 1 stands for TCP, 2 for UDP and 3 for HTTP.
struct Parsed {
    int32_t type;
    const char* ip;
    uint16_t port;
};

// A filter of 0 keeps all three protocols; another value keeps just the records of that type. With
// kTwo, filter 3 leaves the HTTP entry and filter 2 leaves nothing.
struct ParseCase {
    const char* name;
    const char* text;
    int filter;
    std::vector<Parsed> records;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, Records) {
    const ParseCase& c = GetParam();
    std::list<ServerAddrItem> list{ServerAddrItem{}};  // replaced, not appended to
    // The return value says whether at least one record was kept, not whether the whole text was
    // well formed: a list with one bad and one good entry still gives 1.
    EXPECT_EQ(c.records.empty() ? 0 : 1, CUrlGenerator::ParseServerAddr(c.text, c.filter, list));
    // Must be fatal: the loop below advances it once per expected record and would run past the
    // end of a shorter list.
    ASSERT_EQ(c.records.size(), list.size());
    auto it = list.begin();
    for (const Parsed& want : c.records) {
        EXPECT_EQ(want.type, it->nType);
        EXPECT_EQ(Ip(want.ip), it->dwIP);
        EXPECT_EQ(want.port, it->wPort);
        // The largest value marks an entry as not measured, which also makes it sort behind any
        // real time.
        EXPECT_EQ(0xFFFFFFFFu, it->dwPing);
        ++it;
    }
}

// The lower-case "http" is deliberate: protocol names match regardless of case.
const char* const kTwo = "http:10.0.0.1:8080;TCP:10.0.0.2:1089";

INSTANTIATE_TEST_SUITE_P(
    Lists, ParseTest,
    ::testing::Values(ParseCase{"FilterHttp", kTwo, 3, {{3, "10.0.0.1", 8080}}},
                      ParseCase{"FilterNone", kTwo, 0, {{3, "10.0.0.1", 8080}, {1, "10.0.0.2", 1089}}},
                      ParseCase{"FilterTcp", kTwo, 1, {{1, "10.0.0.2", 1089}}}, ParseCase{"FilterUdp", kTwo, 2, {}},
                      ParseCase{"TrailingSemicolon", "UDP:10.0.0.3:5000;", 0, {{2, "10.0.0.3", 5000}}},
                      ParseCase{
                          "EmptyEntry", "TCP:10.0.0.1:1;;TCP:10.0.0.2:2", 0, {{1, "10.0.0.1", 1}, {1, "10.0.0.2", 2}}},
                      ParseCase{"HostNameNotResolved", "HTTP:localhost:80", 0, {}},
                      ParseCase{"Broadcast", "HTTP:255.255.255.255:80", 0, {}},
                      ParseCase{"PortZero", "HTTP:10.0.0.1:0", 0, {}},
                      ParseCase{"NoSecondColon", "HTTP:10.0.0.1", 0, {}}, ParseCase{"NoColon", "HTTP", 0, {}},
                      // Only whole decimal ports 1..65535 are kept.
                      ParseCase{"PortWithLetters", "HTTP:10.0.0.1:80xyz", 0, {}},
                      ParseCase{"PortAbove16Bits", "HTTP:10.0.0.1:65616", 0, {}},
                      ParseCase{"PortNegative", "HTTP:10.0.0.1:-80", 0, {}},
                      ParseCase{"PortHighest", "HTTP:10.0.0.1:65535", 0, {{3, "10.0.0.1", 65535}}},
                      ParseCase{"UnknownProtocolDropped", "FTP:10.0.0.1:21;HTTP:10.0.0.2:80", 0, {{3, "10.0.0.2", 80}}},
                      ParseCase{"Empty", "", 0, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Null differs from empty text: both return 0, but the empty text clears the list while null keeps
// its two items.
TEST(UrlGenerator, NullTextLeavesTheListAlone) {
    std::list<ServerAddrItem> list(2);
    EXPECT_EQ(0, CUrlGenerator::ParseServerAddr(nullptr, 0, list));
    EXPECT_EQ(2u, list.size());
}

// A host network whose answers are scripted in milliseconds after the start
// of the measurement, and a clock that only moves when the code waits.
class ScriptedNetwork final : public IWNetwork, public IComponentFactory, public IUrlPingClock {
public:
    std::map<uint32_t, DWORD> answerAfter;  // absent: never answers
    // Addresses in the order they were started. Wait() considers just these, so an answer scripted
    // for an address that was not started never arrives.
    std::vector<uint32_t> started;
    std::vector<uint32_t> stopped;
    // Counts Release() calls, so a test can tell that the interface handed out by QueryInterface
    // was given back.
    int released = 0;
    // Starts away from 0 so that absolute times and durations cannot be mixed up: an answer after
    // 30 ms falls at 1030.
    DWORD now = 1000;
    // Set only when a wait runs out; it stays 0 if answers end the measurement first.
    DWORD waitedUntil = 0;

    // IComponentFactory
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // The cast below matters because the class has several bases: the caller reads the void
        // pointer as an IWNetwork, so it must hold the address of that base.
        if (!(iid == IID_IWNetwork)) return E_NOINTERFACE;
        *out = static_cast<IWNetwork*>(this);
        return S_OK;
    }
    // Fixed counts are enough because the tests own the object on the stack and Release() never
    // deletes it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override {
        ++released;
        return 1;
    }
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void**) override { return E_NOTIMPL; }

    // The clock
    DWORD Now() override { return now; }
    // Simulates one wait. It looks for the earliest outstanding answer that falls within ms; if
    // there is one, the clock jumps to it and the caller is notified, otherwise the clock jumps
    // over the whole wait and it times out.
    DWORD Wait(platform::Event& event, DWORD ms) override {
        // The next answer due within the wait, if any, arrives at its time.
        DWORD next = 0xFFFFFFFFu;
        for (uint32_t ip : started) {
            auto it = answerAfter.find(ip);
            // An address missing from answered is inserted as false by the lookup. Answers already
            // delivered are skipped, or the same one would wake the caller again and again.
            if (it != answerAfter.end() && !answered[ip] && start + it->second <= now + ms)
                next = std::min(next, start + it->second);
        }
        if (next == 0xFFFFFFFFu) {
            now += ms;
            waitedUntil = now;
            return WAIT_TIMEOUT;
        }
        // From here the clock stands at the answer's time. With answers scripted at 30 and 50, the
        // first wait ends at 1030 and a second one at 1050.
        now = next;
        // Marks all answers due at this instant, so a single notification can stand for several.
        // Code under test has to look at all its addresses after waking, not count one per wake.
        for (uint32_t ip : started) {
            auto it = answerAfter.find(ip);
            if (it != answerAfter.end() && start + it->second == now) answered[ip] = true;
        }
        GrainNotify(notify, 0, 0);
        // A zero timeout picks up the signal raised by the notification without spending real
        // time.
        return event.Wait(0);
    }

    // The measurement part of IWNetwork
    HRESULT StartPing(DWORD ip, const GRAIN_NOTIFY* n) override {
        // Must be tested before the push below. The first start sets the common origin from which
        // all scripted delays count.
        if (started.empty()) start = now;
        started.push_back(ip);
        // Only the latest notification is kept, which suffices as long as one measurement passes
        // the same target for all its addresses.
        notify = *n;
        return S_OK;
    }
    HRESULT GetPingResult(DWORD ip, DWORD*, DWORD*, DWORD* ms) override {
        *ms = answered[ip] ? answerAfter[ip] : 0xFFFFFFFFu;
        // Before its answer is delivered an address reports failure together with the unmeasured
        // value, so both ways of checking agree.
        return answered[ip] ? S_OK : E_FAIL;
    }
    HRESULT StopPing(DWORD ip, const GRAIN_NOTIFY*) override {
        stopped.push_back(ip);
        return S_OK;
    }

    // Everything else is unused here.
    HRESULT SetProxy(const WNET_PROXY_PARAM*) override { return E_NOTIMPL; }
    DWORD TcpListen(DWORD, WORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT CloseTcpListen(DWORD) override { return E_NOTIMPL; }
    DWORD TcpConnect(DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    HRESULT SetSockNotify(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT PauseRead(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetSockUserData(DWORD, DWORD) override { return E_NOTIMPL; }
    DWORD TcpSend(DWORD, const void*, DWORD) override { return WNET_SEND_ERROR; }
    GRAIN_MSG* GetTcpMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseTcpMessage(DWORD, GRAIN_MSG*) override { return E_NOTIMPL; }
    HRESULT SetTcpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetTcpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseTcp(DWORD) override { return E_NOTIMPL; }
    DWORD CreateUdp(DWORD, WORD, DWORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT SetUdpNotify(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    DWORD UdpSend(DWORD, const void*, DWORD, DWORD, WORD) override { return WNET_SEND_ERROR; }
    GRAIN_MSG* GetUdpMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseUdpMessage(DWORD, GRAIN_MSG*) override { return E_NOTIMPL; }
    HRESULT SetUdpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetUdpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseUdp(DWORD) override { return E_NOTIMPL; }
    HRESULT GetMode(DWORD* mode) override {
        *mode = 0;
        return S_OK;
    }

private:
    std::map<uint32_t, bool> answered;
    DWORD start = 0;
    GRAIN_NOTIFY notify{};
};

// Each port equals the last part of its address, so the port sequence alone shows how the entries
// were reordered.
std::list<ServerAddrItem> Three() {
    std::list<ServerAddrItem> list;
    CUrlGenerator::ParseServerAddr("TCP:10.0.0.1:1;TCP:10.0.0.2:2;TCP:10.0.0.3:3", 0, list);
    return list;
}

std::vector<uint16_t> Ports(const std::list<ServerAddrItem>& list) {
    std::vector<uint16_t> ports;
    for (const ServerAddrItem& item : list) ports.push_back(item.wPort);
    return ports;
}

// The first and third entries tie at 30 ms and keep their list order, so the sort must be stable.
// The second never answers and goes last with the unmeasured value.
TEST(UrlGeneratorPing, FastestFirstUnansweredLastWithinOneWindow) {
    ScriptedNetwork net;
    net.answerAfter = {{Ip("10.0.0.1"), 30}, {Ip("10.0.0.3"), 30}};
    auto list = Three();
    CUrlGenerator::SortByPing(&net, list, net);
    EXPECT_EQ((std::vector<uint16_t>{1, 3, 2}), Ports(list));
    EXPECT_EQ((std::vector<DWORD>{30, 30, 0xFFFFFFFFu}),
              (std::vector<DWORD>{list.begin()->dwPing, std::next(list.begin())->dwPing, list.back().dwPing}));
    // All started before the first wait; the wait ended at the window's end.
    EXPECT_EQ(3u, net.started.size());
    // The window runs from the start of the measurement. After waking at 1030 the code may wait
    // only for the remainder; a fresh full window would end 30 ms later than expected here.
    EXPECT_EQ(1000u + CUrlGenerator::kPingWindowMs, net.waitedUntil);
    // Stopping covers the silent address too, so no measurement is left running with a
    // notification target that is going away.
    EXPECT_EQ(3u, net.stopped.size());
    EXPECT_EQ(1, net.released);
}

TEST(UrlGeneratorPing, EveryoneAnsweringEndsTheWaitEarly) {
    ScriptedNetwork net;
    net.answerAfter = {{Ip("10.0.0.1"), 50}, {Ip("10.0.0.2"), 20}, {Ip("10.0.0.3"), 40}};
    auto list = Three();
    CUrlGenerator::SortByPing(&net, list, net);
    EXPECT_EQ((std::vector<uint16_t>{2, 3, 1}), Ports(list));
    // The slowest answer comes 50 ms after the start at 1000. A clock that stands exactly there
    // shows that no further wait followed the last answer.
    EXPECT_EQ(1050u, net.now);
}

TEST(UrlGeneratorPing, NobodyAnswersOrderKeptAndFirstTaken) {
    ScriptedNetwork net;
    auto list = Three();
    CUrlGenerator::SortByPing(&net, list, net);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), Ports(list));

    // A second network is needed because the first has already recorded its starts and moved its
    // clock to the end of the window.
    ScriptedNetwork net2;
    char16_t url[128];
    char16_t base[32];
    ASSERT_EQ(1, CUrlGenerator::GeneratUrl(&net2, u"P", "HTTP:10.0.0.1:81;HTTP:10.0.0.2:82", 0, Ip("10.9.9.9"), url,
                                           128, base, 32, net2));
    EXPECT_EQ(u"HTTP://10.0.0.1:81", std::u16string(base));
    EXPECT_EQ(u"HTTP://10.0.0.1:81/P", std::u16string(url));
}

// A preferred address of 0 matches nothing, so timing decides: port 82 with 10 ms beats port 81
// with 90 ms, although it is listed later.
TEST(UrlGeneratorPing, UrlFromTheFastestHttpEntry) {
    ScriptedNetwork net;
    net.answerAfter = {{Ip("10.0.0.1"), 90}, {Ip("10.0.0.2"), 10}};
    char16_t url[128];
    char16_t base[32];
    ASSERT_EQ(
        1, CUrlGenerator::GeneratUrl(&net, u"ParlaneApi/plService", "HTTP:10.0.0.1:81;TCP:10.0.0.3:1;HTTP:10.0.0.2:82",
                                     0, 0, url, 128, base, 32, net));
    EXPECT_EQ(u"HTTP://10.0.0.2:82/ParlaneApi/plService", std::u16string(url));
    EXPECT_EQ(2u, net.started.size());  // HTTP entries only
}

TEST(UrlGenerator, PreferredAddressNeedsNoMeasurement) {
    ScriptedNetwork net;
    char16_t url[128];
    char16_t base[32];
    ASSERT_EQ(1, CUrlGenerator::GeneratUrl(&net, u"ParlaneApi/plService", "HTTP:10.0.0.1:8080", 0, Ip("10.0.0.1"), url,
                                           128, base, 32, net));
    EXPECT_EQ(u"HTTP://10.0.0.1:8080", std::u16string(base));
    EXPECT_EQ(u"HTTP://10.0.0.1:8080/ParlaneApi/plService", std::u16string(url));
    // When the preferred address is in the list, no ping is started and no network interface is
    // released, so the caller does not pay for the window.
    EXPECT_TRUE(net.started.empty());
    EXPECT_EQ(0, net.released);
}

TEST(UrlGenerator, RefusalsAndShortBuffers) {
    ScriptedNetwork net;
    char16_t url[128];
    char16_t base[32];
    const uint32_t ip = Ip("10.0.0.1");
    const char* list = "HTTP:10.0.0.1:8080";
    // A null factory is refused even though this preferred address would need no measurement. The
    // next calls refuse a null path, a null list and a list without an HTTP entry.
    EXPECT_EQ(0, CUrlGenerator::GeneratUrl(nullptr, u"P", list, 0, ip, url, 128, base, 32, net));
    EXPECT_EQ(0, CUrlGenerator::GeneratUrl(&net, nullptr, list, 0, ip, url, 128, base, 32, net));
    EXPECT_EQ(0, CUrlGenerator::GeneratUrl(&net, u"P", nullptr, 0, ip, url, 128, base, 32, net));
    EXPECT_EQ(0, CUrlGenerator::GeneratUrl(&net, u"P", "TCP:10.0.0.1:1", 0, ip, url, 128, base, 32, net));
    // "HTTP://10.0.0.1:8080" is 20 characters: 21 with the NUL.
    EXPECT_EQ(0, CUrlGenerator::GeneratUrl(&net, u"P", list, 0, ip, url, 128, base, 20, net));
    // Sizes count char16_t units including the NUL. The URL is 20 characters plus "/P", so 23 is
    // the smallest size that fits.
    EXPECT_EQ(1, CUrlGenerator::GeneratUrl(&net, u"P", list, 0, ip, url, 23, base, 21, net));
    // One more path character needs 24. The refused call leaves the buffer alone, so the
    // comparison below still sees the URL of the call before.
    EXPECT_EQ(0, CUrlGenerator::GeneratUrl(&net, u"PQ", list, 0, ip, url, 23, base, 21, net));
    EXPECT_EQ(u"HTTP://10.0.0.1:8080/P", std::u16string(url));
}

TEST(UrlGenerator, HostNetworkOnLoopbackAnswersWithinTheWindow) {
    IComponentFactory* host = nullptr;
    ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(nexel32::HostOptions{}, &host));
    std::list<ServerAddrItem> list;
    // Three different loopback addresses, so that three separate measurements run. The ports need
    // no listener, because a ping is given only an address.
    ASSERT_EQ(1, CUrlGenerator::ParseServerAddr("TCP:127.0.0.1:1;UDP:127.0.0.2:2;HTTP:127.0.0.3:3", 0, list));
    const DWORD before = platform::GetTickCount();
    CUrlGenerator::SortByPing(host, list);
    // The unsigned difference stays right even if the tick counter wraps. Finishing below the
    // window shows that the wait ended on the answers and not on the timeout.
    EXPECT_LT(platform::GetTickCount() - before, CUrlGenerator::kPingWindowMs);
    for (const ServerAddrItem& item : list) EXPECT_NE(0xFFFFFFFFu, item.dwPing) << item.wPort;
    host->Release();
}

}  // namespace
