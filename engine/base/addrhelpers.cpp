/*
 * Converts, resolves and classifies network addresses and sets the blocking mode of sockets. The
 * IPv4 routines share one convention: the first octet sits in the lowest byte of the integer, and
 * text is written by IPv4BytesToString. Output buffers carry no size, so callers must provide room
 * for the longest form. Conversions to text return the length written, or 0 on bad input.
 */
#include "base/addrhelpers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

// The longest result is 15 characters, so out needs 16 bytes with the terminator.
int IPv4BytesToString(const unsigned char* bytes, char* out) {
    if (!bytes || !out) return 0;
    return std::sprintf(out, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Shifting from the low byte up gives the octets in order: 0x0100007F becomes 127.0.0.1.
int IPv4ToString(uint32_t address, char* out) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(address), static_cast<unsigned char>(address >> 8),
                                    static_cast<unsigned char>(address >> 16),
                                    static_cast<unsigned char>(address >> 24)};
    return IPv4BytesToString(bytes, out);
}

int IPv4ToStringW(uint32_t address, char16_t* out) {
    if (!out) return 0;
    char text[16];
    int n = IPv4ToString(address, text);
    // The bound includes n so that the terminator is copied as well.
    for (int i = 0; i <= n; ++i) out[i] = static_cast<char16_t>(text[i]);
    return n;
}

// Groups are written in full, without shortening zeros: eight of 4 digits plus 7 colons make 39
// characters, so out needs 40 bytes.
int IPv6ToString(const unsigned char* bytes, char* out) {
    if (!bytes || !out) return 0;
    unsigned g[8];
    for (int i = 0; i < 8; ++i) g[i] = (static_cast<unsigned>(bytes[2 * i]) << 8) | bytes[2 * i + 1];
    return std::sprintf(out, "%04X:%04X:%04X:%04X:%04X:%04X:%04X:%04X", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
}

// As the family decides the form, out must have the 40 bytes of the IPv6 case. A null or other
// address gives an empty string and 0.
int SockAddrToString(const sockaddr* address, char* out) {
    if (!out) return 0;
    if (address && address->sa_family == AF_INET) {
        auto in4 = reinterpret_cast<const sockaddr_in*>(address);
        return IPv4BytesToString(reinterpret_cast<const unsigned char*>(&in4->sin_addr), out);
    }
    if (address && address->sa_family == AF_INET6) {
        auto in6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IPv6ToString(in6->sin6_addr.s6_addr, out);
    }
    out[0] = 0;
    return 0;
}

unsigned short GetSockAddrPort(const sockaddr* address) {
    if (!address) return 0;
    if (address->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    if (address->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
    return 0;
}

int ResolveHostAddress(const char* host, char* out) {
    if (!host || !out) return 0;
    // Numeric text is written back in its dotted form (not copied), so the
    // output never exceeds 16 bytes whatever the input's length.
    in_addr_t numeric = inet_addr(host);
    if (numeric != INADDR_NONE) {
        IPv4ToString(numeric, out);
        return 1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return 0;
    int ok = 0;
    // The first IPv4 entry wins, and the list is freed on success and failure alike.
    for (addrinfo* ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            IPv4ToString(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr, out);
            ok = 1;
            break;
        }
    }
    freeaddrinfo(result);
    return ok;
}

namespace GRAINLIB {
namespace detail {

// On entry count is the capacity of out, on return the number stored; further interfaces are left
// out once it is full.
void CollectAddressList(const ifaddrs* list, std::string* out, unsigned* count, bool withLoopback) {
    const unsigned capacity = *count;
    unsigned stored = 0;
    for (const ifaddrs* ifa = list; ifa && stored < capacity; ifa = ifa->ifa_next) {
        // An interface may have no address at all, so the null test must precede the family test.
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET) continue;
        char text[16];
        IPv4BytesToString(
            reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr)->sin_addr),
            text);
        if (!withLoopback && std::strcmp(text, "127.0.0.1") == 0) continue;
        if (std::strcmp(text, "255.255.255.255") == 0) continue;
        out[stored++] = text;
    }
    *count = stored;
}

}  // namespace detail
}  // namespace GRAINLIB

// A return of 1 can come with a count of 0. If getifaddrs fails, count keeps the caller's
// capacity, so check the result first.
int GetLocalAddressList(std::string* out, unsigned* count, bool withLoopback) {
    if (!out || !count || *count == 0) return 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    GRAINLIB::detail::CollectAddressList(list, out, count, withLoopback);
    freeifaddrs(list);
    return 1;
}

// Besides the private ranges, first octet 0 and link-local 169.254 count as private. For second
// octets after 172, 16 to 31 match: 20 gives 1, 32 gives 0.
int IsPrivateIPv4(uint32_t address) {
    const unsigned a = address & 0xFF;
    const unsigned b = (address >> 8) & 0xFF;
    if (a == 0 || a == 10) return 1;
    if (a == 169 && b == 254) return 1;
    if (a == 172 && b >= 16 && b <= 31) return 1;
    if (a == 192 && b == 168) return 1;
    return 0;
}

int SetSocketNonBlocking(SOCKET socket, bool nonBlocking) {
    if (socket == INVALID_SOCKET) return 0;
    int on = nonBlocking ? 1 : 0;
    return ioctl(socket, FIONBIO, &on) == 0 ? 1 : 0;
}
