// CUrlGenerator: server list texts ("HTTP:10.0.0.1:8080;TCP:10.0.0.2:1089")
// turned into address records, ordered by round-trip time through the host's
// IWNetwork, and a web-service URL built from the best HTTP entry. Everything
// runs on the calling thread, which measuring blocks for up to kPingWindowMs.
// Measurements share one wake-up event: two at once on different threads
// stay correct but may wait longer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "platform/wintypes.h"

struct IComponentFactory;
namespace platform {
class Event;
}

struct ServerAddrItem {
    int32_t nType = 0;              // 1 TCP, 2 UDP, 3 HTTP
    uint32_t dwIP = 0;              // IPv4, network byte order (as inet_addr gives it)
    uint16_t wPort = 0;             // never 0 in a parsed record
    uint32_t dwPing = 0xFFFFFFFFu;  // round trip; 0xFFFFFFFF: no answer
};

// Time source and wait of a measurement; tests script both.
class IUrlPingClock {
public:
    virtual DWORD Now() = 0;
    // WAIT_OBJECT_0 when the event was signalled within `ms`, else WAIT_TIMEOUT.
    virtual DWORD Wait(platform::Event& event, DWORD ms) = 0;

protected:
    ~IUrlPingClock() = default;
};

class CUrlGenerator {
public:
    static constexpr int32_t kTcp = 1;
    static constexpr int32_t kUdp = 2;
    static constexpr int32_t kHttp = 3;
    static constexpr DWORD kPingWindowMs = 2000;
    static constexpr size_t kMaxBaseUrl = 28;  // characters, without the NUL

    virtual ~CUrlGenerator() = default;

    // Replaces `list` with the entries of `text` (filter 0: any protocol, else
    // only that one). Entries of another protocol, with an address that is no
    // dotted IPv4 (names are not resolved), or with a port that is not a
    // whole decimal 1..65535 are dropped. 1 when the list is not empty; 0
    // and the list untouched for a null text.
    static int ParseServerAddr(const char* text, int filter, std::list<ServerAddrItem>& list);
    // Measures every address at once within one window and sorts the list,
    // fastest first, unanswered last, equal times in their order. Without
    // the host's network the list stays as it is.
    static void SortByPing(IComponentFactory* factory, std::list<ServerAddrItem>& list);
    static void SortByPing(IComponentFactory* factory, std::list<ServerAddrItem>& list, IUrlPingClock& clock);
    // "HTTP://a.b.c.d:port" into `baseUrl` and that, "/" and `path` into
    // `url`, from the HTTP entry at `preferredIp` or else the fastest one
    // (the first when none answers). Capacities count char16_t with the NUL;
    // 0 when something is missing, no HTTP entry is left, or a result does
    // not fit.
    static int GeneratUrl(IComponentFactory* factory, const char16_t* path, const char* serverList, uint32_t unused,
                          uint32_t preferredIp, char16_t* url, size_t urlCapacity, char16_t* baseUrl,
                          size_t baseCapacity);
    static int GeneratUrl(IComponentFactory* factory, const char16_t* path, const char* serverList, uint32_t unused,
                          uint32_t preferredIp, char16_t* url, size_t urlCapacity, char16_t* baseUrl,
                          size_t baseCapacity, IUrlPingClock& clock);
};
