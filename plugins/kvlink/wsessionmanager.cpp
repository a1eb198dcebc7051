/*
 * Keeps the table of sessions and their event queues, and routes received TCP and UDP records to a
 * session, to the handshake or to the raw applications. A session starts in CreateSessionEx or
 * from a peer's request and enters m_sessions and m_queues together; once closed it moves to
 * m_closed, and the manager thread frees it after a delay. m_sessionLock guards the sessions and
 * m_queueLock the queues; where both are held, the session lock is taken first. Sessions can be
 * made only between Start and Stop.
 */
#include "wsessionmanager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "addrtext.h"
#include "kvtrace.h"
#include "platform/threadmsg.h"
#include "sessionconnector.h"
#include "sessionpacket.h"

namespace {

constexpr const char* kSrc = "sessionmanager/wsessionmanager";

using kvlink::Dotted;

// Sizes a first packet of an unbound TCP connection may have.
bool FirstPacketSizeOk(BYTE type, WORD size) {
    // The size is read from the packet's own head, so the upper bounds also limit how many bytes
    // OnUnboundTcpData waits for before it gives up on a connection.
    if (type == kPacketSessionRequest) return size >= kSessionHeadSize && size <= kSessionRequestBaseSize + 15;
    if (type == kPacketReconnectRequest) return size >= kReconnectRequestSize && size <= 64;
    return false;
}

}  // namespace

// The constructor cannot return a result, so it reports through hr; a failed object is deleted
// here and the caller sees only null. A caller that passes no hr gets a local one, so the check
// after construction works either way.
FRAMEWORKSDK::INonDelegatingUnknown* CWSessionManager::Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    HRESULT local = E_FAIL;
    if (!hr) hr = &local;
    auto* obj = new (std::nothrow) CWSessionManager(outer, host, hr);
    if (!obj) {
        *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    if (FAILED(*hr)) {
        delete obj;
        return nullptr;
    }
    return obj;
}

CWSessionManager::CWSessionManager(IUnknown* outer, IUnknown* host, HRESULT* hr)
    : CFrameUnknown(u"SessionManager", outer, host) {
    // The remainder lies in 0 to 65533, so the starting id lies in 1 to 65534: a tick count of
    // 65534 gives 1, and 65533 gives 65534. It is never 0, which stands for "no session"
    // throughout this class.
    m_ids.Reset(platform::GetTickCount() % 65534 + 1);
    if (!host) {
        if (hr) *hr = E_POINTER;
        return;
    }
    if (hr) *hr = S_OK;
    KVTRACE(kSrc, "SessionManager Construction,this = %08x.\n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
}

CWSessionManager::~CWSessionManager() {
    Stop();
    KVTRACE(kSrc, "SessionManager Destruction,this = %08x.\n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
}

HRESULT CWSessionManager::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // The casts matter: with several interface bases, each one's pointer can differ from the
    // object's own address.
    if (iid == IID_ISessionManager) return GetInterface(static_cast<ISessionManager*>(this), out);
    if (iid == IID_ISessionManager2) return GetInterface(static_cast<ISessionManager2*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

// ---- start and stop ----

HRESULT CWSessionManager::Start(DWORD notifyFirst) {
    // A second call while running changes nothing and reports success. m_started is set only at
    // the end, so after a failure Stop does nothing and Start can be called again.
    if (m_started) return S_OK;
    const HRESULT hr = m_config.Init(GetHost(), notifyFirst);
    if (FAILED(hr)) return hr;
    m_config.SetSessionLock(&m_sessionLock);
    if (!m_workers.Init(m_config.Network(), this)) {
        m_config.Stop();
        return E_FAIL;
    }
    m_raw.Start(m_config.Network());
    m_listen.Init(m_config.Network(), GetHost());
    const DWORD now = m_config.Now();
    // Set before the thread starts, because ThreadProcEx reads these times at once to work out its
    // first wait. Starting from now, each periodic check first runs one full period later.
    m_lastSweep = m_lastCheck = m_lastRefresh = m_lastTick = now;
    if (!StartThread(true, nullptr)) {
        m_workers.Stop();
        m_config.Stop();
        return E_FAIL;
    }
    m_started = true;
    KVTRACE(kSrc, "SessionManager Started.\n");
    return hr;
}

// Takes the sessions out of the table first, then the queues and listeners, then the threads, and
// the pools last. The order matters: freeing sessions and draining queues still uses m_ids,
// m_config and the pools.
HRESULT CWSessionManager::Stop() {
    if (!m_started) return S_OK;
    // Each session says goodbye while it is still in the table: a record that
    // arrives for a session no longer there closes its socket as a
    // stranger's, and the peer, told nothing, would wait for a reconnect.
    // Sessions are reset outside the table lock: a connector or reconnector
    // that waits for the lock must be able to finish while it is joined.
    std::vector<CWSession*> sessions;
    {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        for (auto& kv : m_sessions) {
            kv.second->CloseNow();
            sessions.push_back(kv.second);
        }
        m_sessions.clear();
    }
    if (m_stopHook) m_stopHook();
    for (CWSession* s : sessions) FreeSession(s);
    {
        GRAINLIB::WAutoLock lk(&m_acceptLock);
        m_acceptItems.clear();
    }
    {
        GRAINLIB::WAutoLock lk(&m_queueLock);
        // Unread events go back through m_config, so this has to come before m_config.Stop.
        for (auto& kv : m_queues) ReleaseQueue(kv.second);
        m_queues.clear();
    }
    m_listen.RemoveAllListens();
    m_apps.Clear();
    m_raw.Stop();
    // ThreadProcEx may be asleep for up to kIdleWaitMaxMs; the message wakes it and makes it leave
    // its loop.
    PostThreadMsg(WM_QUIT, 0, 0);
    StopThread();
    // Sessions closed shortly before Stop may still be within their keep time; with true they are
    // freed now. It has to precede m_ids.Reset and the emptying of the pool, since FreeSession
    // hands back both the id and the object.
    FreeClosedSessions(true);
    m_workers.Stop();
    {
        std::lock_guard<std::mutex> lk(m_unboundMu);
        m_unbound.clear();
    }
    m_ids.Reset(0);
    m_config.Stop();
    m_sessionPool.FreeAll();
    m_queuePool.FreeAll();
    m_started = false;
    KVTRACE(kSrc, "SessionManager Stoped.\n");
    return S_OK;
}

// ---- the manager thread ----

unsigned CWSessionManager::ThreadProcEx() {
    // A message other than WM_QUIT and a plain timeout are treated alike: both run the timers.
    // WakeManager's message therefore carries no data; its whole effect is to end the current wait
    // early.
    MSG msg;
    for (;;) {
        const int r = WaitForStopOrMessage(NextWaitMs(), &msg);
        if (r == kStopped) break;
        if (r == kMessage && msg.message == WM_QUIT) break;
        RunTimers();
    }
    FreeClosedSessions(true);
    return 0;
}

DWORD CWSessionManager::NextWaitMs() {
    // Sessions (open or waiting to be freed) are ticked every 10 ms. Without
    // any, the thread sleeps until the next periodic check is due, at most a
    // second; a new session wakes it (WakeManager).
    {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        if (!m_sessions.empty()) return kTickMs;
    }
    {
        GRAINLIB::WAutoLock lk(&m_closedLock);
        if (!m_closed.empty()) return kTickMs;
    }
    // Taken only after the two locks above are released. RunTimers takes m_timerMu first and the
    // session lock second, so holding them here in the other order could deadlock.
    std::lock_guard<std::mutex> timers(m_timerMu);
    const DWORD now = m_config.Now();
    const auto left = [now](DWORD last, DWORD period) -> DWORD {
        // Unsigned subtraction stays right when the tick count wraps: with last = 0xFFFFFFF0 and
        // now = 0x10, 32 ms have gone, and a period of 5000 leaves 4968.
        const DWORD gone = now - last;
        return gone >= period ? 0 : period - gone;
    };
    DWORD wait = kIdleWaitMaxMs;
    wait = std::min(wait, left(m_lastSweep, kAcceptItemLifeMs));
    wait = std::min(wait, left(m_lastCheck, 5000));
    wait = std::min(wait, left(m_lastRefresh, 10000));
    // An overdue check gives 0, which is raised to one tick so that the loop cannot spin without
    // sleeping.
    return std::max<DWORD>(wait, kTickMs);
}

void CWSessionManager::WakeManager() { PostThreadMsg(WM_USER, 0, 0); }

// Runs whatever is due and leaves the rest, so it may be called at any moment and as often as
// messages arrive. Each check keeps its own time of last run, and m_timerMu keeps those times
// consistent with NextWaitMs.
void CWSessionManager::RunTimers() {
    std::lock_guard<std::mutex> timers(m_timerMu);
    const DWORD now = m_config.Now();
    if (now - m_lastSweep > kAcceptItemLifeMs - 1) {
        ExpireAcceptItems(now);
        m_lastSweep = now;
    }
    if (now - m_lastCheck > 4999) {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            CWSession* s = it->second;
            // Both conditions are needed: a session that has failed its timeout check stays in the
            // table until the application side has closed it too, so its id can still be looked up
            // meanwhile.
            if (!s->CheckSessionTimeout() && s->IsAppClosed()) {
                // erase returns the next element, so the loop advances only in the other branch.
                // The session is now out of reach by id, yet the object lives on in m_closed.
                it = m_sessions.erase(it);
                KVTRACE(kSrc, "Current Session Count = %d.\n", static_cast<int>(m_sessions.size()));
                RetireSession(s, now);
            } else {
                ++it;
            }
        }
        m_lastCheck = now;
    }
    if (now - m_lastRefresh > 9999) {
        m_listen.RefreshListens();
        m_lastRefresh = now;
    }
    // Messages can bring the thread here sooner than a tick, and this test keeps OnTick from
    // running more often. The table lock is held for the whole round, so no session can be removed
    // during its tick.
    if (now - m_lastTick > 10) {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        for (auto& kv : m_sessions) kv.second->OnTick();
        m_lastTick = now;
    }
    FreeClosedSessions(false);
}

// The session must already be out of m_sessions. It is not freed at once because its raw pointer
// may still be under way in a posted batch message (see OnSendBatch); kClosedKeepMs gives such a
// message time to be handled.
void CWSessionManager::RetireSession(CWSession* session, DWORD now) {
    GRAINLIB::WAutoLock lk(&m_closedLock);
    session->SetRetireTime(now);
    m_closed.push_back(session);
}

// Sessions are appended as they retire, so looking at the front is enough, and the loop stops at
// the first one still within its keep time. With all set, the time is ignored.
void CWSessionManager::FreeClosedSessions(bool all) {
    std::vector<CWSession*> due;
    {
        GRAINLIB::WAutoLock lk(&m_closedLock);
        // Read with the lock held, so it is not earlier than a retire time already in the list; an
        // earlier value would make the unsigned difference huge and free a session too soon.
        const DWORD now = m_config.Now();
        while (!m_closed.empty() && (all || now - m_closed.front()->RetireTime() >= kClosedKeepMs)) {
            due.push_back(m_closed.front());
            m_closed.pop_front();
        }
    }
    // Freed after the lock is left, since Reset may have to wait for a connector or reconnector to
    // finish.
    for (CWSession* s : due) FreeSession(s);
}

// The id is read before Reset and returned after it, so a new session cannot be given the same id
// while this one is still being taken down. The session must be in neither m_sessions nor
// m_closed.
void CWSessionManager::FreeSession(CWSession* session) {
    const WORD id = session->SessionId();
    session->Reset();
    m_ids.Free(id);
    m_sessionPool.Free(session);
}

void CWSessionManager::ExpireAcceptItems(DWORD now) {
    GRAINLIB::WAutoLock lk(&m_acceptLock);
    for (auto it = m_acceptItems.begin(); it != m_acceptItems.end();) {
        const UdpAcceptItem& item = it->second;
        if (now - item.tick >= kAcceptItemLifeMs) {
            // An accept item has no session object yet; the reserved id is all it owns, and
            // without this the id would stay taken. A repeated request from the peer renews
            // item.tick and so puts this off.
            m_ids.Free(item.localSessionId);
            KVTRACE(kSrc,
                    "Udp accept item timeout,local sessionid = %d,peer sessionid = %d,sessiontype = %d,sock = "
                    "%d,RemoteIP = %s,RemotePort = %d.\n",
                    item.localSessionId, item.peerSessionId, item.sessionType, item.socket,
                    Dotted(item.remoteIp).c_str(), item.remotePort);
            // item refers into the map, so it must not be read after this.
            it = m_acceptItems.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- listeners and applications ----

DWORD CWSessionManager::AddUdpListen(DWORD ip, WORD port) { return AddUdpListen(ip, port, 1); }

DWORD CWSessionManager::AddUdpListen(DWORD ip, WORD port, DWORD flag) {
    // The handle is the result: 0 (no listener) before Start.
    if (!m_started) return 0;
    const GRAIN_NOTIFY n = m_workers.GetUdpNotify();
    return m_listen.AddUdpListen(ip, port, &n, flag);
}

HRESULT CWSessionManager::RemoveUdpListen(DWORD handle) {
    if (!m_started) return E_POINTER;
    // Starts at 1 so that a lookup which writes nothing leaves the sessions alone. With flag 0,
    // sessions that use the listener's socket are told it is closing, and the socket has to be
    // looked up while the handle still exists.
    DWORD flag = 1;
    const DWORD sock = m_listen.GetUdpListenSocket(handle, &flag);
    if (sock && flag == 0) NotifySessionsUdpClosed(sock);
    return m_listen.RemoveUdpListen(handle);
}

DWORD CWSessionManager::AddTcpListen(DWORD ip, WORD port) { return AddTcpListen(ip, port, 1); }

DWORD CWSessionManager::AddTcpListen(DWORD ip, WORD port, DWORD flag) {
    if (!m_started) return 0;
    const GRAIN_NOTIFY n = m_workers.GetTcpNotify();
    return m_listen.AddTcpListen(ip, port, &n, flag);
}

HRESULT CWSessionManager::RemoveTcpListen(DWORD handle) {
    if (!m_started) return E_POINTER;
    return m_listen.RemoveTcpListen(handle);
}

HRESULT CWSessionManager::GetListenAddrLink(char* buffer, DWORD* length, DWORD tcp, DWORD udp) {
    return m_listen.GetListenAddrLink(buffer, length, tcp != 0, udp != 0);
}

HRESULT CWSessionManager::RegisterApplication(WORD appId, const GRAIN_NOTIFY* notify, BYTE securityType) {
    return m_apps.RegisterApplication(appId, notify, securityType);
}

HRESULT CWSessionManager::UnregisterApplication(WORD appId) { return m_apps.UnregisterApplication(appId); }

DWORD CWSessionManager::RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify) {
    return m_raw.RegisterRawApplication(info, notify);
}

HRESULT CWSessionManager::UnregisterRawApplication(DWORD rawAppId) { return m_raw.UnregisterRawApplication(rawAppId); }

GRAIN_MSG* CWSessionManager::GetRawMessage(DWORD rawAppId) { return m_raw.GetRawMessage(rawAppId); }

HRESULT CWSessionManager::ReleaseRawMessage(DWORD rawAppId, GRAIN_MSG* msg) {
    return m_raw.ReleaseRawMessage(rawAppId, msg);
}

// ---- sessions ----

CWSession* CWSessionManager::FindSession(WORD id) {
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
}

// On success the caller owns both objects until it puts them into the tables. On failure both have
// been given back, but the id has not: it stays the caller's to free, which is why GiveBack is
// called with false.
bool CWSessionManager::NewSession(WORD id, CWSession** session, SessionEventQueue** queue) {
    *session = m_sessionPool.Alloc();
    *queue = *session ? m_queuePool.Alloc() : nullptr;
    // The queue is also null when the session could not be allocated, so one test covers both
    // failures.
    if (!*queue) {
        if (*session) m_sessionPool.Free(*session);
        return false;
    }
    (*queue)->Open(*session);
    (*session)->SetSessionId(id);
    // The queue's owner and the session's id are set before Init, so both are in place for
    // whatever Init does with them.
    if (!(*session)->Init(&m_config, *queue, m_workers.GetUdpNotify(), m_workers.GetTcpNotify())) {
        GiveBack(*session, *queue, false);
        return false;
    }
    return true;
}

// For a session and queue that never reached the tables. freeId is true where the caller leaves
// the id to this method; a caller that frees it itself must pass false, or the id would be freed
// twice and could end up with two sessions.
void CWSessionManager::GiveBack(CWSession* session, SessionEventQueue* queue, bool freeId) {
    if (queue) ReleaseQueue(queue);
    if (session) {
        const WORD id = session->SessionId();
        session->Reset();
        if (freeId) m_ids.Free(id);
        m_sessionPool.Free(session);
    }
}

// Events the consumer never fetched still hold buffers or network records, so they are released
// before the queue returns to the pool. A queue that is in m_queues must be released under
// m_queueLock.
void CWSessionManager::ReleaseQueue(SessionEventQueue* queue) {
    queue->Drain([this](SESSION_EVENT2* e) { m_config.ReleaseEvent(e); });
    queue->Close();
    m_queuePool.Free(queue);
}

WORD CWSessionManager::CreateSession(const char* addrLink, DWORD sessionType, WORD dstAppId,
                                     const GRAIN_NOTIFY* notify) {
    return CreateSessionEx(addrLink, sessionType, dstAppId, notify, 0, 0);
}

WORD CWSessionManager::CreateSessionOnUdpListen(const char* addrLink, DWORD sessionType, WORD dstAppId,
                                                const GRAIN_NOTIFY* notify, DWORD udpListen) {
    return CreateSessionEx(addrLink, sessionType, dstAppId, notify, udpListen, 0);
}

// Returns the new session's id, or 0 on failure. A nonzero id means only that connecting has
// begun.
WORD CWSessionManager::CreateSessionEx(const char* addrLink, DWORD sessionType, WORD dstAppId,
                                       const GRAIN_NOTIFY* notify, DWORD udpListen, DWORD shareTcp) {
    DWORD udpSocket = 0;
    // Only a plain session can share a listener's UDP socket; for the other types udpListen is
    // ignored and udpSocket stays 0.
    if (sessionType == SESSION_TYPE_PLAIN && udpListen) udpSocket = m_listen.GetUdpListenSocket(udpListen, nullptr);
    if (!addrLink || !notify || !m_started) return 0;
    const WORD id = m_ids.Alloc();
    CWSession* session = nullptr;
    SessionEventQueue* queue = nullptr;
    if (id == 0 || !NewSession(id, &session, &queue)) {
        m_ids.Free(id);
        return 0;
    }
    bool ok;
    {
        // Held from the connect until both entries are made, so a thread that waits for the
        // session lock meanwhile finds the session complete with its queue.
        GRAINLIB::WAutoLock a(&m_sessionLock);
        GRAINLIB::WAutoLock b(&m_queueLock);
        ok = session->ConnectSession(addrLink, static_cast<BYTE>(sessionType), dstAppId, notify, udpSocket, shareTcp);
        if (ok) {
            m_sessions[id] = session;
            m_queues[id] = queue;
            KVTRACE(kSrc, "Current Session Count = %d.\n", static_cast<int>(m_sessions.size()));
            // With an empty table the manager thread may be in its long idle wait; waking it makes
            // NextWaitMs see the session and go over to ticks.
            WakeManager();
        }
    }
    KVTRACE(kSrc,
            "Creating Session,sessionid = %d,sessiontype = %d,addrlink = %s,dst appid = %d,udplisten = %d,sharetcp = "
            "%d.\n",
            ok ? id : 0, sessionType, addrLink, dstAppId, udpSocket, shareTcp);
    if (!ok) {
        // Nothing was put into the tables, so nothing has to be erased. This runs after both locks
        // are released because Reset may wait for a thread that needs the session lock.
        GiveBack(session, queue, true);
        KVTRACE(kSrc,
                "Failed to creating session,sessionid = %d,sessiontype = %d,addrlink = %s,dst appid = %d,udplisten = "
                "%d,sharetcp = %d.\n",
                0, sessionType, addrLink, dstAppId, udpSocket, shareTcp);
        return 0;
    }
    return id;
}

// Working thread: the session's batch run, outside the session-table lock
// (see CWSession::RunSendBatches).
void CWSessionManager::OnSendBatch(WPARAM session) { reinterpret_cast<CWSession*>(session)->RunSendBatches(); }

// The table lock is held for the whole call, which keeps the session from being retired while it
// sends. The methods below that forward to a session work the same way, and an unknown id gives
// E_FAIL.
HRESULT CWSessionManager::SendData(WORD sessionId, const BYTE* data, DWORD length) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->SendData(data, length) : E_FAIL;
}

HRESULT CWSessionManager::GetSessionInfo(WORD sessionId, SESSION_INFO* info) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->GetSessionInfo(info) : E_FAIL;
}

HRESULT CWSessionManager::SetSessionNotify(WORD sessionId, const GRAIN_NOTIFY* notify) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->SetSessionNotify(notify) : E_FAIL;
}

HRESULT CWSessionManager::SetSessionUserData(WORD sessionId, DWORD userData1, DWORD userData2) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->SetSessionUserData(userData1, userData2) : E_FAIL;
}

HRESULT CWSessionManager::SetSessionTimeout(WORD sessionId, DWORD ms) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->SetSessionTimeout(ms) : E_FAIL;
}

HRESULT CWSessionManager::SetSessionOption(WORD sessionId, DWORD option, const void* value, DWORD length) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->SetSessionOption(option, value, length) : E_FAIL;
}

HRESULT CWSessionManager::GetSessionOption(WORD sessionId, DWORD option, void* value, DWORD* length) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    return s ? s->GetSessionOption(option, value, length) : E_FAIL;
}

// Returns the next event, or null when the queue is empty or the id unknown. Only m_queueLock is
// taken, so a consumer can go on fetching while another thread holds the session lock. A fetched
// event belongs to the consumer until ReleaseSessionEvent.
SESSION_EVENT* CWSessionManager::GetSessionEvent(WORD sessionId) {
    SESSION_EVENT2* e = nullptr;
    GRAINLIB::WAutoLock lk(&m_queueLock);
    auto it = m_queues.find(sessionId);
    if (it == m_queues.end()) {
        KVTRACE(kSrc, "Failed get session event,session queue is not existed,sessionid = %d.\n", sessionId);
        return nullptr;
    }
    SessionEventQueue* q = it->second;
    e = q->Pop();
    auto* owner = static_cast<CWSession*>(q->Owner());
    // Events are stamped with the user data when they are queued, so it is refreshed here: one
    // queued with (1, 2) and fetched after a change to (7, 8) carries (7, 8). An event of a
    // closing session keeps its stamp.
    if (e && owner && !owner->IsClosing()) {
        DWORD u1 = 0, u2 = 0;
        owner->GetSessionUserData(&u1, &u2);
        e->event.userData1 = u1;
        e->event.userData2 = u2;
    }
    // This fetch may have drained the queue far enough to read again. With a capacity of 1000,
    // ReadFlowControl pauses at 600 events and reading resumes here once 199 are left. The gap
    // keeps the socket from switching on every event.
    if (owner && q->IsPaused()) owner->ResumeReadIfDrained();
    return e ? &e->event : nullptr;
}

// The id plays no part, so an event can still be released after its session has been closed.
HRESULT CWSessionManager::ReleaseSessionEvent(WORD /*sessionId*/, SESSION_EVENT* event) {
    if (event) m_config.ReleaseEvent(FromSessionEvent(event));
    return S_OK;
}

// Succeeds for an unknown id too, so closing twice does no harm. The session and its queue are
// removed separately, because the session may have to outlive its queue.
HRESULT CWSessionManager::CloseSession(WORD sessionId) {
    KVTRACE(kSrc, "Start to closing session %d.\n", sessionId);
    CWSession* removed = nullptr;
    {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        CWSession* s = FindSession(sessionId);
        // False means the session still has something to finish, such as waiting for the peer to
        // acknowledge its last data (see ProcessAck). It then stays in the table, and RunTimers
        // removes it later.
        if (s && s->CloseSession()) {
            m_sessions.erase(sessionId);
            removed = s;
        }
        KVTRACE(kSrc, "Current Session Count = %d.\n", static_cast<int>(m_sessions.size()));
    }
    if (removed) RetireSession(removed, m_config.Now());
    {
        // The queue goes even if the session stays: from here on the consumer can fetch no more
        // events, and unread ones are released.
        GRAINLIB::WAutoLock lk(&m_queueLock);
        auto it = m_queues.find(sessionId);
        if (it != m_queues.end()) {
            ReleaseQueue(it->second);
            m_queues.erase(it);
        }
    }
    KVTRACE(kSrc, "Session %d is closed.\n", sessionId);
    return S_OK;
}

HRESULT CWSessionManager::SetPreferAddr(DWORD ip) {
    m_config.Selector().SetPreferAddr(ip);
    return S_OK;
}

// Returns the number of entries in *out, or 0 with nothing for the caller to free. The stop event
// is looked at once, before the selection begins; setting it later does not interrupt the
// selection.
DWORD CWSessionManager::SelectServers(const char* addrLink, DWORD addrTypeMask, DWORD /*reserved*/, HANDLE stopEvent,
                                      ServerEndpoint** out) {
    if (!addrLink || !out) return 0;
    *out = nullptr;
    if (stopEvent && static_cast<platform::Event*>(stopEvent)->IsSet()) return 0;
    std::vector<ServerEndpoint> list;
    if (!m_config.Selector().SelectServers(addrLink, &list, addrTypeMask, true) || list.empty()) return 0;
    // Freed by FreeServerList, possibly from another module: plain C storage.
    auto* array = static_cast<ServerEndpoint*>(std::malloc(list.size() * sizeof(ServerEndpoint)));
    if (!array) return 0;
    // A bytewise copy, so ServerEndpoint must remain a plain type without owning members.
    std::memcpy(array, list.data(), list.size() * sizeof(ServerEndpoint));
    *out = array;
    return static_cast<DWORD>(list.size());
}

HRESULT CWSessionManager::FreeServerList(ServerEndpoint* list) {
    std::free(list);
    return S_OK;
}

size_t CWSessionManager::SessionCount() {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    return m_sessions.size();
}

// The lock is gone when the pointer is returned, so nothing here keeps the session alive for the
// caller. InspectSessionForTest runs its function with the lock held instead.
CWSession* CWSessionManager::FindSessionForTest(WORD sessionId) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    return FindSession(sessionId);
}

bool CWSessionManager::InspectSessionForTest(WORD sessionId, const std::function<void(CWSession&)>& fn) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    if (s) fn(*s);
    return s != nullptr;
}

// Returns how many events were added, which is fewer than the free places if events run out or a
// push is refused.
size_t CWSessionManager::FillEventQueueForTest(WORD sessionId) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    CWSession* s = FindSession(sessionId);
    SessionEventQueue* q = s ? s->Queue() : nullptr;
    size_t added = 0;
    while (q && q->Count() < q->Capacity()) {
        SESSION_EVENT2* e = m_config.GetEvent();
        if (!e) break;
        e->event.kind = SESSION_EVENT_DATA;
        e->event.sessionId = sessionId;
        if (!q->Push(e)) {
            // A refused event was not taken by the queue, so it is still ours to release.
            m_config.ReleaseEvent(e);
            break;
        }
        ++added;
    }
    return added;
}

// ---- receive dispatch ----

void CWSessionManager::CloseSessionOtherSocket(DWORD socket, DWORD tcp) {
    IWNetwork* net = m_config.Network();
    if (net) {
        if (tcp)
            net->CloseTcp(socket);
        else
            net->CloseUdp(socket);
    }
    // Bytes gathered for a first packet go with the connection; otherwise a later connection given
    // the same socket number would start with them.
    if (tcp) {
        std::lock_guard<std::mutex> lk(m_unboundMu);
        m_unbound.erase(socket);
    }
    KVTRACE(kSrc, "CloseSessionOtherSocket,sock = %d,tcp = %d.\n", socket, tcp);
}

// Returns 0 when a raw application has taken the socket and 1 otherwise. *release starts at 1,
// meaning the caller gets the record back, and becomes 0 when a session or raw application keeps
// it.
int CWSessionManager::OnTcpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) {
    *release = 1;
    const DWORD user = msg->userData;
    // The socket's user data tells who owns it: 0 is a connection not yet bound, 1 to 65535 is a
    // session id, and larger values belong to raw applications.
    if (user > 65535) {
        if (!m_raw.TcpDispatch(socket, msg, release)) CloseSessionOtherSocket(socket, 1);
        // A raw application's socket: its own thread takes the rest.
        return 0;
    }
    const WORD id = static_cast<WORD>(user);
    switch (msg->kind) {
        case WNET_TCP_WRITABLE: {
            bool found = false;
            if (id) {
                GRAINLIB::WAutoLock lk(&m_sessionLock);
                if (CWSession* s = FindSession(id)) {
                    s->OnTcpSendReady();
                    found = true;
                }
            }
            // Closed outside the table lock. No session answers for this socket, so nothing else
            // would end the connection.
            if (!found) CloseSessionOtherSocket(socket, 1);
            break;
        }
        case WNET_TCP_DATA:
            if (id) {
                bool found = false;
                {
                    GRAINLIB::WAutoLock lk(&m_sessionLock);
                    if (CWSession* s = FindSession(id)) {
                        // The last argument lets the stream reader keep the network's record
                        // instead of copying it; release then comes back as 0.
                        s->OnTcpRecvComplete(socket, msg, release, true);
                        found = true;
                    }
                }
                if (!found) {
                    KVTRACE(kSrc, "OnTcpRecvComplete,not found session,sessionid = %d,sock = %d,datalen = %d.\n", id,
                            socket, msg->length);
                    CloseSessionOtherSocket(socket, 1);
                }
            } else {
                if (OnUnboundTcpData(socket, msg, release)) return 0;
            }
            break;
        case WNET_TCP_CLOSED:
            if (id) {
                GRAINLIB::WAutoLock lk(&m_sessionLock);
                // The session hears of it first, while the socket number is still its own; the
                // close below follows whether or not one was found.
                if (CWSession* s = FindSession(id)) s->OnTcpClosed(socket);
            }
            CloseSessionOtherSocket(socket, 1);
            break;
        case WNET_TCP_ACCEPTED:
            KVTRACE(kSrc, "Tcp Accept,sock = %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n", socket,
                    Dotted(msg->localIp).c_str(), msg->localPort, Dotted(msg->remoteIp).c_str(), msg->remotePort);
            break;
        case WNET_TCP_LISTEN_FAILED:
            KVTRACE(kSrc, "Tcp Listern Failed,sock = %d,Bind IP = %s,Bind Port = %d.\n", socket,
                    Dotted(msg->localIp).c_str(), msg->localPort);
            m_listen.OnTcpListenFailed(socket);
            break;
        default:
            break;
    }
    return 1;
}

// The first packet of an accepted connection (a session request or a
// reconnect request) may come split over reads, and bytes of later packets
// may follow it in the same read: it is collected here and the rest is handed
// to the session it binds the socket to.
bool CWSessionManager::OnUnboundTcpData(DWORD socket, GRAIN_MSG* msg, int* release) {
    // Returns true only if a raw application took the connection. The gathered bytes are moved out
    // of the map, handled without the lock, and put back only when the packet is still incomplete.
    std::string pending;
    {
        std::lock_guard<std::mutex> lk(m_unboundMu);
        auto it = m_unbound.find(socket);
        if (it != m_unbound.end()) {
            pending.swap(it->second);
            m_unbound.erase(it);
        }
    }
    if (pending.empty()) {
        // Byte 4 holds the type in its high four bits and the version in its low four: 0x21 would
        // be type 2, version 1. This is judged only on a connection's first bytes, before anything
        // has been gathered.
        const bool looksLikeSession =
            msg->length > 4 && (msg->data[4] & 0x0F) == kSessionPacketVersion &&
            ((msg->data[4] >> 4) == kPacketSessionRequest || (msg->data[4] >> 4) == kPacketReconnectRequest);
        if (!looksLikeSession) {
            if (m_raw.TcpDispatch(socket, msg, release)) return true;
            // A read of up to 4 bytes does not reach the type byte, so even if no raw application
            // wants it, it is kept below and judged once more has arrived.
            if (msg->length > 4) {
                CloseSessionOtherSocket(socket, 1);
                return false;
            }
        }
    }
    pending.append(reinterpret_cast<const char*>(msg->data), msg->length);
    if (pending.size() < kSessionHeadSize) {
        std::lock_guard<std::mutex> lk(m_unboundMu);
        m_unbound[socket].swap(pending);
        return false;
    }
    const BYTE* head = reinterpret_cast<const BYTE*>(pending.data());
    const BYTE type = head[4] >> 4;
    // The first two bytes give the whole packet's size, high byte first: 0x00 0x2C is 44.
    const WORD size = ReadU16BE(head);
    if ((head[4] & 0x0F) != kSessionPacketVersion || !FirstPacketSizeOk(type, size)) {
        if (type == kPacketSessionRequest && size < kSessionRequestBaseSize)
            KVTRACE(kSrc, "Session req too small,sock = %d,datalen = %d.\n", socket, static_cast<int>(size));
        CloseSessionOtherSocket(socket, 1);
        return false;
    }
    // Take a packet of 44 bytes: if 30 have arrived, they are stored; a next read of 20 makes 50,
    // of which 44 form the first packet and 6 are handed on below.
    if (pending.size() < size) {
        std::lock_guard<std::mutex> lk(m_unboundMu);
        m_unbound[socket].swap(pending);
        return false;
    }
    // Copies of the record keep the addresses and point into pending instead. pending must
    // therefore not change until both have been used.
    GRAIN_MSG first = *msg;
    first.data = reinterpret_cast<BYTE*>(pending.data());
    first.length = size;
    if (!DispatchFirstTcpPacket(socket, &first)) return false;
    if (pending.size() == size) return false;
    GRAIN_MSG rest = *msg;
    rest.data = reinterpret_cast<BYTE*>(pending.data()) + size;
    rest.length = static_cast<DWORD>(pending.size() - size);
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    // A session made from a request got its id inside HandleSessionRequest, which does not report
    // it, so the session is found by its socket.
    for (auto& kv : m_sessions) {
        CWSession* s = kv.second;
        if (s->IsTcp() && s->Socket() == socket) {
            int rel = 1;
            // The record dates from before the socket was bound, so it is given the id that later
            // records will carry.
            rest.userData = s->SessionId();
            // rest is a local view into pending, so there is no network record to hand back and
            // rel is not looked at.
            s->OnTcpRecvComplete(socket, &rest, &rel);
            return false;
        }
    }
    // A reconnect accepted in the waiting state: the session switches to the
    // socket on its first data.
    const WORD dst = ReadU16BE(first.data + 2);
    if (CWSession* s = FindSession(dst)) {
        int rel = 1;
        rest.userData = dst;
        s->OnTcpRecvComplete(socket, &rest, &rel);
    }
    return false;
}

// True means that a session has accepted the connection and may be given the bytes that follow. On
// false the socket has already been closed. The caller has checked the type, so whatever is not a
// session request is a reconnect request.
bool CWSessionManager::DispatchFirstTcpPacket(DWORD socket, GRAIN_MSG* packet) {
    const BYTE type = packet->data[4] >> 4;
    if (type == kPacketSessionRequest) {
        if (!HandleSessionRequest(socket, packet, 1)) {
            CloseSessionOtherSocket(socket, 1);
            return false;
        }
        return true;
    }
    ReconnectRequestPacket req{};
    if (!ParseReconnectRequest(packet->data, packet->length, &req)) {
        CloseSessionOtherSocket(socket, 1);
        return false;
    }
    bool accepted = false;
    bool found = false;
    {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        if (CWSession* s = FindSession(req.dstSessionId)) {
            found = true;
            accepted = s->OnReconnectRequest(socket, packet, 1);
        }
    }
    // No session exists to answer, so the manager sends the refusal itself; the peer learns that
    // its session is gone instead of waiting. It must be written before the socket is closed
    // below.
    if (!found) {
        m_config.Writer().WriteSessionResponse(req.srcSessionId, req.dstSessionId, 15, 0, 0, socket, 1,
                                               packet->remoteIp, packet->remotePort);
        KVTRACE(kSrc,
                "OnTcpRecvComplete,invalid session rereq,src sessionid = %d,dst sessionid = %d,sock = %d,datalen = "
                "%d.\n",
                req.srcSessionId, req.dstSessionId, socket, packet->length);
    }
    if (!accepted) {
        // Refused (the session answered 15): the connection has no further use.
        CloseSessionOtherSocket(socket, 1);
        return false;
    }
    return true;
}

// Checks the application and its security offers, then answers the peer. Over TCP the session is
// made here; over UDP only an accept item with a reserved id is stored. On false the TCP caller
// closes the connection, while the UDP caller relies on the response alone.
bool CWSessionManager::HandleSessionRequest(DWORD socket, GRAIN_MSG* msg, DWORD tcp) {
    const DWORD len = msg->length;
    if (len <= 9) {
        KVTRACE(kSrc, "Session req too small,sock = %d,datalen = %d.\n", socket, len);
        return false;
    }
    SessionRequestPacket req{};
    if (!ParseSessionRequest(msg->data, len, &req)) {
        KVTRACE(kSrc, "Invalid session req size,sock = %d,datalen = %d.\n", socket, len);
        return false;
    }
    BYTE security = 0;
    GRAIN_NOTIFY notify{};
    // Chooses one of the peer's security offers and fills in where the application wants its
    // notifications. Both are passed on to the session, or kept in the accept item until it is
    // made.
    const int verified = m_apps.Verify(req.appId, req.offerCount, req.offers, &security, &notify);
    if (!verified || req.sessionType > SESSION_TYPE_KCP) {
        KVTRACE(kSrc,
                "Failed to verify session request,sock = %d,src sessionid = %d,app id = %d, bAppSecurityType = %d.\n",
                socket, req.srcSessionId, req.appId, security);
        m_config.Writer().WriteSessionResponse(req.srcSessionId, 0, 15, security, 0, socket, tcp, msg->remoteIp,
                                               msg->remotePort);
        return false;
    }
    if (tcp) {
        const WORD id = m_ids.Alloc();
        CWSession* session = nullptr;
        SessionEventQueue* queue = nullptr;
        if (id == 0 || !NewSession(id, &session, &queue)) {
            m_ids.Free(id);
            m_config.Writer().WriteSessionResponse(req.srcSessionId, 0, 15, security, 0, socket, tcp, msg->remoteIp,
                                                   msg->remotePort);
            return false;
        }
        bool ok;
        {
            GRAINLIB::WAutoLock a(&m_sessionLock);
            GRAINLIB::WAutoLock b(&m_queueLock);
            ok = session->AcceptSession(req.srcSessionId, req.sessionType, security, &notify, 1, socket, msg->localIp,
                                        msg->localPort, msg->remoteIp, msg->remotePort, req.appId);
            if (ok) {
                m_sessions[id] = session;
                m_queues[id] = queue;
                KVTRACE(kSrc, "Current Session Count = %d.\n", static_cast<int>(m_sessions.size()));
                WakeManager();
                // Answered before the lock is left, so no data of the consumer
                // can overtake the response on the connection.
                m_config.Writer().WriteSessionResponse(req.srcSessionId, id, 0, security, 0, socket, tcp, msg->remoteIp,
                                                       msg->remotePort);
            }
        }
        if (!ok) {
            m_config.Writer().WriteSessionResponse(req.srcSessionId, 0, 15, security, 0, socket, tcp, msg->remoteIp,
                                                   msg->remotePort);
            // After the locks, as in CreateSessionEx, and with the id, since nothing else will
            // free it.
            GiveBack(session, queue, true);
            return false;
        }
        return true;
    }
    // UDP: the session is made when its first data packet arrives.
    WORD localId = 0;
    {
        GRAINLIB::WAutoLock lk(&m_acceptLock);
        for (auto& kv : m_acceptItems) {
            UdpAcceptItem& item = kv.second;
            // A peer that missed the response asks again. The same socket, address, peer id and
            // application find the earlier item, so it is answered with the same local id, and no
            // second id is used up.
            if (item.socket == socket && item.remoteIp == msg->remoteIp && item.remotePort == msg->remotePort &&
                item.peerSessionId == req.srcSessionId && item.appId == req.appId) {
                item.tick = m_config.Now();
                localId = item.localSessionId;
                break;
            }
        }
        if (localId == 0) {
            localId = m_ids.Alloc();
            if (localId != 0) {
                KVTRACE(kSrc,
                        "Received udp session request,local sessionid = %d,peer sessionid = %d,session type = %d,sock "
                        "= %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n",
                        localId, req.srcSessionId, req.sessionType, socket, Dotted(msg->localIp).c_str(),
                        msg->localPort, Dotted(msg->remoteIp).c_str(), msg->remotePort);
                UdpAcceptItem item;
                item.socket = socket;
                item.remoteIp = msg->remoteIp;
                item.remotePort = msg->remotePort;
                item.localIp = msg->localIp;
                item.localPort = msg->localPort;
                item.tick = m_config.Now();
                item.localSessionId = localId;
                item.peerSessionId = req.srcSessionId;
                item.appId = req.appId;
                item.sessionType = req.sessionType;
                item.securityType = security;
                item.notify = notify;
                // Keyed by the local id because the peer puts that id as the destination into its
                // first data packet. The id stays reserved until then, or until ExpireAcceptItems
                // gives it back.
                m_acceptItems[localId] = item;
            }
        }
    }
    // One answer serves new and repeated requests; if no id was free, it carries 0 and the refusal
    // code 15.
    m_config.Writer().WriteSessionResponse(req.srcSessionId, localId, localId ? 0 : 15, security, 0, socket, tcp,
                                           msg->remoteIp, msg->remotePort);
    return localId != 0;
}

// Turns an accept item into a session when its first data or active packet arrives. False means
// that no session was made and the caller may offer the datagram elsewhere.
bool CWSessionManager::AcceptUdpFirstPacket(DWORD socket, GRAIN_MSG* msg, WORD dstId, int* release) {
    UdpAcceptItem item;
    {
        GRAINLIB::WAutoLock lk(&m_acceptLock);
        auto it = m_acceptItems.find(dstId);
        // Only from the host and socket that asked for it: the ids alone are
        // easy to guess.
        if (it == m_acceptItems.end() || it->second.socket != socket || it->second.remoteIp != msg->remoteIp)
            return false;
        // Copied and erased under the lock, so of two packets arriving together only one can make
        // the session. From here the reserved id belongs to this call, and each failure below has
        // to free it.
        item = it->second;
        m_acceptItems.erase(it);
    }
    CWSession* session = nullptr;
    SessionEventQueue* queue = nullptr;
    if (!NewSession(item.localSessionId, &session, &queue)) {
        m_ids.Free(item.localSessionId);
        return false;
    }
    bool ok;
    {
        GRAINLIB::WAutoLock a(&m_sessionLock);
        GRAINLIB::WAutoLock b(&m_queueLock);
        // The address comes from this packet, not from the item: the host has been compared but
        // the port has not, so a peer whose port changed since its request is answered at the new
        // one.
        ok = session->AcceptSession(item.peerSessionId, item.sessionType, item.securityType, &item.notify, 0, socket,
                                    msg->localIp, msg->localPort, msg->remoteIp, msg->remotePort, item.appId);
        if (ok) {
            m_sessions[item.localSessionId] = session;
            m_queues[item.localSessionId] = queue;
            KVTRACE(kSrc, "Current Session Count = %d.\n", static_cast<int>(m_sessions.size()));
            WakeManager();
            // The packet that caused the session also carries its first data. It is delivered
            // before the lock is left, so a later datagram cannot get to the session ahead of it.
            session->OnUdpRecvComplete(socket, msg, release);
        }
    }
    if (!ok) GiveBack(session, queue, true);
    return ok;
}

void CWSessionManager::NotifySessionsUdpClosed(DWORD socket) {
    GRAINLIB::WAutoLock lk(&m_sessionLock);
    for (auto& kv : m_sessions) {
        CWSession* s = kv.second;
        // A session may use the listener's socket as its own or merely hold it as a shared one;
        // both kinds have to learn that it is gone.
        if ((!s->IsTcp() && s->Socket() == socket) || s->UdpShareSocket() == socket) s->OnUdpClosed(socket);
    }
}

// Sorts a datagram by its head: handshake and ping packets are handled here, others go to the
// session they name, and what fits nothing is offered to the raw applications. The result is 1 on
// each path; *release tells whether the record was kept.
int CWSessionManager::OnUdpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) {
    *release = 1;
    const WORD user = static_cast<WORD>(msg->userData);
    if (msg->kind == WNET_UDP_CLOSED) {
        KVTRACE(kSrc, "Udp Sock Closed,sock = %d,BindIP = %s,BindPort = %d.\n", socket, Dotted(msg->localIp).c_str(),
                msg->localPort);
        // A nonzero id means that the socket was a session's own; 0 means a listener's, whose
        // sessions are told only when its flag is 0.
        if (user) {
            {
                GRAINLIB::WAutoLock lk(&m_sessionLock);
                if (CWSession* s = FindSession(user)) s->OnUdpClosed(socket);
            }
            CloseSessionOtherSocket(socket, 0);
        } else {
            KVTRACE(kSrc, "Listen sock closed.\n");
            DWORD flag = 1;
            if (m_listen.OnUdpListenClosed(socket, &flag) && flag == 0) NotifySessionsUdpClosed(socket);
        }
        return 1;
    }
    if (msg->kind != WNET_UDP_DATA) return 1;
    const DWORD len = msg->length;
    if (len < kSessionHeadSize) {
        KVTRACE(kSrc, "OnUdpRecvComplete,error data,sessionid = %d,sock = %d,datalen = %d.\n", user, socket, len);
        m_raw.UdpDispatch(socket, msg, release);
        return 1;
    }
    // A datagram holds exactly one packet, unlike a TCP read, so the size in its head must match:
    // a head saying 20 on a datagram of 24 bytes is not session traffic.
    if (ReadU16BE(msg->data) != len) {
        m_raw.UdpDispatch(socket, msg, release);
        return 1;
    }
    const BYTE type = msg->data[4] >> 4;
    if (type == kPacketSessionRequest) {
        HandleSessionRequest(socket, msg, 0);
        return 1;
    }
    // Answered without a session or the table lock. The sender's tick goes back unchanged, so the
    // sender can work out the round trip from its own clock.
    if (type == kPacketPingRequest) {
        PingPacket ping{};
        if (len == kPingPacketSize && ParsePingPacket(msg->data, len, &ping))
            m_config.Writer().WritePingReply(socket, ping.targetIp, ping.sendTick, msg->remoteIp, msg->remotePort);
        else
            m_raw.UdpDispatch(socket, msg, release);
        return 1;
    }
    if (type == kPacketPingReply) return 1;
    const WORD dst = ReadU16BE(msg->data + 2);
    {
        GRAINLIB::WAutoLock lk(&m_sessionLock);
        // Found by the destination id in the packet, not by the socket's user data, because one
        // listening socket can serve many sessions.
        if (CWSession* s = FindSession(dst)) {
            s->OnUdpRecvComplete(socket, msg, release);
            return 1;
        }
    }
    // An id without a session may be one reserved by HandleSessionRequest, whose session is made
    // by just this packet.
    if (type == kPacketData || type == kPacketActive) {
        if (AcceptUdpFirstPacket(socket, msg, dst, release)) return 1;
    } else if (type == kPacketReconnectRequest) {
        ReconnectRequestPacket req{};
        // The session is gone; the refusal tells the peer that reconnecting to it will not work.
        if (ParseReconnectRequest(msg->data, len, &req))
            m_config.Writer().WriteSessionResponse(req.srcSessionId, req.dstSessionId, 15, 0, 0, socket, 0,
                                                   msg->remoteIp, msg->remotePort);
        return 1;
    }
    m_raw.UdpDispatch(socket, msg, release);
    return 1;
}
