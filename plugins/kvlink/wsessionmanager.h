// CWSessionManager: the one component of Kvlink32 ("SessionManager2"). It owns
// every network session of the process: hands out session ids, creates
// outgoing sessions and accepts incoming ones, routes received packets to
// them, queues each session's events until the consumer takes them, sends
// data, and closes and recycles sessions.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "appmanager.h"
#include "base/welementallocator.h"
#include "base/wlock.h"
#include "base/wthread.h"
#include "globalconfig.h"
#include "kvlink/isessionmanager.h"
#include "listenmanager.h"
#include "networkmsgcallback.h"
#include "nexel32/iwtimer.h"
#include "rawappmanager.h"
#include "sdk/frameunknown.h"
#include "sessionidtable.h"
#include "workingthreadmanager.h"
#include "wsession.h"

class CWSessionManager : public ISessionManager,
                         public ISessionManager2,
                         public FRAMEWORKSDK::CFrameUnknown,
                         public GRAINLIB::WThread,
                         public IWTimer,
                         public INetworkMsgCallback {
public:
    static constexpr DWORD kClosedKeepMs = 15001;
    static constexpr DWORD kAcceptItemLifeMs = 15000;

    // The class table's create function.
    static FRAMEWORKSDK::INonDelegatingUnknown* Create(IUnknown* outer, IUnknown* host, HRESULT* hr);

    CWSessionManager(IUnknown* outer, IUnknown* host, HRESULT* hr);
    ~CWSessionManager() override;

    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // ISessionManager and ISessionManager2
    HRESULT Start(DWORD notifyFirst) override;
    HRESULT Stop() override;
    DWORD AddUdpListen(DWORD ip, WORD port) override;
    DWORD AddUdpListen(DWORD ip, WORD port, DWORD flag) override;
    HRESULT RemoveUdpListen(DWORD handle) override;
    DWORD AddTcpListen(DWORD ip, WORD port) override;
    DWORD AddTcpListen(DWORD ip, WORD port, DWORD flag) override;
    HRESULT RemoveTcpListen(DWORD handle) override;
    HRESULT GetListenAddrLink(char* buffer, DWORD* length, DWORD tcp, DWORD udp) override;
    HRESULT RegisterApplication(WORD appId, const GRAIN_NOTIFY* notify, BYTE securityType) override;
    HRESULT UnregisterApplication(WORD appId) override;
    DWORD RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify) override;
    HRESULT UnregisterRawApplication(DWORD rawAppId) override;
    GRAIN_MSG* GetRawMessage(DWORD rawAppId) override;
    HRESULT ReleaseRawMessage(DWORD rawAppId, GRAIN_MSG* msg) override;
    WORD CreateSession(const char* addrLink, DWORD sessionType, WORD dstAppId, const GRAIN_NOTIFY* notify) override;
    HRESULT SendData(WORD sessionId, const BYTE* data, DWORD length) override;
    HRESULT GetSessionInfo(WORD sessionId, SESSION_INFO* info) override;
    HRESULT SetSessionNotify(WORD sessionId, const GRAIN_NOTIFY* notify) override;
    HRESULT SetSessionUserData(WORD sessionId, DWORD userData1, DWORD userData2) override;
    SESSION_EVENT* GetSessionEvent(WORD sessionId) override;
    HRESULT ReleaseSessionEvent(WORD sessionId, SESSION_EVENT* event) override;
    HRESULT SetSessionTimeout(WORD sessionId, DWORD ms) override;
    HRESULT SetSessionOption(WORD sessionId, DWORD option, const void* value, DWORD length) override;
    HRESULT GetSessionOption(WORD sessionId, DWORD option, void* value, DWORD* length) override;
    HRESULT CloseSession(WORD sessionId) override;
    HRESULT SetPreferAddr(DWORD ip) override;
    WORD CreateSessionOnUdpListen(const char* addrLink, DWORD sessionType, WORD dstAppId, const GRAIN_NOTIFY* notify,
                                  DWORD udpListen) override;
    WORD CreateSessionEx(const char* addrLink, DWORD sessionType, WORD dstAppId, const GRAIN_NOTIFY* notify,
                         DWORD udpListen, DWORD shareTcp) override;
    DWORD SelectServers(const char* addrLink, DWORD addrTypeMask, DWORD reserved, HANDLE stopEvent,
                        ServerEndpoint** out) override;
    HRESULT FreeServerList(ServerEndpoint* list) override;

    // IWTimer: the manager keeps time on its own thread.
    HRESULT OnTimer(DWORD) override { return E_FAIL; }

    // INetworkMsgCallback (working threads)
    int OnUdpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) override;
    int OnTcpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) override;
    void OnSendBatch(WPARAM session) override;

    // Time source of the manager and its sessions (GetTickCount by default);
    // set before Start.
    void SetClock(CGlobalConfig::Clock clock) { m_config.SetClock(std::move(clock)); }
    // The weakest session cipher (0 none, 1 XOR, 2 AES) accepted from a server
    // when a session is opened; a server that answers with a weaker one is
    // refused like one that declines. 0 unless set.
    void SetMinSecurityKind(BYTE kind) { m_config.SetMinSecurityKind(kind); }
    // One pass of the manager thread's periodic work at the clock's time: the
    // thread runs it every 10 ms; with a test clock, call it after moving the
    // clock to have the work that became due done before it returns.
    void RunTimers();
    // How long the manager thread waits before its next round.
    DWORD NextWaitMs();
    // Ends the manager thread's wait at once (a session was added).
    void WakeManager();
    static constexpr DWORD kTickMs = 10;
    static constexpr DWORD kIdleWaitMaxMs = 1000;
    // Number of sessions in the table; a session's object (for tests, under
    // no lock: only while nothing else touches it).
    size_t SessionCount();
    CWSession* FindSessionForTest(WORD sessionId);
    // Calls `fn` with the session under the session-table lock, as the
    // working threads see it; false when there is no such session.
    bool InspectSessionForTest(WORD sessionId, const std::function<void(CWSession&)>& fn);
    // Queues empty data events on the session until its event queue is at
    // capacity; returns how many were added.
    size_t FillEventQueueForTest(WORD sessionId);
    // Called by Stop once the sessions have left the table, before they are
    // reset.
    void SetStopHookForTest(std::function<void()> hook) { m_stopHook = std::move(hook); }
    WORD PeekNextSessionId() const { return static_cast<WORD>(m_ids.Cursor() + 1); }

protected:
    unsigned ThreadProcEx() override;

private:
    struct UdpAcceptItem {
        DWORD socket = 0;
        DWORD remoteIp = 0;
        WORD remotePort = 0;
        DWORD localIp = 0;
        WORD localPort = 0;
        DWORD tick = 0;
        WORD localSessionId = 0;
        WORD peerSessionId = 0;
        WORD appId = 0;
        BYTE sessionType = 0;
        BYTE securityType = 0;
        GRAIN_NOTIFY notify{};
    };

    CWSession* FindSession(WORD id);
    bool NewSession(WORD id, CWSession** session, SessionEventQueue** queue);
    void GiveBack(CWSession* session, SessionEventQueue* queue, bool freeId);
    void ReleaseQueue(SessionEventQueue* queue);
    void FreeSession(CWSession* session);
    void RetireSession(CWSession* session, DWORD now);
    void FreeClosedSessions(bool all);
    void ExpireAcceptItems(DWORD now);
    void CloseSessionOtherSocket(DWORD socket, DWORD tcp);
    // True when a raw application claimed the socket.
    bool OnUnboundTcpData(DWORD socket, GRAIN_MSG* msg, int* release);
    bool DispatchFirstTcpPacket(DWORD socket, GRAIN_MSG* packet);
    bool HandleSessionRequest(DWORD socket, GRAIN_MSG* msg, DWORD tcp);
    bool AcceptUdpFirstPacket(DWORD socket, GRAIN_MSG* msg, WORD dstId, int* release);
    void NotifySessionsUdpClosed(DWORD socket);

    CGlobalConfig m_config;
    GRAINLIB::WLock m_acceptLock;
    std::map<WORD, UdpAcceptItem> m_acceptItems;
    CWorkingThreadManager m_workers;
    CAppManager m_apps;
    CRawAppManager m_raw;
    CListenManager m_listen;
    GRAINLIB::WLock m_sessionLock;
    std::unordered_map<WORD, CWSession*> m_sessions;
    GRAINLIB::WLock m_closedLock;
    std::deque<CWSession*> m_closed;
    GRAINLIB::WElementAllocator<CWSession> m_sessionPool{10};
    CSessionIdTable m_ids;
    GRAINLIB::WElementAllocator<SessionEventQueue> m_queuePool{10};
    GRAINLIB::WLock m_queueLock;
    std::unordered_map<WORD, SessionEventQueue*> m_queues;
    // First packet of an accepted TCP connection not yet bound to a session,
    // collected across reads.
    std::mutex m_unboundMu;
    std::unordered_map<DWORD, std::string> m_unbound;
    std::mutex m_timerMu;
    DWORD m_lastSweep = 0;
    DWORD m_lastCheck = 0;
    DWORD m_lastRefresh = 0;
    DWORD m_lastTick = 0;
    bool m_started = false;
    std::function<void()> m_stopHook;
};
