// The kernel's UDP socket table: rows as the kernel prints them, who holds a
// loopback port, and the live table and sender of a real loopback datagram.
#include "platform/udptable.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// An address the way the kernel prints it: each 32-bit word of the
// network-order address as a host integer in hexadecimal.
std::string hexOf(const uint8_t* address, int words) {
    std::string out;
    for (int w = 0; w < words; ++w) {
        uint32_t v = 0;
        std::memcpy(&v, address + w * 4, 4);
        // Eight hexadecimal digits and the terminator.
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08X", v);
        out += buf;
    }
    return out;
}

// Builds one line of the table, with local address, port, receive queue and user taken from the
// arguments. Port and queue are printed in hexadecimal but uid in decimal, and the parser has to
// keep these apart.
std::string row(int sl, const std::string& local, uint16_t port, uint32_t rx, unsigned uid) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "%5d: %s:%04X 00000000:0000 07 00000000:%08X 00:00000000 00000000 %5u        0 %d 2 "
                  "0000000000000000 0\n",
                  sl, local.c_str(), port, rx, uid, 1000 + sl);
    return buf;
}

const uint8_t kLoopback[4] = {127, 0, 0, 1};
const uint8_t kAny[4] = {0, 0, 0, 0};
const uint8_t kMappedLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
const uint8_t kAny6[16] = {};
const uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const char* kHeader =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n";

TEST(UdpTableTest, RowsAreReadAsTheKernelPrintsThem) {
    // Two sound rows and two broken ones; in the last the port XYZ0 is not hexadecimal. Only the
    // sound rows may come out, and the heading must not count as a row.
    const std::string v4 = std::string(kHeader) + row(0, hexOf(kLoopback, 1), 0x1F90, 0x240, 1000) +
                           row(1, hexOf(kAny, 1), 53, 0, 0) + "garbage line\n" + "  2: 0100007F:XYZ0 00\n";
    const std::vector<platform::UdpSocketEntry> t = platform::ParseUdpTable(v4, false);
    ASSERT_EQ(2u, t.size());
    EXPECT_EQ(0, std::memcmp(t[0].address, kLoopback, 4));
    // Port 8080, printed by row as 1F90.
    EXPECT_EQ(0x1F90, t[0].port);
    EXPECT_EQ(0x240u, t[0].rxQueue);
    EXPECT_EQ(1000u, t[0].uid);
    EXPECT_FALSE(t[0].v6);
    EXPECT_EQ(53, t[1].port);

    const std::string v6 = std::string(kHeader) + row(0, hexOf(kMappedLoopback, 4), 4000, 0, 7);
    const std::vector<platform::UdpSocketEntry> t6 = platform::ParseUdpTable(v6, true);
    ASSERT_EQ(1u, t6.size());
    EXPECT_TRUE(t6[0].v6);
    EXPECT_EQ(0, std::memcmp(t6[0].address, kMappedLoopback, 16));
    // The second argument says which address length to expect, and a row with 32 digits does not
    // fit the 8 of IPv4.
    EXPECT_TRUE(platform::ParseUdpTable(v6, false).empty()) << "an IPv6 row is no IPv4 row";
    EXPECT_TRUE(platform::ParseUdpTable(kHeader, false).empty());
}

TEST(UdpTableTest, WhoHoldsALoopbackPort) {
    // e4 and e6 make entries that all hold port 4000, so the cases differ only in address, user
    // and family.
    auto e4 = [](const uint8_t(&a)[4], uid_t uid, uint32_t rx = 0) {
        platform::UdpSocketEntry e;
        std::memcpy(e.address, a, 4);
        e.port = 4000;
        e.uid = uid;
        e.rxQueue = rx;
        return e;
    };
    auto e6 = [](const uint8_t(&a)[16], uid_t uid) {
        platform::UdpSocketEntry e;
        e.v6 = true;
        std::memcpy(e.address, a, 16);
        e.port = 4000;
        e.uid = uid;
        return e;
    };
    const uint8_t other[4] = {127, 0, 0, 2};
    const struct {
        const char* name;
        std::vector<platform::UdpSocketEntry> table;
        bool onAddress, user, others, heldOnly;
    } cases[] = {
        {"nobody", {}, false, false, false, false},
        {"this user on 127.0.0.1", {e4(kLoopback, 5)}, true, true, false, true},
        {"this user on any address", {e4(kAny, 5)}, false, true, false, false},
        {"another user on 127.0.0.1", {e4(kLoopback, 6)}, false, false, true, false},
        {"both", {e4(kLoopback, 5), e4(kAny, 6)}, true, true, true, false},
        {"another user on IPv6 any", {e4(kLoopback, 5), e6(kAny6, 6)}, true, true, true, false},
        {"another user on mapped loopback", {e4(kLoopback, 5), e6(kMappedLoopback, 6)}, true, true, true, false},
        {"another user on ::1 only", {e4(kLoopback, 5), e6(kLoopback6, 6)}, true, true, false, true},
        {"another user on 127.0.0.2", {e4(kLoopback, 5), e4(other, 6)}, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::PortHolders h = platform::HoldersOfPort(c.table, kLoopback, 4000, 5);
        EXPECT_EQ(c.onAddress, h.userOnAddress);
        EXPECT_EQ(c.user, h.user);
        EXPECT_EQ(c.others, h.others);
        EXPECT_EQ(c.heldOnly, platform::LoopbackPortHeldOnlyBy(c.table, 4000, 5));
        // Nothing in the tables uses port 4001, and a port without a holder is not held by the
        // user.
        EXPECT_FALSE(platform::LoopbackPortHeldOnlyBy(c.table, 4001, 5));
    }
    const std::vector<platform::UdpSocketEntry> queued{e4(kLoopback, 5, 100), e4(kAny, 5, 20), e4(kLoopback, 6, 7)};
    EXPECT_EQ(120u, platform::HoldersOfPort(queued, kLoopback, 4000, 5).userRxQueue);
}

// A real socket shows in the kernel's table under this user, with the bytes
// queued at it; the sender of a queued datagram is read without taking it.
TEST(UdpTableTest, LiveTableAndSender) {
    const int rx = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int tx = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(rx, 0);
    ASSERT_GE(tx, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in a is still 0 here and for the next bind, so the kernel picks a free one for each
    // socket.
    ASSERT_EQ(0, bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, bind(tx, reinterpret_cast<sockaddr*>(&a), sizeof a));
    socklen_t len = sizeof a;
    // Fills in the port that was picked. From here on a is the receiver's full address, which
    // sendto uses below, so this must come after both binds.
    ASSERT_EQ(0, getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len));
    const uint16_t rxPort = ntohs(a.sin_port);
    sockaddr_in b{};
    len = sizeof b;
    ASSERT_EQ(0, getsockname(tx, reinterpret_cast<sockaddr*>(&b), &len));
    const uint16_t txPort = ntohs(b.sin_port);

    // Both sockets belong to this user, and a port the kernel has just handed out has no other
    // holder on this address.
    EXPECT_TRUE(platform::LoopbackPortHeldOnlyBy(platform::ReadUdpTable(), rxPort, getuid()));
    uint8_t from[4] = {};
    uint16_t fromPort = 0;
    EXPECT_FALSE(platform::PeekDatagramSender(rx, from, &fromPort)) << "nothing queued";
    ASSERT_EQ(5, sendto(tx, "hello", 5, 0, reinterpret_cast<sockaddr*>(&a), sizeof a));
    const platform::PortHolders h = platform::HoldersOfPort(platform::ReadUdpTable(), kLoopback, rxPort, getuid());
    // Only more than zero is asked for: the kernel counts the memory a datagram takes up, which is
    // not the 5 bytes sent.
    EXPECT_GT(h.userRxQueue, 0u);
    for (int i = 0; i < 2; ++i) {  // a peek leaves it queued
        ASSERT_TRUE(platform::PeekDatagramSender(rx, from, &fromPort));
        // The sender is tx, so its port must come back in host byte order, as ntohs gave it above.
        EXPECT_EQ(txPort, fromPort);
        EXPECT_EQ(0, std::memcmp(from, kLoopback, 4));
    }
    char buf[16];
    // The real read gets the whole datagram, which shows the peeks took none of it, and it empties
    // the queue for the next check.
    EXPECT_EQ(5, recv(rx, buf, sizeof buf, 0));
    EXPECT_EQ(0u, platform::HoldersOfPort(platform::ReadUdpTable(), kLoopback, rxPort, getuid()).userRxQueue);
    // A table that cannot be opened gives no rows rather than an error.
    EXPECT_TRUE(platform::ReadUdpTable("/nonexistent").empty());
    close(rx);
    close(tx);
}

}  // namespace
