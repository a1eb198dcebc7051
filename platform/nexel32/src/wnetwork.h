// CWNetwork: the host's network service on one epoll thread. Every socket
// keeps a queue of GRAIN_MSG records for its consumer and announces the first
// record after the consumer last found the queue empty; all announcements are
// delivered from the service's own thread, never under its locks. System calls
// on a socket run outside the lock that guards its record queue, so that
// reading, sending and taking records do not wait for one another.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "nexel32/iwnetwork.h"

namespace nexel32 {

class CWNetwork final : public IWNetwork {
public:
    // A running service with one reference, or null.
    static CWNetwork* Create();
    CWNetwork(const CWNetwork&) = delete;
    CWNetwork& operator=(const CWNetwork&) = delete;

    // Host-side defaults of the two queue limits.
    static constexpr DWORD kDefaultSendQueue = 256 * 1024;
    static constexpr DWORD kDefaultRecvQueue = 1024 * 1024;
    // Port the address ping connects to; a refused connection counts as an answer.
    static constexpr WORD kPingPort = 80;
    static constexpr DWORD kPingTimeoutMs = 3000;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetProxy(const WNET_PROXY_PARAM* proxy) override;
    DWORD TcpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify) override;
    HRESULT CloseTcpListen(DWORD socket) override;
    DWORD TcpConnect(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD timeoutMs = 0) override;
    HRESULT SetSockNotify(DWORD socket, const GRAIN_NOTIFY* notify) override;
    HRESULT PauseRead(DWORD socket, DWORD pause) override;
    HRESULT SetSockUserData(DWORD socket, DWORD userData) override;
    DWORD TcpSend(DWORD socket, const void* data, DWORD length) override;
    GRAIN_MSG* GetTcpMessage(DWORD socket) override;
    HRESULT ReleaseTcpMessage(DWORD socket, GRAIN_MSG* msg) override;
    HRESULT SetTcpOption(DWORD socket, DWORD option, const void* value, DWORD* length) override;
    HRESULT GetTcpOption(DWORD socket, DWORD option, void* value, DWORD* length) override;
    HRESULT CloseTcp(DWORD socket) override;
    DWORD CreateUdp(DWORD ip, WORD port, DWORD flag, const GRAIN_NOTIFY* notify) override;
    HRESULT SetUdpNotify(DWORD socket, const GRAIN_NOTIFY* notify) override;
    DWORD UdpSend(DWORD socket, const void* data, DWORD length, DWORD ip, WORD port) override;
    GRAIN_MSG* GetUdpMessage(DWORD socket) override;
    HRESULT ReleaseUdpMessage(DWORD socket, GRAIN_MSG* msg) override;
    HRESULT SetUdpOption(DWORD socket, DWORD option, const void* value, DWORD* length) override;
    HRESULT GetUdpOption(DWORD socket, DWORD option, void* value, DWORD* length) override;
    HRESULT CloseUdp(DWORD socket) override;
    HRESULT StartPing(DWORD ip, const GRAIN_NOTIFY* notify) override;
    HRESULT GetPingResult(DWORD ip, DWORD* sent, DWORD* answered, DWORD* ms) override;
    HRESULT StopPing(DWORD ip, const GRAIN_NOTIFY* notify) override;
    HRESULT GetMode(DWORD* mode) override;

private:
    enum class Kind { TcpListen, Tcp, Udp, Probe };
    struct Message;
    struct Sock;
    struct PingEntry {
        std::vector<GRAIN_NOTIFY> notifies;
        DWORD probe = 0;  // socket of the probe in flight
        bool hasResult = false;
        DWORD ms = 0;
        DWORD sent = 0;
        DWORD answered = 0;
    };
    // A notification to deliver once no lock is held.
    struct Note {
        GRAIN_NOTIFY notify;
        LPARAM lParam;
        DWORD socket;  // 0 for ping answers
    };
    struct ProbeDone {
        DWORD socket;
        DWORD ip;
        bool answered;
        DWORD ms;
    };
    // Work collected under locks and finished after them.
    struct Pending {
        std::vector<Note> notes;
        std::vector<ProbeDone> probes;
        std::vector<DWORD> closes;
    };

    CWNetwork();
    ~CWNetwork();
    bool Start();
    void Loop();

    std::shared_ptr<Sock> Find(DWORD handle);
    DWORD Insert(const std::shared_ptr<Sock>& sock);
    // Takes a bound socket (listener or UDP) into the table and starts watching it.
    DWORD AddBound(int fd, Kind kind, const GRAIN_NOTIFY* notify);
    HRESULT CloseSock(DWORD handle);
    void Defer(Pending& pending);
    void Finish(Pending& pending);
    void Wake();
    void AddDeadline(DWORD handle, uint64_t when);
    int NextTimeout();
    void ExpireDeadlines(Pending& pending);

    void Queue(Sock& s, DWORD kind, Pending& pending);
    // Stamps `msg` with the kind and the socket's handle and addresses, then queues it.
    void Queue(Sock& s, DWORD kind, std::unique_ptr<Message> msg, Pending& pending);
    void Queue(Sock& s, std::unique_ptr<Message> msg, Pending& pending);
    void QueueClosed(Sock& s, Pending& pending);
    // A TCP send the connection refused (state lock held).
    void SendRefused(Sock& s);
    void UpdateInterest(Sock& s);
    void HandleEvent(DWORD handle, uint32_t events, Pending& pending);
    void AcceptAll(Sock& listener, Pending& pending);
    void FinishConnect(Sock& s, Pending& pending);
    void ReadTcp(Sock& s, Pending& pending);
    void ReadUdp(Sock& s, Pending& pending);
    void EndProbe(Sock& s, bool answered, Pending& pending);
    // Send queue (socket's send lock held).
    enum class Flush { Drained, Waiting, Failed };
    Flush WriteQueue(Sock& s);
    void AfterFlush(Sock& s, Flush result, Pending& pending);

    // Record storage: read buffers (two sizes) are recycled, small reads get
    // a buffer of their own size.
    std::unique_ptr<Message> NewReadMessage(size_t capacity);
    // The pool of read buffers of `capacity` bytes, or null (pool lock held).
    std::vector<std::unique_ptr<Message>>* PoolFor(size_t capacity);
    std::unique_ptr<Message> Keep(std::unique_ptr<Message> m, size_t length);
    void Recycle(std::unique_ptr<Message> m);

    GRAIN_MSG* Take(DWORD handle);
    HRESULT GiveBack(GRAIN_MSG* msg);
    HRESULT SetNotify(DWORD handle, const GRAIN_NOTIFY* notify);
    HRESULT SetOption(DWORD handle, DWORD option, const void* value, DWORD* length);
    HRESULT GetOption(DWORD handle, DWORD option, void* value, DWORD* length);

    std::atomic<ULONG> m_ref{1};
    int m_epfd = -1;
    int m_wakefd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_loop;

    std::mutex m_poolMu;
    std::vector<std::unique_ptr<Message>> m_smallPool;
    std::vector<std::unique_ptr<Message>> m_largePool;

    std::mutex m_tableMu;
    std::unordered_map<DWORD, std::shared_ptr<Sock>> m_socks;
    DWORD m_nextHandle = 1;

    std::mutex m_lentMu;
    std::unordered_map<GRAIN_MSG*, std::unique_ptr<Message>> m_lent;

    std::mutex m_timerMu;
    std::multimap<uint64_t, DWORD> m_deadlines;

    std::mutex m_deferMu;
    std::vector<Note> m_deferred;

    std::mutex m_pingMu;
    std::map<DWORD, PingEntry> m_pings;

    std::atomic<DWORD> m_mode{0};
};

}  // namespace nexel32
