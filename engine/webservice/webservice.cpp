#include "webservice/webservice.h"

#include <sys/socket.h>

#include <chrono>
#include <cstring>

#include "soapplServiceHttpBindingProxy.h"
#include "webservice/webservicetrace.h"

namespace {

std::atomic<uint32_t> g_taskCounter{0};
std::once_flag g_sslInit;

CWebService* Owner(struct soap* soap) { return static_cast<CWebService*>(soap->user); }

}  // namespace

CWebService::CWebService() = default;

CWebService::~CWebService() {
    StopAsyncThread();
    m_pProxy.reset();
    std::lock_guard<std::mutex> lock(m_csTask);
    for (const std::unique_ptr<TASK>& task : m_lstTask) {
        WebServiceTrace("%s delete task cmd [Task=%d].\n", "CWebService::~CWebService",
                        static_cast<int>(task->dwTaskId));
    }
    m_lstTask.clear();
}

uint32_t CWebService::AllocateTaskId() {
    uint32_t current = g_taskCounter.load();
    uint32_t next = 0;
    do {
        next = (current > 2048 ? 0 : current) + 1;
    } while (!g_taskCounter.compare_exchange_weak(current, next));
    return next;
}

int CWebService::Init(const std::string& endpoint) {
    if (m_bInited) return 1;
    const size_t length = std::min(endpoint.size(), kMaxEndpoint);
    std::memcpy(m_szEndpoint, endpoint.data(), length);
    m_szEndpoint[length] = '\0';
    std::call_once(g_sslInit, [] { soap_ssl_init(); });
    auto proxy = std::make_unique<plServiceHttpBindingProxy>(m_szEndpoint, SOAP_C_UTFSTRING);
    if (std::strncmp(m_szEndpoint, "https:", 6) == 0) {
        // Certificate and host name are both verified; a bad one fails the
        // handshake, before any byte of the request leaves.
        const char* caFile = m_caFile.empty() ? nullptr : m_caFile.c_str();
        const char* caPath = m_caFile.empty() ? "/etc/ssl/certs" : nullptr;
        if (soap_ssl_client_context(proxy.get(), SOAP_SSL_DEFAULT, nullptr, nullptr, caFile, caPath, nullptr) !=
            SOAP_OK) {
            WebServiceTrace("CWebService::Init: TLS set-up failed (%d)\n", proxy->error);
            return 0;
        }
    }
    proxy->connect_timeout = kTimeoutSeconds;
    proxy->send_timeout = kTimeoutSeconds;
    proxy->recv_timeout = kTimeoutSeconds;
    // The runtime would set every new socket's buffers to 64 KiB, two more
    // system calls per call (and no receive autotuning); the kernel's own
    // sizing serves as well.
    proxy->sndbuf = 0;
    proxy->rcvbuf = 0;
    proxy->user = this;
    m_pfnSend = proxy->fsend;
    m_pfnOpen = proxy->fopen;
    m_pfnClose = proxy->fclosesocket;
    m_pfnShutdown = proxy->fshutdownsocket;
    m_pfnRecv = proxy->frecv;
    proxy->fsend = &CWebService::SendHook;
    proxy->fopen = &CWebService::OpenHook;
    proxy->fclosesocket = &CWebService::CloseHook;
    proxy->fshutdownsocket = &CWebService::ShutdownHook;
    proxy->frecv = &CWebService::RecvHook;
    m_pProxy = std::move(proxy);
    m_bInited = true;
    return 1;
}

int CWebService::SendHook(struct soap* soap, const char* data, size_t size) {
    CWebService* self = Owner(soap);
    self->m_bSent = true;
    return self->m_pfnSend(soap, data, size);
}

int CWebService::OpenHook(struct soap* soap, const char* endpoint, const char* host, int port) {
    CWebService* self = Owner(soap);
    const int sock = self->m_pfnOpen(soap, endpoint, host, port);
    std::lock_guard<std::mutex> lock(self->m_csSocket);
    self->m_activeSocket = soap_valid_socket(sock) ? sock : -1;
    if (self->m_activeSocket >= 0 && self->ShouldStop()) ::shutdown(sock, SHUT_RDWR);
    return sock;
}

int CWebService::CloseHook(struct soap* soap, int sock) {
    CWebService* self = Owner(soap);
    {
        std::lock_guard<std::mutex> lock(self->m_csSocket);
        if (self->m_activeSocket == sock) self->m_activeSocket = -1;
    }
    if (self->m_bDeferClose && sock >= 0) {
        std::lock_guard<std::mutex> lock(self->m_csDeferred);
        const int older = self->m_deferredSocket.exchange(sock);
        self->m_deferredAt = self->Now();
        if (older >= 0) self->CloseSocketNow(older);
        return SOAP_OK;
    }
    return self->m_pfnClose(soap, sock);
}

int CWebService::ShutdownHook(struct soap* soap, int sock, int how) {
    CWebService* self = Owner(soap);
    // The runtime shuts a finished call's socket down only to close it; the
    // deferred close does both.
    if (self->m_bDeferClose && how == SOAP_SHUT_RDWR) return SOAP_OK;
    return self->m_pfnShutdown(soap, sock, how);
}

size_t CWebService::RecvHook(struct soap* soap, char* data, size_t size) {
    CWebService* self = Owner(soap);
    // The next request is out and the server is at work: the time to close
    // the last call's socket.
    self->CloseDeferredSocket();
    return self->m_pfnRecv(soap, data, size);
}

void CWebService::CloseSocketNow(int sock) {
    m_pfnShutdown(m_pProxy.get(), sock, SOAP_SHUT_RDWR);
    m_pfnClose(m_pProxy.get(), sock);
}

void CWebService::CloseDeferredSocket() {
    std::lock_guard<std::mutex> lock(m_csDeferred);
    const int sock = m_deferredSocket.exchange(-1);
    if (sock >= 0) CloseSocketNow(sock);
}

bool CWebService::HoldsFinishedSocket() const {
    std::lock_guard<std::mutex> lock(m_csDeferred);
    return m_deferredSocket.load() >= 0;
}

void CWebService::WakeWorker() {
    { std::lock_guard<std::mutex> lock(m_csTask); }
    m_taskEvent.notify_all();
}

void CWebService::CutActiveCall() {
    std::lock_guard<std::mutex> lock(m_csSocket);
    // Under the lock the descriptor cannot be closed and reused meanwhile.
    if (m_activeSocket >= 0) ::shutdown(m_activeSocket, SHUT_RDWR);
}

int CWebService::SyncRequest(CCMDBase* cmd) {
    if (cmd == nullptr) return -1;
    uint32_t remaining = m_dwRetryCount;
    m_bSent = false;
    int result = cmd->SendReq(m_pProxy.get());
    // Only a request that never left is tried again: a lost reply must not
    // make the service act twice.
    while (result != 0 && remaining > 0 && !m_bSent && !ShouldStop()) {
        --remaining;
        if (m_pProxy) m_pProxy->destroy();
        m_bSent = false;
        result = cmd->SendReq(m_pProxy.get());
    }
    return result;
}

uint32_t CWebService::AsyncRequest(CCMDBase* cmd, IWebServiceCallback* callback) {
    if (cmd == nullptr) return 0;
    StartAsyncThread();
    const uint32_t id = AllocateTaskId();
    auto task = std::make_unique<TASK>();
    task->dwTaskId = id;
    task->pCallback = callback;
    task->pCmd = cmd->Clone();
    if (!task->pCmd) return 0;
    {
        std::lock_guard<std::mutex> lock(m_csTask);
        m_lstTask.push_back(std::move(task));
    }
    m_taskEvent.notify_one();
    return id;
}

void CWebService::StartAsyncThread() {
    std::lock_guard<std::mutex> lock(m_csTask);
    if (m_asyncThread.joinable()) {
        if (std::this_thread::get_id() == m_asyncThread.get_id() || !m_bThreadEnded) return;
        // A thread that ended on its own (not through a stop) is collected.
        m_asyncThread.join();
    }
    // The stop flag is cleared before the thread starts, never after.
    m_bStop = false;
    m_bThreadEnded = false;
    m_asyncThread = std::thread(&CWebService::AsyncThreadProc, this);
}

void CWebService::StopAsyncThread() {
    {
        std::lock_guard<std::mutex> lock(m_csTask);
        m_bStop = true;
    }
    m_taskEvent.notify_all();
    if (!m_asyncThread.joinable()) return;
    if (std::this_thread::get_id() == m_asyncThread.get_id()) {
        // From inside a callback: the loop ends after it; nothing to join here.
        return;
    }
    CutActiveCall();
    {
        std::unique_lock<std::mutex> lock(m_csTask);
        if (!m_threadEnded.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return m_bThreadEnded; })) {
            WebServiceTrace("CWebService::StopAsyncThread: worker still busy after %d ms\n", kStopWaitMs);
        }
    }
    // A connect in progress is bounded by its own time-out; cut again and wait.
    CutActiveCall();
    m_asyncThread.join();
}

void CWebService::WithdrawCallback(IWebServiceCallback* callback) {
    if (callback == nullptr) return;
    std::unique_lock<std::mutex> lock(m_csTask);
    for (const std::unique_ptr<TASK>& task : m_lstTask) {
        if (task->pCallback == callback) task->pCallback = nullptr;
    }
    if (m_pRunning != nullptr && m_pRunning->pCallback == callback) m_pRunning->pCallback = nullptr;
    if (std::this_thread::get_id() == m_asyncThread.get_id()) return;
    m_callbackDone.wait(lock, [&] { return m_pRunningCallback != callback; });
}

uint32_t CWebService::AsyncThreadProc(void* param) {
    if (param == nullptr) return 0;
    return static_cast<CWebService*>(param)->AsThreadProc();
}

void CWebService::ReleaseProxyData() {
    // Reply data lives in the context; it is freed once its callback is done.
    if (m_pProxy) m_pProxy->destroy();
}

uint32_t CWebService::AsThreadProc() {
    for (;;) {
        std::unique_ptr<TASK> task;
        {
            std::unique_lock<std::mutex> lock(m_csTask);
            const auto ready = [this] { return m_bStop.load() || !m_lstTask.empty(); };
            if (!ready() && m_deferredSocket.load() >= 0) {
                std::chrono::steady_clock::time_point deadline;
                {
                    std::lock_guard<std::mutex> deferred(m_csDeferred);
                    deadline = m_deferredAt + std::chrono::milliseconds(kIdleCloseMs);
                }
                // Woken by a post, a stop, a moved clock or the time itself.
                for (auto left = deadline - Now(); !ready() && left > left.zero(); left = deadline - Now())
                    m_taskEvent.wait_for(lock, left);
                if (!ready()) {
                    // No request followed soon: the last socket is closed now.
                    lock.unlock();
                    CloseDeferredSocket();
                    lock.lock();
                }
            }
            m_taskEvent.wait(lock, ready);
            if (m_bStop) break;
            task = std::move(m_lstTask.front());
            m_lstTask.pop_front();
            m_pRunning = task.get();
        }
        m_bDeferClose = true;
        const int result = SyncRequest(task->pCmd.get());
        m_bDeferClose = false;
        IWebServiceCallback* callback = nullptr;
        bool abandoned = false;
        {
            std::lock_guard<std::mutex> lock(m_csTask);
            abandoned = m_bStop.load();
            callback = abandoned ? nullptr : task->pCallback;
            m_pRunning = nullptr;
            m_pRunningCallback = callback;
        }
        if (!abandoned) {
            if (m_pfnAsyncCallback != nullptr) m_pfnAsyncCallback(result, task.get());
            if (callback != nullptr) callback->OnRequestResult(task->dwTaskId, result, task->pCmd.get());
        }
        {
            std::lock_guard<std::mutex> lock(m_csTask);
            m_pRunningCallback = nullptr;
        }
        m_callbackDone.notify_all();
        task.reset();
        ReleaseProxyData();
        if (ShouldStop()) break;
    }
    CloseDeferredSocket();
    {
        std::lock_guard<std::mutex> lock(m_csTask);
        m_bThreadEnded = true;
    }
    m_threadEnded.notify_all();
    return 0;
}
