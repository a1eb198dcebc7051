/*
 * Turns a text of servers, written as protocol:address:port and separated by semicolons, into
 * records, and picks or sorts them by ping time. GeneratUrl takes the preferred server if it is
 * listed and otherwise the fastest one, then builds the base and the full address from it.
 * SortByPing and GeneratUrl share Measure, which starts the pings, waits for the answers within
 * one time window and stops them again. Time comes in through IUrlPingClock, so a caller can
 * supply another clock than the system's.
 */
#include "webservice/urlgenerator.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/addrhelpers.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/iwnetwork.h"
#include "platform/threadmsg.h"

namespace {

class SystemClock final : public IUrlPingClock {
public:
    DWORD Now() override { return platform::GetTickCount(); }
    DWORD Wait(platform::Event& event, DWORD ms) override { return event.Wait(ms); }
};

// Compares with capitals only, because ParseServerAddr has already raised the whole text. No
// protocol may have the value 0: ParseEntry reads it as unknown, and as a filter it lets every
// known protocol through.
int32_t ProtocolOf(const std::string& name) {
    if (name == "TCP") return CUrlGenerator::kTcp;
    if (name == "UDP") return CUrlGenerator::kUdp;
    if (name == "HTTP") return CUrlGenerator::kHttp;
    return 0;
}

// A whole decimal port 1..65535; 0 for anything else ("80xyz", "65616").
uint16_t PortOf(const std::string& text) {
    // Five digits at most keep the value below 100000, so the sum cannot overflow and 70000 is
    // left to the range check.
    if (text.empty() || text.size() > 5) return 0;
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

// The record is filled in only after every check has passed, so a refused entry leaves it
// untouched.
bool ParseEntry(const std::string& entry, int filter, ServerAddrItem* item) {
    const size_t first = entry.find(':');
    if (first == std::string::npos) return false;
    const int32_t protocol = ProtocolOf(entry.substr(0, first));
    // An unknown protocol could never be used for what the caller filters.
    if (protocol == 0) return false;
    if (filter != 0 && filter != protocol) return false;
    const size_t second = entry.find(':', first + 1);
    if (second == std::string::npos) return false;
    const std::string address = entry.substr(first + 1, second - first - 1);
    // The address stays in network byte order, and the preferred address is compared with it in
    // that form. The broadcast address equals INADDR_NONE and is refused as well.
    const in_addr_t ip = inet_addr(address.c_str());
    if (ip == INADDR_NONE) return false;
    const uint16_t port = PortOf(entry.substr(second + 1));
    if (port == 0) return false;
    item->nType = protocol;
    item->dwIP = static_cast<uint32_t>(ip);
    item->wPort = port;
    // All bits set means no answer yet; Measure and the sorting rely on it being larger than any
    // real time.
    item->dwPing = 0xFFFFFFFFu;
    return true;
}

// The caller owns the reference returned here and hands it to Measure, which releases it.
IWNetwork* QueryNetwork(IComponentFactory* factory) {
    IWNetwork* network = nullptr;
    if (factory == nullptr || FAILED(factory->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&network))))
        return nullptr;
    return network;
}

// Starts every measurement, then waits until all have answered or the window
// is over; `best`, when given, follows the fastest record (first on ties).
void Measure(IWNetwork* network, std::list<ServerAddrItem>& list, IUrlPingClock& clock, ServerAddrItem* best) {
    // The host may still deliver an answer after StopPing has returned, so
    // the event is never destroyed while the program runs; a stale signal
    // only causes one more reading round.
    static platform::Event event(false, false);
    // Drops a signal left by an earlier measurement. This has to come before the first ping, or a
    // fresh answer could be lost.
    event.Reset();
    const GRAIN_NOTIFY notify = MakeEventNotify(&event);
    for (const ServerAddrItem& item : list) network->StartPing(item.dwIP, &notify);
    const DWORD start = clock.Now();
    bool allAnswered = list.empty();
    while (!allAnswered) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32.
        const DWORD elapsed = clock.Now() - start;
        if (elapsed >= CUrlGenerator::kPingWindowMs) break;
        // Waits only for what is left of the window, so the limit holds for all servers together
        // and not for each one.
        if (clock.Wait(event, CUrlGenerator::kPingWindowMs - elapsed) != WAIT_OBJECT_0) break;
        allAnswered = true;
        // One event serves all pings and does not tell who answered, so each round reads every
        // record again.
        for (ServerAddrItem& item : list) {
            network->GetPingResult(item.dwIP, nullptr, nullptr, &item.dwPing);
            if (item.dwPing == 0xFFFFFFFFu) allAnswered = false;
            // An unanswered record is never smaller than the starting value, so without any answer
            // the first server stays chosen.
            if (best != nullptr && item.dwPing < best->dwPing) *best = item;
        }
    }
    for (const ServerAddrItem& item : list) network->StopPing(item.dwIP, &notify);
    // Gives back the reference from QueryNetwork; the caller must not use the pointer after this.
    network->Release();
}

bool WriteWide(const std::u16string& text, char16_t* out, size_t capacity) {
    if (text.size() + 1 > capacity) return false;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = u'\0';
    return true;
}

}  // namespace

int CUrlGenerator::ParseServerAddr(const char* text, int filter, std::list<ServerAddrItem>& list) {
    if (text == nullptr) return 0;
    // A null text leaves the caller's list as it was, while any other text empties it even if no
    // entry is valid.
    list.clear();
    std::string upper(text);
    // The characters pass through unsigned char because toupper is undefined for negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    size_t begin = 0;
    // For "A;B" the pieces start at 0 and 2, and the next start, 4, lies past the size of 3 and
    // ends the loop. Empty pieces, as in ";;", are skipped.
    while (begin <= upper.size()) {
        size_t end = upper.find(';', begin);
        if (end == std::string::npos) end = upper.size();
        ServerAddrItem item;
        if (end > begin && ParseEntry(upper.substr(begin, end - begin), filter, &item)) list.push_back(item);
        begin = end + 1;
    }
    return list.empty() ? 0 : 1;
}

void CUrlGenerator::SortByPing(IComponentFactory* factory, std::list<ServerAddrItem>& list) {
    SystemClock clock;
    SortByPing(factory, list, clock);
}

void CUrlGenerator::SortByPing(IComponentFactory* factory, std::list<ServerAddrItem>& list, IUrlPingClock& clock) {
    IWNetwork* network = QueryNetwork(factory);
    // Without a network component the list keeps the order of the text.
    if (network == nullptr) return;
    Measure(network, list, clock, nullptr);
    // Stable: equal times keep their order; unanswered (0xFFFFFFFF) last.
    list.sort([](const ServerAddrItem& a, const ServerAddrItem& b) { return a.dwPing < b.dwPing; });
}

int CUrlGenerator::GeneratUrl(IComponentFactory* factory, const char16_t* path, const char* serverList, uint32_t unused,
                              uint32_t preferredIp, char16_t* url, size_t urlCapacity, char16_t* baseUrl,
                              size_t baseCapacity) {
    SystemClock clock;
    return GeneratUrl(factory, path, serverList, unused, preferredIp, url, urlCapacity, baseUrl, baseCapacity, clock);
}

int CUrlGenerator::GeneratUrl(IComponentFactory* factory, const char16_t* path, const char* serverList, uint32_t,
                              uint32_t preferredIp, char16_t* url, size_t urlCapacity, char16_t* baseUrl,
                              size_t baseCapacity, IUrlPingClock& clock) {
    if (path == nullptr || serverList == nullptr || factory == nullptr || url == nullptr || baseUrl == nullptr)
        return 0;
    std::list<ServerAddrItem> list;
    if (ParseServerAddr(serverList, kHttp, list) == 0) return 0;
    // A listed preferred address wins without any ping, and its first entry supplies the port.
    auto chosen = std::find_if(list.begin(), list.end(),
                               [preferredIp](const ServerAddrItem& item) { return item.dwIP == preferredIp; });
    ServerAddrItem best = list.front();
    if (chosen != list.end()) {
        best = *chosen;
    } else {
        IWNetwork* network = QueryNetwork(factory);
        if (network == nullptr) return 0;
        best.dwPing = 0xFFFFFFFFu;
        Measure(network, list, clock, &best);
    }
    // Fifteen characters of a dotted address and the closing zero.
    char16_t address[16] = {};
    IPv4ToStringW(best.dwIP, address);
    std::u16string base = u"HTTP://";
    base += address;
    base += u':';
    for (const char c : std::to_string(best.wPort)) base += static_cast<char16_t>(c);
    const std::u16string full = base + u"/" + path;
    // Both sizes are checked before either buffer is written, so a failure leaves both untouched.
    if (full.size() + 1 > urlCapacity || base.size() + 1 > baseCapacity) return 0;
    WriteWide(base, baseUrl, baseCapacity);
    WriteWide(full, url, urlCapacity);
    return 1;
}
