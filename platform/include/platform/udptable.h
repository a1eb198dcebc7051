// The kernel's table of UDP sockets (/proc/net/udp and /proc/net/udp6): who
// holds a loopback port. Used on both ends of the launch-link hand-over, so
// that a link (which may carry passwords) only goes to, and is only taken
// from, a socket of this user. Thread-safe: no state.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UdpSocketEntry {
    bool v6 = false;
    // The local address in network byte order: 4 bytes for IPv4, 16 for IPv6.
    uint8_t address[16] = {};
    uint16_t port = 0;
    uid_t uid = 0;
    // Bytes waiting in the socket's receive queue.
    uint32_t rxQueue = 0;
};

// The rows of one table file's text; malformed rows are skipped.
std::vector<UdpSocketEntry> ParseUdpTable(std::string_view text, bool v6);
// Both tables under `netDir` (by default the kernel's); a missing file adds
// nothing.
std::vector<UdpSocketEntry> ReadUdpTable(const std::string& netDir = "/proc/net");

struct PortHolders {
    // A socket of the user is bound to exactly the address and port.
    bool userOnAddress = false;
    // A socket of the user could take datagrams sent to the address and port
    // (bound to it, to any address, or to their IPv6 forms).
    bool user = false;
    // A socket of another user could take them.
    bool others = false;
    // Bytes waiting at the user's sockets that could take them.
    uint32_t userRxQueue = 0;
};

// Who holds `port` on the IPv4 address `address4` (network byte order).
PortHolders HoldersOfPort(const std::vector<UdpSocketEntry>& table, const uint8_t address4[4], uint16_t port,
                          uid_t uid);

// Where a datagram sent to 127.0.0.1:port goes to a socket of `uid` alone:
// one of its sockets is bound to 127.0.0.1 on the port and no other user's
// socket could take it.
bool LoopbackPortHeldOnlyBy(const std::vector<UdpSocketEntry>& table, uint16_t port, uid_t uid);

// The IPv4 sender (address in network byte order, port) of the next datagram
// queued at the UDP socket `fd`, which stays queued; false when none is
// queued or it came from elsewhere than an IPv4 address.
bool PeekDatagramSender(int fd, uint8_t address4[4], uint16_t* port);

}  // namespace platform
