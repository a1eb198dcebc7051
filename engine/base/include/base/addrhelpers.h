// IPv4/IPv6 address text, name resolution and the local address list.
// A 32-bit IPv4 value holds the first octet in its lowest byte (network
// order, as in_addr keeps it).
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

struct sockaddr;
struct ifaddrs;

// "%d.%d.%d.%d"; return the characters written. `out` holds at least 16.
int IPv4ToString(uint32_t address, char* out);
int IPv4ToStringW(uint32_t address, char16_t* out);
int IPv4BytesToString(const unsigned char* bytes, char* out);
// Eight groups "%04X:...", no shortening; `out` holds at least 40.
int IPv6ToString(const unsigned char* bytes, char* out);
// IPv4 or IPv6 text of the address, "" for other families.
int SockAddrToString(const sockaddr* address, char* out);
// Port in host order for IPv4 and IPv6, else 0.
unsigned short GetSockAddrPort(const sockaddr* address);

// Dotted IPv4 text of a host (numeric text or a name); 1, or 0 with `out`
// untouched. `out` holds at least 16 bytes.
int ResolveHostAddress(const char* host, char* out);

// The machine's IPv4 addresses: *count is the capacity of `out` on entry and
// the number stored on return. 127.0.0.1 only with `withLoopback`;
// 255.255.255.255 never. 0 for a null array, no capacity or a failed query.
int GetLocalAddressList(std::string* out, unsigned* count, bool withLoopback);

// 1 for 0.0.0.0/8, 10/8, 169.254/16, 172.16/12 and 192.168/16.
int IsPrivateIPv4(uint32_t address);

// 1 after setting (or clearing) non-blocking mode, 0 on failure.
int SetSocketNonBlocking(SOCKET socket, bool nonBlocking);

namespace GRAINLIB {
namespace detail {
// The filtering of GetLocalAddressList over an interface list.
void CollectAddressList(const ifaddrs* list, std::string* out, unsigned* count, bool withLoopback);
}  // namespace detail
}  // namespace GRAINLIB
