/*
 * Parses the kernel's UDP socket tables, in the format of /proc/net/udp and udp6, and answers who
 * holds a port. Text is cut into lines, lines into fields, and fields become entries with address,
 * port, user id and receive queue; rows that do not parse are left out. HoldersOfPort sums up the
 * entries that would take datagrams for one IPv4 address, and LoopbackPortHeldOnlyBy draws a yes
 * or no from that. PeekDatagramSender stands apart: it asks a socket who sent its next datagram.
 */
#include "platform/udptable.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

constexpr std::size_t kMaxTableBytes = 16u * 1024 * 1024;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view s, uint64_t& value) {
    // 16 digits fill 64 bits exactly, so value cannot overflow. After a failure it may hold a
    // partial number.
    if (s.empty() || s.size() > 16) return false;
    value = 0;
    for (char c : s) {
        const int v = HexValue(c);
        if (v < 0) return false;
        value = value * 16 + static_cast<uint64_t>(v);
    }
    return true;
}

bool ParseDecimal(std::string_view s, uint64_t& value) {
    if (s.empty() || s.size() > 10) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// The views point into line, so its text must outlive them. Runs of blanks give no empty fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// "0100007F:1F90": the address as the kernel prints it (each 32-bit word of
// the network-order address read as a host integer), then the port.
bool ParseEndpoint(std::string_view s, bool v6, UdpSocketEntry& e) {
    const std::size_t words = v6 ? 4 : 1;
    const std::size_t colon = s.find(':');
    // Also refuses a missing colon, since npos is neither 8 nor 32.
    if (colon != words * 8) return false;
    for (std::size_t w = 0; w < words; ++w) {
        uint64_t v = 0;
        if (!ParseHex(s.substr(w * 8, 8), v)) return false;
        const uint32_t word = static_cast<uint32_t>(v);
        std::memcpy(e.address + w * 4, &word, 4);
    }
    uint64_t port = 0;
    if (s.size() - colon - 1 != 4 || !ParseHex(s.substr(colon + 1), port)) return false;
    e.port = static_cast<uint16_t>(port);
    return true;
}

bool ParseRow(std::string_view line, bool v6, UdpSocketEntry& e) {
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() < 10 || f[0].empty() || f[0].back() != ':') return false;
    e = UdpSocketEntry{};
    e.v6 = v6;
    if (!ParseEndpoint(f[1], v6, e)) return false;
    // Only the part after the colon, the receive queue, is kept: 00000000:00000300 gives 768.
    const std::size_t q = f[4].find(':');
    uint64_t rx = 0;
    if (q == std::string_view::npos || !ParseHex(f[4].substr(q + 1), rx) || rx > UINT32_MAX) return false;
    e.rxQueue = static_cast<uint32_t>(rx);
    uint64_t uid = 0;
    if (!ParseDecimal(f[7], uid) || uid > UINT32_MAX) return false;
    e.uid = static_cast<uid_t>(uid);
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    char buf[16 * 1024];
    // Reads to the end in pieces instead of asking for a size, which proc files report as 0. The
    // last, short piece fails the read but still has a gcount.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        // Too much text gives an empty result, not a table cut off in the middle.
        if (text.size() > kMaxTableBytes) return {};
    }
    return text;
}

// Whether a socket bound as `e` takes datagrams sent to address4.
bool Covers(const UdpSocketEntry& e, const uint8_t address4[4], bool* exact) {
    static const uint8_t zero[16] = {};
    *exact = false;
    if (!e.v6) {
        *exact = std::memcmp(e.address, address4, 4) == 0;
        return *exact || std::memcmp(e.address, zero, 4) == 0;
    }
    // A socket on :: also takes IPv4 datagrams unless it is IPv6-only, and is counted either way.
    // exact stays false for IPv6 entries, even when a mapped address matches.
    if (std::memcmp(e.address, zero, 16) == 0) return true;
    static const uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(e.address, mappedPrefix, 12) != 0) return false;
    return std::memcmp(e.address + 12, address4, 4) == 0 || std::memcmp(e.address + 12, zero, 4) == 0;
}

}  // namespace

std::vector<UdpSocketEntry> ParseUdpTable(std::string_view text, bool v6) {
    std::vector<UdpSocketEntry> out;
    bool header = true;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (header) {  // the column names
            header = false;
            continue;
        }
        UdpSocketEntry e;
        if (ParseRow(line, v6, e)) out.push_back(e);
    }
    return out;
}

std::vector<UdpSocketEntry> ReadUdpTable(const std::string& netDir) {
    std::vector<UdpSocketEntry> out = ParseUdpTable(ReadFile(netDir + "/udp"), false);
    const std::vector<UdpSocketEntry> v6 = ParseUdpTable(ReadFile(netDir + "/udp6"), true);
    out.insert(out.end(), v6.begin(), v6.end());
    return out;
}

PortHolders HoldersOfPort(const std::vector<UdpSocketEntry>& table, const uint8_t address4[4], uint16_t port,
                          uid_t uid) {
    PortHolders h;
    for (const UdpSocketEntry& e : table) {
        bool exact = false;
        if (e.port != port || !Covers(e, address4, &exact)) continue;
        if (e.uid == uid) {
            h.user = true;
            h.userRxQueue += e.rxQueue;
            if (exact) h.userOnAddress = true;
        } else {
            h.others = true;
        }
    }
    return h;
}

bool LoopbackPortHeldOnlyBy(const std::vector<UdpSocketEntry>& table, uint16_t port, uid_t uid) {
    static const uint8_t loopback[4] = {127, 0, 0, 1};
    const PortHolders h = HoldersOfPort(table, loopback, port, uid);
    return port != 0 && h.userOnAddress && !h.others;
}

bool PeekDatagramSender(int fd, uint8_t address4[4], uint16_t* port) {
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    char byte = 0;
    ssize_t n = -1;
    do {
        // MSG_PEEK leaves the datagram for the next read, and MSG_DONTWAIT makes an empty queue
        // fail at once. One byte of buffer is enough as only the sender matters, and n == 0 is an
        // empty datagram, not an error.
        n = recvfrom(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    if (from.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&from);
        std::memcpy(address4, &in->sin_addr.s_addr, 4);
        *port = ntohs(in->sin_port);
        return true;
    }
    if (from.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&from);
        static const uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        // An IPv6 socket shows IPv4 senders as ::ffff:a.b.c.d; a real IPv6 sender does not fit
        // address4 and gives false.
        if (std::memcmp(in6->sin6_addr.s6_addr, mappedPrefix, 12) != 0) return false;
        std::memcpy(address4, in6->sin6_addr.s6_addr + 12, 4);
        *port = ntohs(in6->sin6_port);
        return true;
    }
    return false;
}

}  // namespace platform
