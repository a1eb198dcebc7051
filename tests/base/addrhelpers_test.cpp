/*
 * Checks the address helpers against fixed values: text forms, ports, name lookup, address lists,
 * private ranges and the non-blocking switch. IPv4 addresses go in as 32-bit values in network
 * byte order, as inet_addr returns them. The list filter is first run on a hand-built interface
 * chain, where the exact result and its order are known, and then on the real machine, where only
 * the loopback address can be predicted. Several tests fill the output with a marker first, so
 * that "left alone" and "cleared" can be told apart.
 */
#include "base/addrhelpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t addr(const char* dotted) { return inet_addr(dotted); }

TEST(AddrTest, AddressText) {
    char out[48];
    EXPECT_EQ(IPv4ToString(addr("192.168.1.20"), out), 12);
    EXPECT_STREQ(out, "192.168.1.20");
    // Read from the lowest byte up, 7F 00 00 01 gives 127.0.0.1.
    EXPECT_EQ(IPv4ToString(0x0100007Fu, out), 9);  // first octet in the lowest byte
    EXPECT_STREQ(out, "127.0.0.1");
    char16_t wout[20];
    EXPECT_EQ(IPv4ToStringW(addr("10.0.0.255"), wout), 10);
    EXPECT_EQ(std::u16string(wout), u"10.0.0.255");
    const unsigned char bytes[4] = {255, 0, 1, 2};
    EXPECT_EQ(IPv4BytesToString(bytes, out), 9);
    EXPECT_STREQ(out, "255.0.1.2");

    in6_addr a6;
    ASSERT_EQ(inet_pton(AF_INET6, "fe80::1:abcd", &a6), 1);
    // Eight groups of four digits and seven colons make 39. Zero groups are written out, never
    // shortened to "::", and the letters are upper case.
    EXPECT_EQ(IPv6ToString(a6.s6_addr, out), 39);
    EXPECT_STREQ(out, "FE80:0000:0000:0000:0000:0000:0001:ABCD");
}

TEST(AddrTest, SockAddrTextAndPort) {
    char out[48];
    sockaddr_in in4{};
    in4.sin_family = AF_INET;
    in4.sin_port = htons(1089);
    in4.sin_addr.s_addr = addr("1.2.3.4");
    SockAddrToString(reinterpret_cast<sockaddr*>(&in4), out);
    EXPECT_STREQ(out, "1.2.3.4");
    // The port comes back in host byte order, undoing the htons above.
    EXPECT_EQ(GetSockAddrPort(reinterpret_cast<sockaddr*>(&in4)), 1089);

    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(443);
    in6.sin6_addr = in6addr_loopback;
    SockAddrToString(reinterpret_cast<sockaddr*>(&in6), out);
    EXPECT_STREQ(out, "0000:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(GetSockAddrPort(reinterpret_cast<sockaddr*>(&in6)), 443);

    sockaddr other{};
    other.sa_family = AF_UNIX;
    std::strcpy(out, "junk");
    // An address family that is neither IPv4 nor IPv6 clears the text, which is why it is filled
    // with junk first, and has port 0.
    SockAddrToString(&other, out);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(GetSockAddrPort(&other), 0);
}

TEST(AddrTest, ResolveHostAddress) {
    char out[32] = "untouched";
    EXPECT_EQ(ResolveHostAddress(nullptr, out), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(ResolveHostAddress("10.0.0.1", out), 1);
    EXPECT_STREQ(out, "10.0.0.1");
    // Trailing text after numeric input never overflows the output.
    EXPECT_EQ(ResolveHostAddress(("10.0.0.2 " + std::string(100, 'x')).c_str(), out), 1);
    EXPECT_STREQ(out, "10.0.0.2");
    EXPECT_EQ(ResolveHostAddress("localhost", out), 1);
    EXPECT_STREQ(out, "127.0.0.1");
    // Filled again so that the failed lookup can be seen to leave the output alone. Names under
    // ".invalid" are reserved and don't resolve.
    std::strcpy(out, "untouched");
    EXPECT_EQ(ResolveHostAddress("no-such-host.invalid", out), 0);
    EXPECT_STREQ(out, "untouched");
}

// A fabricated interface list.
struct FakeInterfaces {
    std::vector<sockaddr_storage> addrs;
    std::vector<ifaddrs> list;
    FakeInterfaces(std::initializer_list<const char*> entries) {
        // Both vectors get their full size before any pointer is taken. Growing them later would
        // move the elements and leave ifa_addr and ifa_next dangling.
        addrs.resize(entries.size());
        list.resize(entries.size());
        size_t i = 0;
        for (const char* e : entries) {
            std::memset(&addrs[i], 0, sizeof(addrs[i]));
            if (std::strchr(e, ':')) {
                auto* a6 = reinterpret_cast<sockaddr_in6*>(&addrs[i]);
                a6->sin6_family = AF_INET6;
                inet_pton(AF_INET6, e, &a6->sin6_addr);
            } else {
                auto* a4 = reinterpret_cast<sockaddr_in*>(&addrs[i]);
                a4->sin_family = AF_INET;
                a4->sin_addr.s_addr = inet_addr(e);
            }
            std::memset(&list[i], 0, sizeof(list[i]));
            list[i].ifa_addr = reinterpret_cast<sockaddr*>(&addrs[i]);
            // Links the previous entry to this one; the last entry's ifa_next stays null from the
            // memset and ends the chain.
            if (i) list[i - 1].ifa_next = &list[i];
            ++i;
        }
    }
    // The chain lives in this object's vectors, so it is valid only as long as the object. A
    // copy's entries would still point into the original.
    const ifaddrs* head() const { return list.data(); }
};

TEST(AddrTest, AddressListFiltering) {
    FakeInterfaces ifs{"127.0.0.1", "fe80::1", "192.168.0.5", "255.255.255.255", "10.1.2.3"};
    struct Case {
        unsigned capacity;
        bool loopback;
        std::vector<std::string> expected;
    } cases[] = {
        {8, false, {"192.168.0.5", "10.1.2.3"}},
        {8, true, {"127.0.0.1", "192.168.0.5", "10.1.2.3"}},
        {1, false, {"192.168.0.5"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out(c.capacity);
        // Goes in as the capacity and comes back as the number written: with capacity 1 the search
        // stops at 192.168.0.5.
        unsigned count = c.capacity;
        GRAINLIB::detail::CollectAddressList(ifs.head(), out.data(), &count, c.loopback);
        out.resize(count);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(AddrTest, LocalAddressListOfThisMachine) {
    std::string out[32];
    unsigned count = 0;
    EXPECT_EQ(GetLocalAddressList(out, &count, true), 0);  // no capacity
    EXPECT_EQ(GetLocalAddressList(nullptr, &count, true), 0);
    count = 32;
    ASSERT_EQ(GetLocalAddressList(out, &count, true), 1);
    bool loop = false;
    for (unsigned i = 0; i < count; ++i) loop |= out[i] == "127.0.0.1";
    EXPECT_TRUE(loop);
    // Set again because the call above replaced the capacity with its count.
    count = 32;
    ASSERT_EQ(GetLocalAddressList(out, &count, false), 1);
    for (unsigned i = 0; i < count; ++i) EXPECT_NE(out[i], "127.0.0.1");
}

TEST(AddrTest, PrivateAddresses) {
    // The cases sit on the edges of the ranges: 172.16 and 172.31 are inside, 172.15 and 172.32
    // outside. Addresses starting with 0 count as private, loopback does not.
    struct Case {
        const char* address;
        int expected;
    } cases[] = {
        {"0.1.2.3", 1},     {"10.200.0.1", 1},   {"169.254.3.4", 1}, {"169.253.0.1", 0},
        {"172.16.0.1", 1},  {"172.31.255.1", 1}, {"172.32.0.1", 0},  {"172.15.255.255", 0},
        {"192.168.9.9", 1}, {"192.169.0.1", 0},  {"8.8.8.8", 0},     {"127.0.0.1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPrivateIPv4(addr(c.address)), c.expected) << c.address;
}

TEST(AddrTest, NonBlockingMode) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SetSocketNonBlocking(s, true), 1);
    // Reads the flag back from the system instead of relying on the helper's result.
    EXPECT_TRUE(fcntl(s, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(SetSocketNonBlocking(s, false), 1);
    EXPECT_FALSE(fcntl(s, F_GETFL) & O_NONBLOCK);
    close(s);
    EXPECT_EQ(SetSocketNonBlocking(INVALID_SOCKET, true), 0);
    // The descriptor was closed above and nothing has been opened since, so the number is no
    // longer valid and the call fails.
    EXPECT_EQ(SetSocketNonBlocking(s, true), 0);  // closed
}

}  // namespace
