/*
 * Runs a session manager listening on loopback TCP as a scriptable test peer, which echoes, drops,
 * holds or just counts what clients send. The manager's notify callback only notes a session id
 * and wakes the worker thread; that thread pulls the events, records them and answers data or
 * obeys in-band commands. Replies that the manager cannot take yet wait in a queue per session
 * until a writable event. Received data, events and modes are shared under m_mu, the outbound
 * queues under m_outMu. Start must succeed before traffic flows, and Stop joins the worker before
 * it releases the manager.
 */
#include "sessionpeer.h"

#include <chrono>

#include "listenport.h"
#include "nexel32/grainnotify.h"

namespace sessionpeer {

namespace {

const std::string kCommandPrefix = "!peer ";
constexpr UINT kPeerNotifyMessage = 1124;

// The notify record's user word is 32 bits: peers are found by a key.
std::mutex g_peersMu;
std::map<DWORD, SessionPeer*> g_peers;
// Keys count up and are not handed out again after Stop, so a late notification for a stopped peer
// finds no entry instead of reaching another peer.
DWORD g_nextKey = 1;

}  // namespace

// The peer holds its own reference on the host until destruction. A null host is accepted here,
// but Start then returns false.
SessionPeer::SessionPeer(IUnknown* host) : m_host(host) {
    if (m_host) m_host->AddRef();
}

SessionPeer::~SessionPeer() {
    Stop();
    if (m_host) m_host->Release();
}

std::string SessionPeer::AddrLink() const { return "TCP:127.0.0.1:" + std::to_string(m_port); }

// A failure part-way leaves what was already created in the members; Stop releases it. Until then
// m_manager stays set and another Start returns false.
bool SessionPeer::Start(const Options& options) {
    if (!m_host || m_manager) return false;
    HRESULT hr = E_FAIL;
    m_object = CWSessionManager::Create(nullptr, m_host, &hr);
    if (!m_object) return false;
    m_object->NonDelegatingAddRef();
    // m_manager and m_sm are further views of m_object and carry no reference of their own, so
    // Stop releases once, through m_object.
    m_manager = static_cast<CWSessionManager*>(m_object);
    m_sm = static_cast<ISessionManager2*>(m_manager);
    if (options.clock) m_manager->SetClock(options.clock);
    if (FAILED(m_host->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&m_network)))) return false;
    if (FAILED(m_sm->Start(0))) return false;
    DWORD key;
    {
        // The peer must be in the table before RegisterApplication hands out the key, or an early
        // notification would be refused with E_FAIL.
        std::lock_guard<std::mutex> lk(g_peersMu);
        key = g_nextKey++;
        g_peers[key] = this;
    }
    m_key = key;
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&SessionPeer::OnNotify, kPeerNotifyMessage, key);
    if (FAILED(m_sm->RegisterApplication(options.appId, &notify, options.securityType))) return false;
    m_listenHandle = m_sm->AddTcpListen(options.listenIp, options.port, 1);
    if (m_listenHandle == 0) return false;
    m_port = peerlisten::BoundLoopbackPort(m_sm, options.port);
    if (m_port == 0) return false;
    // Started last because Loop uses m_sm unchecked. Notifications that came in earlier are kept
    // in m_notified and handled on its first pass.
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void SessionPeer::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_stop = true;
    }
    m_cv.notify_all();
    // Loop and Drain call m_sm, so the thread must be gone before the manager is stopped and the
    // pointers are cleared.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        g_peers.erase(m_key);
    }
    if (m_sm) m_sm->Stop();
    if (m_object) m_object->NonDelegatingRelease();
    m_object = nullptr;
    m_manager = nullptr;
    m_sm = nullptr;
    if (m_network) m_network->Release();
    m_network = nullptr;
}

// g_peersMu stays held while `self` is used, so Stop cannot remove the entry and go on tearing
// down in the middle of a callback. The lock order is g_peersMu, then m_mu; taking them the other
// way round could deadlock.
HRESULT SessionPeer::OnNotify(const void*, DWORD, WPARAM, LPARAM lParam, DWORD, DWORD userData) {
    std::lock_guard<std::mutex> lk(g_peersMu);
    auto it = g_peers.find(userData);
    if (it == g_peers.end()) return E_FAIL;
    SessionPeer* self = it->second;
    {
        std::lock_guard<std::mutex> lk2(self->m_mu);
        self->m_notified.insert(static_cast<WORD>(lParam));
    }
    self->m_cv.notify_all();
    return S_OK;
}

void SessionPeer::Loop() {
    std::unique_lock<std::mutex> lk(m_mu);
    while (!m_stop) {
        // The 20 ms timeout also makes this a poll: known sessions are drained even when no
        // notification came. While stalled, ids stay in m_notified for later.
        m_cv.wait_for(lk, std::chrono::milliseconds(20),
                      [this] { return m_stop || (!m_notified.empty() && !m_stalled); });
        if (m_stop) break;
        if (m_stalled) continue;
        std::set<WORD> ids;
        ids.swap(m_notified);
        for (WORD id : m_sessions) ids.insert(id);
        // Drain takes m_mu itself and calls the manager, whose callback needs m_mu too, so the
        // lock must be dropped here.
        lk.unlock();
        for (WORD id : ids) Drain(id);
        lk.lock();
    }
}

void SessionPeer::Drain(WORD id) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(m_mu);
            // Checked before each event, so a stall command takes effect at once and leaves the
            // remaining events unread in the manager.
            if (m_stalled || m_stop) return;
        }
        SESSION_EVENT* e = m_sm->GetSessionEvent(id);
        if (!e) return;
        const DWORD kind = e->kind;
        std::string data;
        if (kind == SESSION_EVENT_DATA) {
            std::unique_lock<std::mutex> lk(m_mu);
            // Commands are not recognised on this path: in Count mode "!peer echo" is just 10 more
            // bytes, and the mode has to be changed through SetMode.
            if (m_mode == Mode::Count) {
                // Load runs: count without copying.
                ++m_receivedCount;
                m_receivedBytes += e->length;
                lk.unlock();
                m_sm->ReleaseSessionEvent(id, e);
                m_cv.notify_all();
                continue;
            }
        }
        // The bytes are copied out because the event goes back to the manager before they are
        // handled.
        if (kind == SESSION_EVENT_DATA && e->data) data.assign(reinterpret_cast<const char*>(e->data), e->length);
        m_sm->ReleaseSessionEvent(id, e);
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_events[id].push_back(kind);
            if (kind == SESSION_EVENT_ACCEPTED) m_sessions.insert(id);
        }
        if (kind == SESSION_EVENT_DATA) {
            HandleData(id, data);
        } else if (kind == SESSION_EVENT_WRITABLE) {
            Flush(id);
        } else if (kind == SESSION_EVENT_CLOSED) {
            m_sm->CloseSession(id);
            std::lock_guard<std::mutex> lk(m_mu);
            m_sessions.erase(id);
            m_cv.notify_all();
            return;
        }
        m_cv.notify_all();
    }
}

void SessionPeer::HandleData(WORD id, const std::string& data) {
    if (data.compare(0, kCommandPrefix.size(), kCommandPrefix) == 0) {
        // "!peer hold" loses its 6-character prefix and arrives as "hold". Commands are neither
        // recorded nor echoed, and an unknown word is ignored.
        Command(id, data.substr(kCommandPrefix.size()));
        return;
    }
    Mode mode;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        // Drain tested the mode earlier under a separate lock, so it may have become Count since.
        if (m_mode == Mode::Count) {
            ++m_receivedCount;
            m_receivedBytes += data.size();
            m_cv.notify_all();
            return;
        }
        m_received[id].push_back(data);
        ++m_receivedCount;
        mode = m_mode;
        if (mode == Mode::Hold) m_held.emplace_back(id, data);
    }
    m_cv.notify_all();
    if (mode == Mode::Echo) SendOrQueue(id, data);
}

void SessionPeer::Command(WORD id, const std::string& command) {
    if (command == "echo") {
        SetMode(Mode::Echo);
    } else if (command == "drop") {
        SetMode(Mode::Drop);
    } else if (command == "hold") {
        SetMode(Mode::Hold);
    } else if (command == "release") {
        Release();
    } else if (command == "stall") {
        std::lock_guard<std::mutex> lk(m_mu);
        m_stalled = true;
    } else if (command == "drain") {
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_stalled = false;
            // Adding the id makes Loop's wait condition true, so reading resumes without waiting
            // for a new notification.
            m_notified.insert(id);
        }
        m_cv.notify_all();
    } else if (command == "pause" || command == "resume" || command == "cut") {
        CWSession* s = m_manager->FindSessionForTest(id);
        const DWORD sock = s ? s->Socket() : 0;
        // Without a session or socket there is nothing to act on. "cut" closes the socket beneath
        // the session, while "bye" closes the session through the manager.
        if (sock == 0) return;
        if (command == "pause")
            m_network->PauseRead(sock, 1);
        else if (command == "resume")
            m_network->PauseRead(sock, 0);
        else
            m_network->CloseTcp(sock);
    } else if (command == "bye") {
        m_sm->CloseSession(id);
        std::lock_guard<std::mutex> lk(m_mu);
        m_sessions.erase(id);
    }
}

// The manager calls the notify callback (which takes m_mu) with its own locks
// held, so calls into the manager are made under m_outMu only.
void SessionPeer::SendOrQueue(WORD id, const std::string& data) {
    std::lock_guard<std::mutex> lk(m_outMu);
    auto& q = m_outbound[id];
    // Data may go straight out only when nothing is queued; otherwise it would overtake earlier
    // replies. Only E_PENDING queues it, any other failure drops it.
    if (q.empty()) {
        const HRESULT hr =
            m_sm->SendData(id, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        if (hr != E_PENDING) return;
    }
    q.push_back(data);
}

void SessionPeer::Flush(WORD id) {
    std::lock_guard<std::mutex> lk(m_outMu);
    auto& q = m_outbound[id];
    while (!q.empty()) {
        const std::string& d = q.front();
        // A pending item stays at the front for the next writable event. Any other result,
        // failures included, removes it.
        if (m_sm->SendData(id, reinterpret_cast<const BYTE*>(d.data()), static_cast<DWORD>(d.size())) == E_PENDING)
            return;
        q.pop_front();
    }
}

void SessionPeer::StopListening() {
    if (m_sm && m_listenHandle) m_sm->RemoveTcpListen(m_listenHandle);
    m_listenHandle = 0;
}

void SessionPeer::SetMode(Mode mode) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_mode = mode;
}

void SessionPeer::Release() {
    std::vector<std::pair<WORD, std::string>> held;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        // Taken out under the lock and sent after it, in arrival order. The mode stays as it is,
        // so in Hold mode later data is held again.
        held.swap(m_held);
    }
    for (auto& [id, data] : held) SendOrQueue(id, data);
}

std::vector<WORD> SessionPeer::Sessions() {
    std::lock_guard<std::mutex> lk(m_mu);
    return std::vector<WORD>(m_sessions.begin(), m_sessions.end());
}

std::vector<std::string> SessionPeer::Received(WORD id) {
    std::lock_guard<std::mutex> lk(m_mu);
    // An unknown id yields an empty list and leaves an empty entry in the map.
    return m_received[id];
}

uint64_t SessionPeer::ReceivedBytes() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_receivedBytes;
}

size_t SessionPeer::ReceivedCount() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_receivedCount;
}

std::vector<DWORD> SessionPeer::Events(WORD id) {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_events[id];
}

// The predicate runs without m_mu, so it may call Received, Events and the other locking getters.
// It is tested before the deadline, so even 0 ms gives it one try, and again at least about every
// 5 ms.
bool SessionPeer::WaitFor(const std::function<bool()>& pred, DWORD ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lk(m_mu);
    for (;;) {
        lk.unlock();
        if (pred()) return true;
        lk.lock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        m_cv.wait_for(lk, std::chrono::milliseconds(5));
    }
}

}  // namespace sessionpeer
