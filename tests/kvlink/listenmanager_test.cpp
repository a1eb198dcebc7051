// Local listeners: handles, socket options, failure and re-opening, and the
// local address list built from the listeners, the host's list and the
// machine's own addresses.
#include "listenmanager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexel32/iipconfig.h"
#include "pingnetwork.h"

namespace {

// Drives a CListenManager against a PingNetwork and a host object whose address list the test
// sets, so sockets, busy ports and addresses are all under the test's control. The fixture calls
// Init with both before anything else and supplies the machine's own addresses from a vector.
// Tests then add, fail or remove listeners and judge the result by handles, recorded socket
// options and the text of the address list. That text is the main evidence, since it shows which
// listeners are really open.
DWORD Ip(const char* text) { return inet_addr(text); }

// The host object: hands out IIPConfig with a list set by the test (or
// refuses to, when `available` is false).
class IpListHost : public IIPConfig {
public:
    std::string list;
    bool available = true;
    // Net count of references handed out; a test can require it to be back at 0. The object is a
    // fixture member, so reaching 0 does not delete it.
    int refs = 0;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Answers for IIPConfig alone. The out pointer has been cleared by then, so a refused
        // caller is left with null.
        if (!available || iid != IID_IIPConfig) return E_NOINTERFACE;
        *out = static_cast<IIPConfig*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    HRESULT GetIPList(char* buffer, DWORD size) override {
        if (!buffer) return E_POINTER;
        if (size == 0) return E_INVALIDARG;
        // A list that is too long is cut to size - 1 characters plus the terminator, and the call
        // still succeeds.
        snprintf(buffer, size, "%s", list.c_str());
        return S_OK;
    }
};

class ListenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_manager.Init(&m_net, &m_host));
        // The lambda reads m_physical when it is called, so a test can change the addresses
        // without installing a new source.
        m_manager.SetPhysicalAddressSource([this](std::vector<std::string>* out) {
            *out = m_physical;
            return true;
        });
        m_notify = MakeThreadNotify(1, 1126);
    }

    // Returns exactly the characters the reported length covers. The buffer is prefilled with '#',
    // so a length that runs past the written text shows up in the comparison.
    std::string AddrLink(bool tcp, bool udp, DWORD capacity = 512) {
        std::vector<char> buf(capacity + 1, '#');
        DWORD length = capacity;
        EXPECT_EQ(m_manager.GetListenAddrLink(buf.data(), &length, tcp, udp), S_OK);
        return std::string(buf.data(), length);
    }

    PingNetwork m_net;
    IpListHost m_host;
    std::vector<std::string> m_physical;
    GRAIN_NOTIFY m_notify{};
    // Declared last and so destroyed first, while the network and host it was given still exist.
    CListenManager m_manager;
};

TEST_F(ListenManagerTest, HandlesStartAtTwoAgainAfterInit) {
    // TCP and UDP listeners draw from one handle counter, hence 2 and then 3.
    EXPECT_EQ(m_manager.AddTcpListen(0, 1089, &m_notify, 1), 2u);
    EXPECT_EQ(m_manager.AddUdpListen(0, 1089, &m_notify, 1), 3u);
    m_manager.RemoveAllListens();
    ASSERT_TRUE(m_manager.Init(&m_net, &m_host));
    EXPECT_EQ(m_manager.AddUdpListen(0, 1090, &m_notify, 0), 2u);
    EXPECT_FALSE(m_manager.Init(nullptr, &m_host));
    EXPECT_FALSE(m_manager.Init(&m_net, nullptr));
}

TEST_F(ListenManagerTest, UdpSocketOptionsFollowTheFlag) {
    const DWORD withFlag = m_manager.AddUdpListen(0, 5000, &m_notify, 1);
    const DWORD withoutFlag = m_manager.AddUdpListen(0, 5001, &m_notify, 0);
    const DWORD s1 = m_manager.GetUdpListenSocket(withFlag, nullptr);
    const DWORD s0 = m_manager.GetUdpListenSocket(withoutFlag, nullptr);
    // Each option is stored as a number followed by its value, in the order it was set, so the
    // expected vectors fix the order as well as the values.
    std::vector<DWORD> got1, got0;
    for (const auto& o : m_net.Options()) {
        if (o.socket == s1) got1.insert(got1.end(), {o.option, o.value});
        if (o.socket == s0) got0.insert(got0.end(), {o.option, o.value});
    }
    EXPECT_EQ(got1, (std::vector<DWORD>{8192, 4194304, 8193, 2097152, 8199, 1048576, 8200, 1048576}));
    EXPECT_EQ(got0, (std::vector<DWORD>{8192, 524288, 8193, 1048576, 8199, 2097152, 8200, 2097152}));
}

TEST_F(ListenManagerTest, FailedListenerIsReopenedWithANewHandleWhenItsFlagIsSet) {
    const DWORD reopening = m_manager.AddTcpListen(0, 1089, &m_notify, 1);
    const DWORD oneShot = m_manager.AddUdpListen(0, 1090, &m_notify, 0);
    ASSERT_EQ(reopening, 2u);
    ASSERT_EQ(oneShot, 3u);
    const DWORD udpSock = m_manager.GetUdpListenSocket(oneShot, nullptr);
    // Starts at a value that neither call reports, so the checks show that the flag was written: 0
    // for the known listener, 1 for an unknown socket.
    DWORD flag = 7;
    EXPECT_TRUE(m_manager.OnUdpListenClosed(udpSock, &flag));
    EXPECT_EQ(flag, 0u);
    EXPECT_FALSE(m_manager.OnUdpListenClosed(9999, &flag));
    EXPECT_EQ(flag, 1u);

    // The TCP listener fails; its port is taken while the first refresh runs.
    const DWORD tcpSock = 101;  // the first socket the network handed out
    ASSERT_TRUE(m_net.IsOpen(tcpSock));
    m_manager.OnTcpListenFailed(tcpSock);
    EXPECT_FALSE(m_net.IsOpen(tcpSock));
    // Makes the first refresh fail, so the listener must stay pending for the next one. The failed
    // try uses up no handle: the re-opened listener gets 4, right after 2 and 3.
    m_net.busyPorts.insert(1089);
    m_manager.RefreshListens();
    m_net.busyPorts.clear();
    m_manager.RefreshListens();
    m_manager.RefreshListens();                          // re-opened once only
    // The result is 0 for a handle that no longer exists too, so what proves the point is the list
    // below, which still shows port 1089.
    EXPECT_EQ(m_manager.RemoveTcpListen(reopening), 0);  // the old handle is gone

    // The re-opened listener has handle 4 and the UDP one stayed pending.
    DWORD length = 512;
    char buf[512];
    m_host.list = "10.1.2.3";
    ASSERT_EQ(m_manager.GetListenAddrLink(buf, &length, true, true), S_OK);
    EXPECT_EQ(std::string(buf, length), "TCP:10.1.2.3:1089;");
    EXPECT_EQ(m_manager.RemoveTcpListen(4), 0);
    length = 512;
    m_manager.GetListenAddrLink(buf, &length, true, true);
    // With no open listener left, the host's entry is listed with port 0 for each protocol asked
    // for, and KCP goes along with UDP.
    EXPECT_EQ(std::string(buf, length), "TCP:10.1.2.3:0;UDP:10.1.2.3:0;KCP:10.1.2.3:0;");
}

TEST_F(ListenManagerTest, RemovingAnUnknownUdpListenerChangesNothing) {
    const DWORD handle = m_manager.AddUdpListen(Ip("10.1.2.3"), 5000, &m_notify, 1);
    // Unlike RemoveTcpListen, the UDP call reports an unknown handle as an error.
    EXPECT_EQ(m_manager.RemoveUdpListen(handle + 1), E_INVALIDARG);
    DWORD flag = 0;
    EXPECT_NE(m_manager.GetUdpListenSocket(handle, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(m_manager.RemoveUdpListen(handle), 0);
    EXPECT_EQ(m_manager.GetUdpListenSocket(handle, nullptr), 0u);
}

TEST_F(ListenManagerTest, BuildsTheLocalAddressList) {
    struct Case {
        const char* name;
        const char* hostList;  // null: the host has no IIPConfig
        std::vector<std::string> physical;
        bool tcp, udp;
        bool listeners;
        const char* expected;
    } cases[] = {
        {"any-address UDP listener",
         "10.1.2.3:7000",
         {"10.1.2.3", "192.168.0.4"},
         false,
         true,
         true,
         "UDP:10.1.2.3:7000;KCP:10.1.2.3:7000;UDP:10.1.2.3:5000;KCP:10.1.2.3:5000;UDP:192.168.0.4:5000;KCP:192.168."
         "0.4:5000;"},
        {"both disabled", "10.1.2.3:7000", {}, false, false, true, ""},
        {"fixed-address listeners",
         "10.1.2.3:7000;",
         {"10.1.2.3"},
         true,
         false,
         true,
         "TCP:10.1.2.3:7000;TCP:10.0.0.8:1089;"},
        {"no listener, no host list",
         nullptr,
         {"10.1.2.3"},
         true,
         true,
         false,
         "TCP:127.0.0.1:0;UDP:127.0.0.1:0;KCP:127.0.0.1:0;"},
        {"host entries that are no address",
         "gw;;10.5.5.5;not an address:9",
         {},
         true,
         false,
         false,
         "TCP:10.5.5.5:0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one manager, so the listeners of the case before must go first.
        m_manager.RemoveAllListens();
        m_host.available = c.hostList != nullptr;
        m_host.list = c.hostList ? c.hostList : "";
        m_physical = c.physical;
        if (c.listeners) {
            if (c.udp) m_manager.AddUdpListen(0, 5000, &m_notify, 1);
            if (c.tcp) m_manager.AddTcpListen(Ip("10.0.0.8"), 1089, &m_notify, 1);
            // Opens a listener even with both protocols off, so the empty list is due to the flags
            // and not to a lack of listeners.
            if (!c.tcp && !c.udp) m_manager.AddUdpListen(0, 5000, &m_notify, 1);
        }
        EXPECT_EQ(AddrLink(c.tcp, c.udp), c.expected);
        // The interface obtained from the host must be released again on every path, including the
        // cases with an empty result.
        EXPECT_EQ(m_host.refs, 0);
    }
}

TEST_F(ListenManagerTest, ListEndsAfterTheLastEntryThatFits) {
    m_host.list = "10.1.2.3";  // "TCP:10.1.2.3:0;" is 15 characters
    EXPECT_EQ(AddrLink(true, false, 15), "");
    // An entry needs one character more than its own length: 15 do not fit in 15 but do in 16. A
    // list cut short is still S_OK, which AddrLink checks.
    EXPECT_EQ(AddrLink(true, false, 16), "TCP:10.1.2.3:0;");
    // Two entries take 30 characters; the KCP one would make 45, so it is left out whole.
    EXPECT_EQ(AddrLink(true, true, 40), "TCP:10.1.2.3:0;UDP:10.1.2.3:0;");
    m_host.list = "10.1.2.3:7";  // a first entry of exactly 10 characters in a capacity of 10
    EXPECT_EQ(AddrLink(false, true, 10), "");
    DWORD length = 10;
    EXPECT_EQ(m_manager.GetListenAddrLink(nullptr, &length, true, true), E_POINTER);
    char buf[4];
    EXPECT_EQ(m_manager.GetListenAddrLink(buf, nullptr, true, true), E_POINTER);
}

}  // namespace
