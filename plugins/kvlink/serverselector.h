// Orders the servers of an address list "PROTO:HOST:PORT;..." for a connect:
// a preferred address first, servers reached before ahead of those that were
// not, then by transport (UDP, KCP, TCP, HTTP) and measured ping time, with a
// bonus for servers named by host name. Servers without a cached time are
// probed twice (the network service's address ping and three ping request
// packets to the server's own port); a selection waits only while an
// unanswered probe could still beat the best answer in hand, and at most
// about 2000 ms. Times are cached per address for one hour.
//
// Lock order: the selection lock, then the ping lock. The selector thread
// takes only the ping lock.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "base/wlock.h"
#include "base/wsemaphore.h"
#include "base/wthread.h"
#include "domaincache.h"
#include "kvlink/isessionmanager.h"
#include "msgwriter.h"
#include "nexel32/iwnetwork.h"
#include "tickclock.h"

// The selector's working record of one server entry.
struct ServerItem {
    ServerEndpoint server;
    DWORD pingValue;  // ms; kNoPingValue while none is known
    DWORD reachable;  // 0 after a connect attempt got no answer
    DWORD preferred;  // the address is the preferred one
    DWORD fromName;   // the address came from a host name (or shares one)
    DWORD pingTime;   // clock value when the ping value was stored; 0 none
};

class CServerSelector : public GRAINLIB::WThread {
public:
    static constexpr DWORD kNoPingValue = 60000;
    static constexpr DWORD kProbeTimeoutMs = 2000;
    static constexpr DWORD kCacheLifeMs = 3600000;
    static constexpr int kPingsPerProbe = 3;
    static constexpr WORD kFirstPingPort = 3000;
    static constexpr WORD kLastPingPort = 3049;
    static constexpr DWORD kWaitStepMs = 100;
    // A selection never waits longer than this (real time) for its decision,
    // even when the selector thread has stopped answering.
    static constexpr DWORD kSelectionWaitLimitMs = kProbeTimeoutMs + 1000;

    // Thread messages of the selector thread.
    static constexpr UINT kMsgPingDone = 1124;   // lParam: the pinged address
    static constexpr UINT kMsgPingReply = 1125;  // lParam: the ping socket
    static constexpr UINT kMsgSelect = 1126;     // a selection waits

    // Ages of cached values and probe time-outs are measured with it;
    // round-trip times of ping replies with the tick count the writer stamps
    // into the requests.
    using Clock = TickClock;

    CServerSelector();
    ~CServerSelector() override;

    // False when either is null. Neither is owned.
    bool Init(IWNetwork* network, CMsgWriter* writer);
    // Starts the thread and opens the ping socket on a port from 3000 to 3049
    // (none when every port is taken: then only address pings are sent).
    bool Start();
    void Stop();

    void SetPreferAddr(DWORD address);
    DWORD PreferAddr() const { return m_preferAddr.load(); }

    // Accepted entries of `text` whose type is in `mask`, in text order,
    // without repeats; true when there is at least one.
    bool ParseServerList(const char* text, std::vector<ServerItem>* out, DWORD mask);
    // The endpoints of `candidates`, best first; candidates without a value
    // when the decision is taken are left out. Does nothing without a network
    // service or without candidates.
    void SortServers(const std::vector<ServerItem>& candidates, std::vector<ServerEndpoint>* out, bool waitForAll);
    // ParseServerList and SortServers; the result is whether parsing gave items.
    bool SelectServers(const char* text, std::vector<ServerEndpoint>* out, DWORD mask, bool waitForAll);
    // Records whether the last connect attempt to `server` got an answer.
    void UpdateAbleConnected(const ServerEndpoint& server, DWORD ableConnected);

    void SetClock(Clock clock);
    CDomainCache& DomainCache() { return m_domainCache; }

    // For tests.
    std::vector<ServerItem> PingCacheSnapshot();
    DWORD PingSocket() const { return m_pingSocket.load(); }
    // True while a selection waits for its decision.
    bool AwaitingDecision();
    // Passes of the thread's periodic check (each follows the messages taken
    // before it), so that a test can wait for one instead of for time.
    unsigned PeriodicChecks() const { return m_periodicChecks.load(); }

protected:
    unsigned ThreadProcEx() override;

private:
    struct PendingPing {
        DWORD address;
        DWORD sendTime;
    };

    DWORD Now() const;
    void HandleMessage(const MSG& msg);
    void OnPingDone(DWORD address);
    void OnPingReplies(DWORD socket);
    void SavePingBackResult(DWORD address, DWORD value);
    void RemovePending(DWORD address, DWORD value);
    void PeriodicCheck();
    bool DecisionRule(DWORD now);
    void ExpirePingCache(DWORD now);
    void PrepareCandidates(DWORD now);
    void Probe(const ServerEndpoint& server);
    void WaitForDecision();
    void ForceDecision();

    IWNetwork* m_network = nullptr;
    CMsgWriter* m_writer = nullptr;
    GRAINLIB::WLock m_selectLock;
    std::atomic<DWORD> m_preferAddr{0};
    CDomainCache m_domainCache;
    std::vector<ServerItem> m_pingCache;
    std::vector<ServerItem> m_waitItems;  // candidates waiting for their probe
    std::vector<ServerItem> m_candidates;
    std::vector<PendingPing> m_pending;
    GRAINLIB::WLock m_pingLock;
    DWORD m_waiting = 0;
    std::unique_ptr<GRAINLIB::WSemaphore> m_decision;
    std::atomic<DWORD> m_pingSocket{0};
    DWORD m_waitForAll = 0;
    Clock m_clock;
    // The thread takes probe results; without it nothing can answer.
    std::atomic<bool> m_threadActive{false};
    std::atomic<unsigned> m_periodicChecks{0};
};
