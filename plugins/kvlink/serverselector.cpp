/*
 * Orders candidate servers by probing them and comparing round-trip times. A caller of
 * SelectServers parses its list, takes what it can from the ping cache, starts probes for the rest
 * and blocks; the selector thread collects the answers, applies DecisionRule and releases
 * m_decision, after which the caller sorts. m_pingLock guards the cache, wait items, pending
 * probes and candidates that both sides share, while m_selectLock admits one selection at a time
 * and is taken first where both are needed. Init must precede Start, or no ping socket is opened.
 */
#include "serverselector.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "addrtext.h"
#include "base/addrhelpers.h"
#include "kvtrace.h"
#include "platform/threadmsg.h"
#include "sessionpacket.h"

namespace {

constexpr const char* kSrc = "sessionmanager/serverselector";

using kvlink::Dotted;

// Rank of an address type in the order UDP, KCP, TCP, HTTP.
int TypeRank(WORD type) {
    switch (type) {
        case ADDR_TYPE_UDP:
            return 0;
        case ADDR_TYPE_KCP:
            return 1;
        case ADDR_TYPE_TCP:
            return 2;
        default:
            return 3;
    }
}

bool SameEndpoint(const ServerEndpoint& a, const ServerEndpoint& b) {
    return a.address == b.address && a.port == b.port && a.addrType == b.addrType;
}

// True when a comes before b.
bool Better(const ServerItem& a, const ServerItem& b) {
    if (a.preferred != b.preferred) return a.preferred != 0;
    if (a.reachable != b.reachable) return a.reachable != 0;
    // The type outranks the ping: a UDP server at 200 ms comes before a TCP one at 10 ms if both
    // are equally preferred and reachable.
    if (a.server.addrType != b.server.addrType) return TypeRank(a.server.addrType) < TypeRank(b.server.addrType);
    // 64-bit: a reply can carry any tick, and doubling must not wrap.
    const uint64_t va = a.pingValue;
    const uint64_t vb = b.pingValue;
    if ((a.fromName != 0) == (b.fromName != 0)) return va < vb;
    // A server given by name may take up to twice as long: named 90 beats unnamed 50, as 90 < 100.
    // At exactly 100 to 50 neither is better.
    if (a.fromName) return va < 2 * vb;
    return 2 * va < vb;
}

WORD ProtocolType(std::string word) {
    for (char& c : word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (word == "UDP") return ADDR_TYPE_UDP;
    if (word == "TCP") return ADDR_TYPE_TCP;
    if (word == "HTTP") return ADDR_TYPE_HTTP;
    if (word == "KCP") return ADDR_TYPE_KCP;
    return 0;
}

// The port as atoi reads it, cut to 16 bits.
WORD PortValue(const std::string& text) {
    // Text without leading digits gives 0 and 65536 is cut to 0, both of which ParseServerList
    // skips; 70000 becomes 4464.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<WORD>(static_cast<int>(v));
}

}  // namespace

CServerSelector::CServerSelector() : m_decision(std::make_unique<GRAINLIB::WSemaphore>(0, 1)) {}

CServerSelector::~CServerSelector() { Stop(); }

DWORD CServerSelector::Now() const { return ReadClock(m_clock); }

void CServerSelector::SetClock(Clock clock) {
    // Copied here and moved below, so that ping ages and the domain cache follow one clock.
    m_clock = clock;
    m_domainCache.SetClock(std::move(clock));
}

bool CServerSelector::Init(IWNetwork* network, CMsgWriter* writer) {
    if (!network || !writer) return false;
    m_network = network;
    m_writer = writer;
    return true;
}

bool CServerSelector::Start() {
    // Set before the thread runs: the thread clears the flag when it ends, and setting it
    // afterwards could overwrite that.
    m_threadActive = true;
    if (!StartThread(true, nullptr)) {
        m_threadActive = false;
        KVTRACE(kSrc, "CServerSelector thread start failed. err:%d\n", errno);
        return false;
    }
    if (m_network && m_pingSocket == 0) {
        GRAIN_NOTIFY notify{};
        GetThreadNotify(&notify, kMsgPingReply);
        // Takes the first port of the range that opens. If none does, Start still succeeds and
        // Probe relies on StartPing alone.
        for (DWORD port = kFirstPingPort; port <= kLastPingPort; ++port) {
            const DWORD sock = m_network->CreateUdp(0, static_cast<WORD>(port), 0, &notify);
            if (sock) {
                m_pingSocket = sock;
                break;
            }
        }
    }
    return true;
}

void CServerSelector::Stop() {
    // Stopped before the lock is taken, because the thread takes m_pingLock itself on its way out.
    StopThread();
    m_threadActive = false;
    GRAINLIB::WAutoLock lk(&m_pingLock);
    if (m_network) {
        // The thread closes it when it ends; this covers a thread that never ran.
        if (const DWORD sock = m_pingSocket.exchange(0)) m_network->CloseUdp(sock);
        GRAIN_NOTIFY notify{};
        for (const PendingPing& p : m_pending) m_network->StopPing(p.address, &notify);
    }
    m_pingCache.clear();
    m_waitItems.clear();
    m_candidates.clear();
    m_pending.clear();
    m_network = nullptr;
    m_writer = nullptr;
}

void CServerSelector::SetPreferAddr(DWORD address) {
    KVTRACE(kSrc, "SetPreferAddr : %s.\n", Dotted(address).c_str());
    // Read by PrepareCandidates, so a change takes effect with the next selection.
    m_preferAddr = address;
}

bool CServerSelector::ParseServerList(const char* text, std::vector<ServerItem>* out, DWORD mask) {
    if (!out) return false;
    out->clear();
    if (!text) return false;
    DWORD mode = 0;
    if (m_network) m_network->GetMode(&mode);
    const bool resolveAll = mode == WNET_MODE_DIRECT;
    const std::string all(text);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(pos, end - pos);
        pos = end + 1;
        const size_t first = entry.find(':');
        const size_t last = entry.rfind(':');
        // An entry reads type:host:port, as in udp:host:8000; with fewer than two colons it is
        // skipped.
        if (first == std::string::npos || first == last) continue;
        const WORD type = ProtocolType(entry.substr(0, first));
        if (type == 0 || (mask & type) == 0) continue;
        const std::string host = entry.substr(first + 1, last - first - 1);
        DWORD address = inet_addr(host.c_str());
        DWORD fromName = 0;
        if (address == INADDR_NONE) {
            // Outside direct mode a name is looked up only while the list is still empty, so one
            // known server spares further lookups.
            if (host.empty() || (!out->empty() && !resolveAll)) continue;
            address = m_domainCache.Resolve(host.c_str());
            if (address == CDomainCache::kNoAddress || address == 0) continue;
            fromName = 1;
        }
        const WORD port = PortValue(entry.substr(last + 1));
        if (port == 0) continue;
        const ServerEndpoint s{address, port, type};
        auto same = std::find_if(out->begin(), out->end(),
                                 [&](const ServerItem& item) { return SameEndpoint(item.server, s); });
        if (same != out->end()) {
            // A duplicate adds no entry, but an endpoint given both by number and by name counts
            // as named, which favours it in Better.
            same->fromName |= fromName;
            continue;
        }
        out->push_back(ServerItem{s, kNoPingValue, 1, 0, fromName, 0});
    }
    return !out->empty();
}

bool CServerSelector::SelectServers(const char* text, std::vector<ServerEndpoint>* out, DWORD mask, bool waitForAll) {
    std::vector<ServerItem> items;
    // On false, *out keeps what it held.
    if (!ParseServerList(text, &items, mask)) return false;
    SortServers(items, out, waitForAll);
    return true;
}

void CServerSelector::SortServers(const std::vector<ServerItem>& candidates, std::vector<ServerEndpoint>* out,
                                  bool waitForAll) {
    if (!m_network || candidates.empty() || !out) return;
    // Held to the end, as m_candidates, m_waiting and m_decision serve a single selection.
    GRAINLIB::WAutoLock selection(&m_selectLock);
    {
        // Released before the wait, or the selector thread could not record any answer.
        GRAINLIB::WAutoLock lk(&m_pingLock);
        m_waitForAll = waitForAll ? 1 : 0;
        m_waiting = 1;
        m_candidates = candidates;
        const DWORD now = Now();
        ExpirePingCache(now);
        PrepareCandidates(now);
    }
    // HandleMessage has no branch for this message: its arrival alone makes the thread run
    // PeriodicCheck, so a fully cached list is decided at once.
    PostThreadMsg(kMsgSelect, 0, 0);
    WaitForDecision();
    GRAINLIB::WAutoLock lk(&m_pingLock);
    // A decision can fall while slower probes are still out. Candidates without a value are
    // dropped, so the result may be shorter than the input.
    m_candidates.erase(std::remove_if(m_candidates.begin(), m_candidates.end(),
                                      [](const ServerItem& c) { return c.pingValue == kNoPingValue; }),
                       m_candidates.end());
    // Stable, so servers of equal rank keep the order of the caller's list.
    std::stable_sort(m_candidates.begin(), m_candidates.end(), Better);
    out->clear();
    for (const ServerItem& c : m_candidates) out->push_back(c.server);
    m_candidates.clear();
    m_waitForAll = 0;
}

void CServerSelector::WaitForDecision() {
    // Measured in real time and not by m_clock, so a replaced clock cannot stretch the limit.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (!m_threadActive) {
            KVTRACE(kSrc, "Server selector thread is not running,so decide without waiting.\n");
            ForceDecision();
            return;
        }
        // Waits in steps, so that the end of the selector thread is noticed between them.
        if (m_decision->Wait(kWaitStepMs) == WAIT_OBJECT_0) return;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= kSelectionWaitLimitMs) {
            KVTRACE(kSrc, "Server selection wait timeout,so decide now,waited = %d.\n", static_cast<int>(waited));
            ForceDecision();
            return;
        }
    }
}

// Nothing more will answer in time: every probe still out counts as
// unanswered, as after its time-out.
void CServerSelector::ForceDecision() {
    {
        GRAINLIB::WAutoLock lk(&m_pingLock);
        // RemovePending erases every entry of the address, so the list shrinks on each pass. The
        // time-out value keeps these servers in the result, ranked by a slow ping.
        while (!m_pending.empty()) {
            const DWORD address = m_pending.front().address;
            RemovePending(address, kProbeTimeoutMs);
        }
        m_waitItems.clear();
        // Called for its first step, which copies cached values into the candidates; the verdict
        // itself does not matter here.
        DecisionRule(Now());
        // Cleared under the lock, so PeriodicCheck does not release m_decision for this selection
        // later.
        m_waiting = 0;
    }
    // A release that raced with the forced decision must not be left for the
    // next selection.
    m_decision->Wait(0);
}

void CServerSelector::UpdateAbleConnected(const ServerEndpoint& server, DWORD ableConnected) {
    // Waits for a running selection to end. The locks are taken in the same order as in
    // SortServers, as the reverse order could deadlock.
    GRAINLIB::WAutoLock selection(&m_selectLock);
    GRAINLIB::WAutoLock lk(&m_pingLock);
    for (ServerItem& item : m_pingCache) {
        // The whole endpoint must match: a failed TCP port says nothing about UDP at the same
        // address. An endpoint that is not cached is ignored.
        if (!SameEndpoint(item.server, server)) continue;
        if (item.reachable != ableConnected) {
            item.reachable = ableConnected;
            KVTRACE(kSrc, "UpdateAbleConnected IP %s,bAbleConnected = %d,Ping Value = %d.\n",
                    Dotted(server.address).c_str(), ableConnected, item.pingValue);
        }
        return;
    }
}

std::vector<ServerItem> CServerSelector::PingCacheSnapshot() {
    GRAINLIB::WAutoLock lk(&m_pingLock);
    return m_pingCache;
}

bool CServerSelector::AwaitingDecision() {
    GRAINLIB::WAutoLock lk(&m_pingLock);
    return m_waiting != 0;
}

void CServerSelector::ExpirePingCache(DWORD now) {
    for (auto it = m_pingCache.begin(); it != m_pingCache.end();) {
        // Unsigned subtraction survives a wrap of the tick counter: a ping at 4294967290 seen at
        // 10 is 16 ms old.
        if (now - it->pingTime >= kCacheLifeMs) {
            KVTRACE(kSrc,
                    "Ping cache value timeout,IP %s,Port = %d,AddrType = %d,Value = %d,CurTime = %u,LastPingTme = "
                    "%u.\n",
                    Dotted(it->server.address).c_str(), it->server.port, it->server.addrType, it->pingValue, now,
                    it->pingTime);
            it = m_pingCache.erase(it);
        } else {
            ++it;
        }
    }
}

void CServerSelector::PrepareCandidates(DWORD now) {
    auto sharesNamed = [](const std::vector<ServerItem>& list, DWORD address) {
        return std::any_of(list.begin(), list.end(),
                           [&](const ServerItem& i) { return i.fromName && i.server.address == address; });
    };
    // Being named belongs to the address, not the endpoint. The mark passes from the candidates to
    // the cache and wait items, then back, so it also reaches later selections that list the
    // address by number.
    for (ServerItem& e : m_pingCache)
        if (sharesNamed(m_candidates, e.server.address)) e.fromName = 1;
    for (ServerItem& e : m_waitItems)
        if (sharesNamed(m_candidates, e.server.address)) e.fromName = 1;
    for (ServerItem& c : m_candidates) {
        if (sharesNamed(m_pingCache, c.server.address) || sharesNamed(m_waitItems, c.server.address)) c.fromName = 1;
    }
    const DWORD prefer = m_preferAddr.load();
    for (ServerItem& c : m_candidates) {
        c.pingValue = kNoPingValue;
        c.reachable = 1;
        c.pingTime = 0;
        c.preferred = c.server.address == prefer ? 1 : 0;
        bool exact = false;
        bool addressOnly = false;
        for (const ServerItem& e : m_pingCache) {
            if (SameEndpoint(e.server, c.server)) {
                c.pingValue = e.pingValue;
                c.reachable = e.reachable;
                c.pingTime = e.pingTime;
                exact = true;
                break;
            }
            if (e.server.address == c.server.address) {
                // No break here: an exact entry may follow later in the cache and takes
                // precedence.
                c.pingValue = e.pingValue;
                c.pingTime = e.pingTime;
                addressOnly = true;
            }
        }
        if (exact) continue;
        if (addressOnly) {
            // Cached as an endpoint of its own, assumed reachable. It keeps the old ping time, so
            // it expires together with the entry it was derived from.
            m_pingCache.push_back(c);
            continue;
        }
        const bool probing = std::any_of(m_pending.begin(), m_pending.end(),
                                         [&](const PendingPing& p) { return p.address == c.server.address; });
        // One probe serves an address: with UDP and TCP on the same host, the second candidate
        // finds the first one's pending entry and just adds a wait item.
        if (!probing) {
            m_pending.push_back(PendingPing{c.server.address, now});
            Probe(c.server);
        }
        const bool listed = std::any_of(m_waitItems.begin(), m_waitItems.end(),
                                        [&](const ServerItem& i) { return SameEndpoint(i.server, c.server); });
        if (!listed) m_waitItems.push_back(c);
    }
}

void CServerSelector::Probe(const ServerEndpoint& server) {
    GRAIN_NOTIFY notify{};
    GetThreadNotify(&notify, kMsgPingDone);
    // Both kinds of ping run side by side and the first answer counts: it removes the pending
    // entry, so a later one finds nothing to update.
    m_network->StartPing(server.address, &notify);
    if (const DWORD sock = m_pingSocket.load()) {
        for (int i = 0; i < kPingsPerProbe; ++i) m_writer->WritePingRequest(sock, server.address, server.port);
    }
}

unsigned CServerSelector::ThreadProcEx() {
    MSG msg;
    for (;;) {
        const int r = WaitForStopOrMessage(kWaitStepMs, &msg);
        if (r == kStopped) break;
        if (r == kMessage) {
            do {
                if (msg.message == WM_QUIT) break;
                HandleMessage(msg);
            } while (platform::PeekMessage(&msg, true));
        }
        // Runs after every wake-up, with or without a message, so time-outs and decisions advance
        // even when no answer arrives.
        PeriodicCheck();
    }
    {
        GRAINLIB::WAutoLock lk(&m_pingLock);
        // The exchange lets the socket be closed once, either here or in Stop.
        const DWORD sock = m_pingSocket.exchange(0);
        if (sock && m_network) m_network->CloseUdp(sock);
    }
    // Tells WaitForDecision that no release will come from this thread any more.
    m_threadActive = false;
    return 0;
}

void CServerSelector::HandleMessage(const MSG& msg) {
    // lParam carries the pinged address in this message, but the socket in the reply message
    // below.
    if (msg.message == kMsgPingDone) {
        OnPingDone(static_cast<DWORD>(msg.lParam));
    } else if (msg.message == kMsgPingReply) {
        const DWORD sock = m_pingSocket.load();
        if (sock != 0 && static_cast<DWORD>(msg.lParam) == sock) OnPingReplies(sock);
    }
}

void CServerSelector::RemovePending(DWORD address, DWORD value) {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->address == address) {
            // Saving depends on a pending entry, so an answer for an address that is not being
            // probed changes nothing. The caller holds m_pingLock.
            SavePingBackResult(address, value);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // With no probe out, nothing could fill the wait items that remain.
    if (m_pending.empty()) m_waitItems.clear();
}

void CServerSelector::OnPingDone(DWORD address) {
    GRAINLIB::WAutoLock lk(&m_pingLock);
    if (!m_network) return;
    DWORD ms = 0;
    // Without a result the probe stays pending until another answer or its time-out.
    if (m_network->GetPingResult(address, nullptr, nullptr, &ms) != S_OK) return;
    const bool pending =
        std::any_of(m_pending.begin(), m_pending.end(), [&](const PendingPing& p) { return p.address == address; });
    if (pending) KVTRACE(kSrc, "recv ping ip:%d ,time :%d \n", static_cast<int>(address), static_cast<int>(Now()));
    RemovePending(address, ms);
}

void CServerSelector::OnPingReplies(DWORD socket) {
    GRAINLIB::WAutoLock lk(&m_pingLock);
    if (!m_network) return;
    while (GRAIN_MSG* m = m_network->GetUdpMessage(socket)) {
        // The upper four bits of byte 4 give the packet kind, bytes 5 to 8 the probed address and
        // bytes 9 to 12 the tick of the request. Other datagrams are just handed back.
        if (m->kind == WNET_UDP_DATA && m->length == kPingPacketSize && m->data &&
            (m->data[4] >> 4) == kPacketPingReply) {
            // Round trip in the ticks the request was stamped with.
            const DWORD value = platform::GetTickCount() - ReadU32BE(m->data + 9);
            // Taken from the packet and not from remoteIp, so a reply sent from another address of
            // the server still finds its probe.
            const DWORD address = ReadU32BE(m->data + 5);
            KVTRACE(kSrc, "Session Ping IP %s,Rep IP %s,Value = %d.\n", Dotted(address).c_str(),
                    Dotted(m->remoteIp).c_str(), static_cast<int>(value));
            RemovePending(address, value);
        }
        m_network->ReleaseUdpMessage(socket, m);
    }
}

void CServerSelector::SavePingBackResult(DWORD address, DWORD value) {
    const bool cached = std::any_of(m_pingCache.begin(), m_pingCache.end(),
                                    [&](const ServerItem& e) { return e.server.address == address; });
    // The value already cached stays until ExpirePingCache removes it.
    if (cached) {
        KVTRACE(kSrc, "ERROR CServerSelector::SavePingBackResult find IP in m_lsServerItem !\r\n");
        return;
    }
    const DWORD now = Now();
    // Every endpoint waiting on this address gets the one measured value and moves to the cache.
    for (auto it = m_waitItems.begin(); it != m_waitItems.end();) {
        if (it->server.address == address) {
            it->pingValue = value;
            it->pingTime = now;
            m_pingCache.push_back(*it);
            it = m_waitItems.erase(it);
        } else {
            ++it;
        }
    }
}

void CServerSelector::PeriodicCheck() {
    GRAINLIB::WAutoLock lk(&m_pingLock);
    const DWORD now = Now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (now - it->sendTime >= kProbeTimeoutMs) {
            // A silent server gets the time-out as its ping: it stays in the running with a slow
            // value and is not probed again while cached.
            SavePingBackResult(it->address, kProbeTimeoutMs);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    if (m_pending.empty()) m_waitItems.clear();
    if (m_waiting && DecisionRule(now)) {
        KVTRACE(kSrc, "Get Best value \n");
        // Cleared together with the release, so one selection is released once.
        m_waiting = 0;
        m_decision->Release(1);
    }
    ++m_periodicChecks;
}

bool CServerSelector::DecisionRule(DWORD now) {
    // Matched by address alone, so one answer serves all candidates on that host, whatever their
    // port or type.
    for (ServerItem& c : m_candidates) {
        if (c.pingValue != kNoPingValue) continue;
        auto e = std::find_if(m_pingCache.begin(), m_pingCache.end(),
                              [&](const ServerItem& i) { return i.server.address == c.server.address; });
        if (e != m_pingCache.end()) c.pingValue = e->pingValue;
    }
    bool missing = false;
    bool named = false;
    DWORD best = kNoPingValue;
    DWORD bestNamed = kNoPingValue;
    for (const ServerItem& c : m_candidates) {
        if (c.fromName) named = true;
        if (c.pingValue == kNoPingValue) {
            missing = true;
            continue;
        }
        best = std::min(best, c.pingValue);
        if (c.fromName) bestNamed = std::min(bestNamed, c.pingValue);
    }
    // Here every candidate needs a value, though a time-out counts as one.
    if (m_waitForAll) return !missing;
    DWORD waited = kNoPingValue;
    DWORD waitedNamed = kNoPingValue;
    for (const ServerItem& c : m_candidates) {
        if (c.pingValue != kNoPingValue) continue;
        auto p = std::find_if(m_pending.begin(), m_pending.end(),
                              [&](const PendingPing& q) { return q.address == c.server.address; });
        if (p == m_pending.end()) continue;
        // A probe that has been out for 20 ms cannot come back with less than that, so the
        // youngest open probe sets the lowest value still possible.
        const DWORD elapsed = now - p->sendTime;
        waited = std::min(waited, elapsed);
        if (c.fromName) waitedNamed = std::min(waitedNamed, elapsed);
    }
    // Once a named candidate exists, the others no longer hold up the decision: with a named
    // answer of 80 and no other named probe open, it falls at once.
    if (named) return bestNamed <= waitedNamed;
    // With a best of 30 and the youngest open probe out for 20 ms the wait goes on; at 30 ms
    // nothing open can be faster, and the decision falls.
    return best <= waited;
}
