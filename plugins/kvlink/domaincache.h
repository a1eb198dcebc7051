// Host names of server-address lists, resolved to one IPv4 address each and
// kept for five minutes, so that the many connects and reconnects of a
// meeting do not each pay for a name lookup. Failed lookups are not kept.
#pragma once

#include <functional>
#include <list>
#include <string>

#include "base/wlock.h"
#include "platform/wintypes.h"
#include "tickclock.h"

class CDomainCache {
public:
    static constexpr DWORD kLifetimeMs = 300000;
    static constexpr DWORD kNoAddress = 0xFFFFFFFFu;  // INADDR_NONE

    // Looks `name` up; true with the first IPv4 address (network order) when
    // it resolves. The default asks the system resolver.
    using Resolver = std::function<bool(const char* name, DWORD* address)>;
    using Clock = TickClock;

    CDomainCache();
    virtual ~CDomainCache();
    CDomainCache(const CDomainCache&) = delete;
    CDomainCache& operator=(const CDomainCache&) = delete;

    // 0 for a null name; kNoAddress when the name does not resolve (a lookup
    // that reports 0.0.0.0 or 255.255.255.255 counts as failed as well).
    DWORD Resolve(const char* name);

    // Empty arguments restore the defaults. Set before concurrent use.
    void SetResolver(Resolver resolver);
    void SetClock(Clock clock);

    // Number of names kept (for tests).
    size_t Size();

    static bool SystemResolve(const char* name, DWORD* address);

private:
    struct Entry {
        std::string name;
        DWORD address;
        DWORD resolveTime;
    };

    bool Lookup(const char* name, DWORD* address);

    GRAINLIB::WLock m_lock;
    std::list<Entry> m_entries;
    Resolver m_resolver;
    Clock m_clock;
};
