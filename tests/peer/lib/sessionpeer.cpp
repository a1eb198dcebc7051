#include "sessionpeer.h"

#include <chrono>

#include "nexel32/grainnotify.h"

namespace sessionpeer {

namespace {

const std::string kCommandPrefix = "!peer ";
constexpr UINT kPeerNotifyMessage = 1124;

// The notify record's user word is 32 bits: peers are found by a key.
std::mutex g_peersMu;
std::map<DWORD, SessionPeer*> g_peers;
DWORD g_nextKey = 1;

}  // namespace

SessionPeer::SessionPeer(IUnknown* host) : host_(host) {
    if (host_) host_->AddRef();
}

SessionPeer::~SessionPeer() {
    Stop();
    if (host_) host_->Release();
}

std::string SessionPeer::AddrLink() const { return "TCP:127.0.0.1:" + std::to_string(port_); }

bool SessionPeer::Start(const Options& options) {
    if (!host_ || manager_) return false;
    HRESULT hr = E_FAIL;
    object_ = CWSessionManager::Create(nullptr, host_, &hr);
    if (!object_) return false;
    object_->NonDelegatingAddRef();
    manager_ = static_cast<CWSessionManager*>(object_);
    sm_ = static_cast<ISessionManager2*>(manager_);
    if (options.clock) manager_->SetClock(options.clock);
    if (FAILED(host_->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&network_)))) return false;
    if (FAILED(sm_->Start(0))) return false;
    DWORD key;
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        key = g_nextKey++;
        g_peers[key] = this;
    }
    key_ = key;
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&SessionPeer::OnNotify, kPeerNotifyMessage, key);
    if (FAILED(sm_->RegisterApplication(options.appId, &notify, options.securityType))) return false;
    listenHandle_ = sm_->AddTcpListen(options.listenIp, options.port, 1);
    if (listenHandle_ == 0) return false;
    // The port the host bound (port 0 asks for a free one).
    char link[512];
    DWORD len = sizeof(link);
    port_ = options.port;
    if (port_ == 0) {
        if (SUCCEEDED(sm_->GetListenAddrLink(link, &len, 1, 0))) {
            const std::string text(link, len);
            const size_t p = text.find("127.0.0.1:");
            if (p != std::string::npos) port_ = static_cast<WORD>(std::stoi(text.substr(p + 10)));
        }
    }
    if (port_ == 0) return false;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void SessionPeer::Stop() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        g_peers.erase(key_);
    }
    if (sm_) sm_->Stop();
    if (object_) object_->NonDelegatingRelease();
    object_ = nullptr;
    manager_ = nullptr;
    sm_ = nullptr;
    if (network_) network_->Release();
    network_ = nullptr;
}

HRESULT SessionPeer::OnNotify(const void*, DWORD, WPARAM, LPARAM lParam, DWORD, DWORD userData) {
    std::lock_guard<std::mutex> lk(g_peersMu);
    auto it = g_peers.find(userData);
    if (it == g_peers.end()) return E_FAIL;
    SessionPeer* self = it->second;
    {
        std::lock_guard<std::mutex> lk2(self->mu_);
        self->notified_.insert(static_cast<WORD>(lParam));
    }
    self->cv_.notify_all();
    return S_OK;
}

void SessionPeer::Loop() {
    std::unique_lock<std::mutex> lk(mu_);
    while (!stop_) {
        cv_.wait_for(lk, std::chrono::milliseconds(20), [this] { return stop_ || (!notified_.empty() && !stalled_); });
        if (stop_) break;
        if (stalled_) continue;
        std::set<WORD> ids;
        ids.swap(notified_);
        for (WORD id : sessions_) ids.insert(id);
        lk.unlock();
        for (WORD id : ids) Drain(id);
        lk.lock();
    }
}

void SessionPeer::Drain(WORD id) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(mu_);
            if (stalled_ || stop_) return;
        }
        SESSION_EVENT* e = sm_->GetSessionEvent(id);
        if (!e) return;
        const DWORD kind = e->kind;
        std::string data;
        if (kind == SESSION_EVENT_DATA) {
            std::unique_lock<std::mutex> lk(mu_);
            if (mode_ == Mode::Count) {
                // Load runs: count without copying.
                ++receivedCount_;
                receivedBytes_ += e->length;
                lk.unlock();
                sm_->ReleaseSessionEvent(id, e);
                cv_.notify_all();
                continue;
            }
        }
        if (kind == SESSION_EVENT_DATA && e->data) data.assign(reinterpret_cast<const char*>(e->data), e->length);
        sm_->ReleaseSessionEvent(id, e);
        {
            std::lock_guard<std::mutex> lk(mu_);
            events_[id].push_back(kind);
            if (kind == SESSION_EVENT_ACCEPTED) sessions_.insert(id);
        }
        if (kind == SESSION_EVENT_DATA) {
            HandleData(id, data);
        } else if (kind == SESSION_EVENT_WRITABLE) {
            Flush(id);
        } else if (kind == SESSION_EVENT_CLOSED) {
            sm_->CloseSession(id);
            std::lock_guard<std::mutex> lk(mu_);
            sessions_.erase(id);
            cv_.notify_all();
            return;
        }
        cv_.notify_all();
    }
}

void SessionPeer::HandleData(WORD id, const std::string& data) {
    if (data.compare(0, kCommandPrefix.size(), kCommandPrefix) == 0) {
        Command(id, data.substr(kCommandPrefix.size()));
        return;
    }
    Mode mode;
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (mode_ == Mode::Count) {
            ++receivedCount_;
            receivedBytes_ += data.size();
            cv_.notify_all();
            return;
        }
        received_[id].push_back(data);
        ++receivedCount_;
        mode = mode_;
        if (mode == Mode::Hold) held_.emplace_back(id, data);
    }
    cv_.notify_all();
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
        std::lock_guard<std::mutex> lk(mu_);
        stalled_ = true;
    } else if (command == "drain") {
        {
            std::lock_guard<std::mutex> lk(mu_);
            stalled_ = false;
            notified_.insert(id);
        }
        cv_.notify_all();
    } else if (command == "pause" || command == "resume" || command == "cut") {
        CWSession* s = manager_->FindSessionForTest(id);
        const DWORD sock = s ? s->Socket() : 0;
        if (sock == 0) return;
        if (command == "pause")
            network_->PauseRead(sock, 1);
        else if (command == "resume")
            network_->PauseRead(sock, 0);
        else
            network_->CloseTcp(sock);
    } else if (command == "bye") {
        sm_->CloseSession(id);
        std::lock_guard<std::mutex> lk(mu_);
        sessions_.erase(id);
    }
}

// The manager calls the notify callback (which takes mu_) with its own locks
// held, so calls into the manager are made under outMu_ only.
void SessionPeer::SendOrQueue(WORD id, const std::string& data) {
    std::lock_guard<std::mutex> lk(outMu_);
    auto& q = outbound_[id];
    if (q.empty()) {
        const HRESULT hr =
            sm_->SendData(id, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        if (hr != E_PENDING) return;
    }
    q.push_back(data);
}

void SessionPeer::Flush(WORD id) {
    std::lock_guard<std::mutex> lk(outMu_);
    auto& q = outbound_[id];
    while (!q.empty()) {
        const std::string& d = q.front();
        if (sm_->SendData(id, reinterpret_cast<const BYTE*>(d.data()), static_cast<DWORD>(d.size())) == E_PENDING)
            return;
        q.pop_front();
    }
}

void SessionPeer::StopListening() {
    if (sm_ && listenHandle_) sm_->RemoveTcpListen(listenHandle_);
    listenHandle_ = 0;
}

void SessionPeer::SetMode(Mode mode) {
    std::lock_guard<std::mutex> lk(mu_);
    mode_ = mode;
}

void SessionPeer::Release() {
    std::vector<std::pair<WORD, std::string>> held;
    {
        std::lock_guard<std::mutex> lk(mu_);
        held.swap(held_);
    }
    for (auto& [id, data] : held) SendOrQueue(id, data);
}

std::vector<WORD> SessionPeer::Sessions() {
    std::lock_guard<std::mutex> lk(mu_);
    return std::vector<WORD>(sessions_.begin(), sessions_.end());
}

std::vector<std::string> SessionPeer::Received(WORD id) {
    std::lock_guard<std::mutex> lk(mu_);
    return received_[id];
}

uint64_t SessionPeer::ReceivedBytes() {
    std::lock_guard<std::mutex> lk(mu_);
    return receivedBytes_;
}

size_t SessionPeer::ReceivedCount() {
    std::lock_guard<std::mutex> lk(mu_);
    return receivedCount_;
}

std::vector<DWORD> SessionPeer::Events(WORD id) {
    std::lock_guard<std::mutex> lk(mu_);
    return events_[id];
}

bool SessionPeer::WaitFor(const std::function<bool()>& pred, DWORD ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lk(mu_);
    for (;;) {
        lk.unlock();
        if (pred()) return true;
        lk.lock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        cv_.wait_for(lk, std::chrono::milliseconds(5));
    }
}

}  // namespace sessionpeer
