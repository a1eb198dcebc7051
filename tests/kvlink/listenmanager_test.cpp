// Local listeners: handles, socket options, failure and re-opening, and the
// local address list built from the listeners, the host's list and the
// machine's own addresses.
#include "kvlink/listenmanager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexel32/iipconfig.h"
#include "pingnetwork.h"

namespace {

DWORD Ip(const char* text) { return inet_addr(text); }

// The host object: hands out IIPConfig with a list set by the test (or
// refuses to, when `available` is false).
class IpListHost : public IIPConfig {
public:
    std::string list;
    bool available = true;
    int refs = 0;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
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
        snprintf(buffer, size, "%s", list.c_str());
        return S_OK;
    }
};

class ListenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager_.Init(&net_, &host_));
        manager_.SetPhysicalAddressSource([this](std::vector<std::string>* out) {
            *out = physical_;
            return true;
        });
        notify_ = MakeThreadNotify(1, 1126);
    }

    std::string AddrLink(bool tcp, bool udp, DWORD capacity = 512) {
        std::vector<char> buf(capacity + 1, '#');
        DWORD length = capacity;
        EXPECT_EQ(manager_.GetListenAddrLink(buf.data(), &length, tcp, udp), S_OK);
        return std::string(buf.data(), length);
    }

    PingNetwork net_;
    IpListHost host_;
    std::vector<std::string> physical_;
    GRAIN_NOTIFY notify_{};
    CListenManager manager_;
};

TEST_F(ListenManagerTest, HandlesStartAtTwoAgainAfterInit) {
    EXPECT_EQ(manager_.AddTcpListen(0, 1089, &notify_, 1), 2u);
    EXPECT_EQ(manager_.AddUdpListen(0, 1089, &notify_, 1), 3u);
    manager_.RemoveAllListens();
    ASSERT_TRUE(manager_.Init(&net_, &host_));
    EXPECT_EQ(manager_.AddUdpListen(0, 1090, &notify_, 0), 2u);
    EXPECT_FALSE(manager_.Init(nullptr, &host_));
    EXPECT_FALSE(manager_.Init(&net_, nullptr));
}

TEST_F(ListenManagerTest, UdpSocketOptionsFollowTheFlag) {
    const DWORD withFlag = manager_.AddUdpListen(0, 5000, &notify_, 1);
    const DWORD withoutFlag = manager_.AddUdpListen(0, 5001, &notify_, 0);
    const DWORD s1 = manager_.GetUdpListenSocket(withFlag, nullptr);
    const DWORD s0 = manager_.GetUdpListenSocket(withoutFlag, nullptr);
    std::vector<DWORD> got1, got0;
    for (const auto& o : net_.Options()) {
        if (o.socket == s1) got1.insert(got1.end(), {o.option, o.value});
        if (o.socket == s0) got0.insert(got0.end(), {o.option, o.value});
    }
    EXPECT_EQ(got1, (std::vector<DWORD>{8192, 4194304, 8193, 2097152, 8199, 1048576, 8200, 1048576}));
    EXPECT_EQ(got0, (std::vector<DWORD>{8192, 524288, 8193, 1048576, 8199, 2097152, 8200, 2097152}));
}

TEST_F(ListenManagerTest, FailedListenerIsReopenedWithANewHandleWhenItsFlagIsSet) {
    const DWORD reopening = manager_.AddTcpListen(0, 1089, &notify_, 1);
    const DWORD oneShot = manager_.AddUdpListen(0, 1090, &notify_, 0);
    ASSERT_EQ(reopening, 2u);
    ASSERT_EQ(oneShot, 3u);
    const DWORD udpSock = manager_.GetUdpListenSocket(oneShot, nullptr);
    DWORD flag = 7;
    EXPECT_TRUE(manager_.OnUdpListenClosed(udpSock, &flag));
    EXPECT_EQ(flag, 0u);
    EXPECT_FALSE(manager_.OnUdpListenClosed(9999, &flag));
    EXPECT_EQ(flag, 1u);

    // The TCP listener fails; its port is taken while the first refresh runs.
    const DWORD tcpSock = 101;  // the first socket the network handed out
    ASSERT_TRUE(net_.IsOpen(tcpSock));
    manager_.OnTcpListenFailed(tcpSock);
    EXPECT_FALSE(net_.IsOpen(tcpSock));
    net_.busyPorts.insert(1089);
    manager_.RefreshListens();
    net_.busyPorts.clear();
    manager_.RefreshListens();
    manager_.RefreshListens();                          // re-opened once only
    EXPECT_EQ(manager_.RemoveTcpListen(reopening), 0);  // the old handle is gone

    // The re-opened listener has handle 4 and the UDP one stayed pending.
    DWORD length = 512;
    char buf[512];
    host_.list = "10.1.2.3";
    ASSERT_EQ(manager_.GetListenAddrLink(buf, &length, true, true), S_OK);
    EXPECT_EQ(std::string(buf, length), "TCP:10.1.2.3:1089;");
    EXPECT_EQ(manager_.RemoveTcpListen(4), 0);
    length = 512;
    manager_.GetListenAddrLink(buf, &length, true, true);
    EXPECT_EQ(std::string(buf, length), "TCP:10.1.2.3:0;UDP:10.1.2.3:0;KCP:10.1.2.3:0;");
}

TEST_F(ListenManagerTest, RemovingAnUnknownUdpListenerChangesNothing) {
    const DWORD handle = manager_.AddUdpListen(Ip("10.1.2.3"), 5000, &notify_, 1);
    EXPECT_EQ(manager_.RemoveUdpListen(handle + 1), E_INVALIDARG);
    DWORD flag = 0;
    EXPECT_NE(manager_.GetUdpListenSocket(handle, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(manager_.RemoveUdpListen(handle), 0);
    EXPECT_EQ(manager_.GetUdpListenSocket(handle, nullptr), 0u);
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
        manager_.RemoveAllListens();
        host_.available = c.hostList != nullptr;
        host_.list = c.hostList ? c.hostList : "";
        physical_ = c.physical;
        if (c.listeners) {
            if (c.udp) manager_.AddUdpListen(0, 5000, &notify_, 1);
            if (c.tcp) manager_.AddTcpListen(Ip("10.0.0.8"), 1089, &notify_, 1);
            if (!c.tcp && !c.udp) manager_.AddUdpListen(0, 5000, &notify_, 1);
        }
        EXPECT_EQ(AddrLink(c.tcp, c.udp), c.expected);
        EXPECT_EQ(host_.refs, 0);
    }
}

TEST_F(ListenManagerTest, ListEndsAfterTheLastEntryThatFits) {
    host_.list = "10.1.2.3";  // "TCP:10.1.2.3:0;" is 15 characters
    EXPECT_EQ(AddrLink(true, false, 15), "");
    EXPECT_EQ(AddrLink(true, false, 16), "TCP:10.1.2.3:0;");
    EXPECT_EQ(AddrLink(true, true, 40), "TCP:10.1.2.3:0;UDP:10.1.2.3:0;");
    host_.list = "10.1.2.3:7";  // a first entry of exactly 10 characters in a capacity of 10
    EXPECT_EQ(AddrLink(false, true, 10), "");
    DWORD length = 10;
    EXPECT_EQ(manager_.GetListenAddrLink(nullptr, &length, true, true), E_POINTER);
    char buf[4];
    EXPECT_EQ(manager_.GetListenAddrLink(buf, nullptr, true, true), E_POINTER);
}

}  // namespace
