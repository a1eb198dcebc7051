// Where the media server is: "MEDIA:host:port", the host a name, an IPv4
// address or an IPv6 one (bare or in brackets), resolved on the network
// thread's behalf by a thread of its own, so that neither the user's thread
// nor a stop ever waits on a slow name server.
#pragma once

#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

namespace medley {

// The host and port of "MEDIA:host:port"; false for anything else.
bool ParseMediaAddr(const char* addr, std::string* host, unsigned short* port);

// The addresses of host (with port), in the order to try them. False with
// *error (a resolver's text) when none, or when stopped() said so first
// (checked whenever wakeFd becomes readable; the caller drains it).
bool ResolveMediaHost(const std::string& host, unsigned short port, int wakeFd, const std::function<bool()>& stopped,
                      std::vector<sockaddr_storage>* out, std::string* error);

// The same address with another port.
sockaddr_storage WithPort(const sockaddr_storage& addr, unsigned short port);
socklen_t AddrLength(const sockaddr_storage& addr);

}  // namespace medley
