/*
 * Turns a "MEDIA:host:port" text into socket addresses without tying the caller to a slow name
 * server. A host that is already a numeric address resolves on the spot; any other goes to a
 * detached thread, while the caller polls that thread's pipe beside its own wake descriptor. The
 * small helpers at the end serve IPv4 and IPv6 addresses alike.
 */
#include "medley/mediaaddress.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace medley {

// The last colon ends the host, so the colons inside a bracketed IPv6 address stay in the name.
// host and port are written only on success.
bool ParseMediaAddr(const char* addr, std::string* host, unsigned short* port) {
    if (!addr) return false;
    const std::string text(addr);
    if (text.compare(0, 6, "MEDIA:") != 0) return false;
    const size_t colon = text.rfind(':');
    if (colon <= 6) return false;
    std::string name = text.substr(6, colon - 6);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (name.empty()) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + colon + 1, &end, 10);
    // An empty port parses as 0 and an overflowing one as ULONG_MAX, so the range check refuses
    // both; *end refuses trailing text, as in "80x".
    if (!end || *end || value == 0 || value > 65535) return false;
    *host = name;
    *port = static_cast<unsigned short>(value);
    return true;
}

namespace {
// Owned jointly by the waiting caller and the lookup thread: the pipe closes when the last of them
// lets go, so a thread that outlives its caller still writes to an open pipe.
struct Lookup {
    std::mutex lock;
    int pipe[2] = {-1, -1};
    int result = 0;
    std::vector<sockaddr_storage> addrs;
    ~Lookup() {
        for (int fd : pipe)
            if (fd >= 0) ::close(fd);
    }
};

int Resolve(const std::string& host, unsigned short port, int flags, std::vector<sockaddr_storage>* out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int r = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (r != 0) return r;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage addr{};
        std::memcpy(&addr, a->ai_addr, a->ai_addrlen);
        out->push_back(addr);
    }
    ::freeaddrinfo(list);
    return out->empty() ? EAI_NONAME : 0;
}
}  // namespace

bool ResolveMediaHost(const std::string& host, unsigned short port, int wakeFd, const std::function<bool()>& stopped,
                      std::vector<sockaddr_storage>* out, std::string* error) {
    out->clear();
    // An address needs no name server.
    if (Resolve(host, port, AI_NUMERICHOST, out) == 0) return true;
    out->clear();
    auto lookup = std::make_shared<Lookup>();
    if (::pipe2(lookup->pipe, O_CLOEXEC) != 0) {
        *error = "no pipe";
        return false;
    }
    // Left to finish on its own when the caller stops first.
    std::thread([lookup, host, port] {
        std::vector<sockaddr_storage> addrs;
        const int r = Resolve(host, port, AI_ADDRCONFIG, &addrs);
        {
            std::lock_guard<std::mutex> hold(lookup->lock);
            lookup->result = r;
            lookup->addrs = std::move(addrs);
        }
        // Sent after the result is stored, so whoever the byte wakes finds it complete.
        const char c = 1;
        (void)!::write(lookup->pipe[1], &c, 1);
    }).detach();
    for (;;) {
        // Rebuilt each round with revents at 0, so after an interrupted poll both tests below fail
        // and the wait simply resumes.
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {lookup->pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            *error = "poll failed";
            return false;
        }
        if (fds[1].revents & POLLIN) break;
        if ((fds[0].revents & POLLIN) && stopped()) {
            *error = "stopped";
            return false;
        }
    }
    std::lock_guard<std::mutex> hold(lookup->lock);
    if (lookup->result != 0) {
        *error = ::gai_strerror(lookup->result);
        return false;
    }
    *out = lookup->addrs;
    return true;
}

sockaddr_storage WithPort(const sockaddr_storage& addr, unsigned short port) {
    sockaddr_storage copy = addr;
    if (copy.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(copy).sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in&>(copy).sin_port = htons(port);
    return copy;
}

// Treating whatever is not IPv6 as IPv4 fits Resolve, which keeps just these two families.
socklen_t AddrLength(const sockaddr_storage& addr) {
    return addr.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

}  // namespace medley
