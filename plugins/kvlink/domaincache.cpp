/*
 * Answers name lookups from a list of earlier results and asks the resolver only when a name is
 * new or its entry has expired. Resolve holds the lock during the lookup too, so a slow one delays
 * other callers, but two threads never look up the same new name side by side.
 */
#include "domaincache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "kvtrace.h"

namespace {
constexpr const char* kSrc = "sessionmanager/domaincache";
}

CDomainCache::CDomainCache() = default;

CDomainCache::~CDomainCache() = default;

void CDomainCache::SetResolver(Resolver resolver) { m_resolver = std::move(resolver); }

void CDomainCache::SetClock(Clock clock) { m_clock = std::move(clock); }

size_t CDomainCache::Size() {
    GRAINLIB::WAutoLock lk(&m_lock);
    return m_entries.size();
}

bool CDomainCache::SystemResolve(const char* name, DWORD* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return false;
    bool found = false;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        found = true;
        break;
    }
    freeaddrinfo(list);
    return found;
}

bool CDomainCache::Lookup(const char* name, DWORD* address) {
    DWORD a = 0;
    const bool ok = m_resolver ? m_resolver(name, &a) : SystemResolve(name, &a);
    // Neither value names a server: taking one would connect somewhere else.
    if (!ok || a == 0 || a == kNoAddress) return false;
    *address = a;
    return true;
}

DWORD CDomainCache::Resolve(const char* name) {
    if (!name) return 0;
    GRAINLIB::WAutoLock lk(&m_lock);
    const DWORD now = ReadClock(m_clock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->name != name) continue;
        // Unsigned subtraction keeps the age right when the tick count wraps: resolved at
        // 4294967000 and read at 704, the entry is 1000 ms old.
        if (now - it->resolveTime < kLifetimeMs) return it->address;
        DWORD address = 0;
        if (Lookup(name, &address)) {
            it->address = address;
            it->resolveTime = now;
            KVTRACE(kSrc, "Resolve Domain: %s,IP: %u.\n", name, address);
            return address;
        }
        // The erase invalidates the iterator, so the loop must end here. Control then reaches the
        // lookup below, which asks once more before the name is given up.
        m_entries.erase(it);
        KVTRACE(kSrc, "Resolve Domain Failed: %u.\n", kNoAddress);
        break;
    }
    DWORD address = 0;
    if (!Lookup(name, &address)) return kNoAddress;
    // Reached only on success, so a name that failed is asked for again on the next call.
    m_entries.push_back(Entry{name, address, now});
    KVTRACE(kSrc, "Resolve Domain: %s,IP: %u.\n", name, address);
    return address;
}
