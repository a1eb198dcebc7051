// CWebService: the process's one gateway to the plService web service. It
// owns the one proxy (one SOAP context) and runs queued commands one at a
// time, in posting order, on a worker thread of its own, reporting each
// through IWebServiceCallback on that thread. Init, AsyncRequest and
// StopAsyncThread are called from the UI thread; AsyncRequest also from
// inside a callback. The queue lock is held around queue operations only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "webservice/cmdbase.h"
#include "webservice/iwebservicecallback.h"

class plServiceHttpBindingProxy;

// One queued command: its own clone and the (not owned) callback.
struct TASK {
    uint32_t dwTaskId = 0;
    std::unique_ptr<CCMDBase> pCmd;
    IWebServiceCallback* pCallback = nullptr;
};

using WebServiceAsyncHook = void (*)(int result, TASK* task);

class CWebService {
public:
    static constexpr int kTimeoutSeconds = 7;
    static constexpr int kStopWaitMs = 3000;
    static constexpr size_t kMaxEndpoint = 1023;
    static constexpr int kIdleCloseMs = 100;

    CWebService();
    virtual ~CWebService();
    CWebService(const CWebService&) = delete;
    CWebService& operator=(const CWebService&) = delete;

    // CA file that https endpoints are verified against (PEM); empty: the
    // system's trust store. Takes effect at Init.
    void SetCaFile(const std::string& path) { m_caFile = path; }
    const std::string& GetCaFile() const { return m_caFile; }

    // 1 on success or when initialised already (the first endpoint stays);
    // 0 when the proxy cannot be made.
    int Init(const std::string& endpoint);
    // Runs the command on the calling thread. A failure is tried again up to
    // m_dwRetryCount times, but only while the request never left: a request
    // that was (partly) sent is never repeated.
    int SyncRequest(CCMDBase* cmd);
    void SetAsyncCallback(WebServiceAsyncHook hook) { m_pfnAsyncCallback = hook; }
    // Queues a clone; the task id (1..2049), or 0 when nothing was queued.
    // Virtual so that a test can answer in place of the service.
    virtual uint32_t AsyncRequest(CCMDBase* cmd, IWebServiceCallback* callback);
    void StartAsyncThread();
    // Stops the worker: a call in progress is cut and its task dropped
    // unreported; queued tasks stay for the next start.
    void StopAsyncThread();
    // Withdraws a callback from every queued task; when its OnRequestResult
    // is running on the worker thread, waits for it to return (unless called
    // from that very callback). Their requests still run, reported to nobody.
    void WithdrawCallback(IWebServiceCallback* callback);

    static uint32_t AsyncThreadProc(void* param);
    uint32_t AsThreadProc();
    plServiceHttpBindingProxy* GetServiceHttpBindingProxy() { return m_pProxy.get(); }
    // The endpoint given to Init (empty before).
    const char* GetEndpoint() const { return m_szEndpoint; }

    uint32_t m_dwRetryCount = 0;

    // How the shell asks for results (2: through the worker); kept for it.
    void SetRequestMode(int mode) { m_requestMode = mode; }
    int GetRequestMode() const { return m_requestMode; }
    // True once StopAsyncThread has run and no start followed.
    bool IsStopped() const { return m_bStop.load(); }

    // The clock of the idle close: steady time unless a test sets its own,
    // before the first request. The worker looks at it when it wakes; after
    // moving a clock of its own, the caller wakes it with WakeWorker.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void WakeWorker();
    // True while the socket of the last reported call is still open (its
    // close left for the next request or the idle close).
    bool HoldsFinishedSocket() const;

protected:
    static uint32_t AllocateTaskId();
    bool ShouldStop() const { return m_bStop.load(); }

private:
    // Hooks on the proxy's transport: they tell whether a request left and
    // keep the open socket so that a stop can cut it.
    static int SendHook(struct soap* soap, const char* data, size_t size);
    static int OpenHook(struct soap* soap, const char* endpoint, const char* host, int port);
    static int CloseHook(struct soap* soap, int sock);
    static int ShutdownHook(struct soap* soap, int sock, int how);
    static size_t RecvHook(struct soap* soap, char* data, size_t size);
    void CutActiveCall();
    void ReleaseProxyData();
    // Closes the socket of the last reported call (see m_bDeferClose).
    void CloseDeferredSocket();
    void CloseSocketNow(int sock);

    std::unique_ptr<plServiceHttpBindingProxy> m_pProxy;
    std::list<std::unique_ptr<TASK>> m_lstTask;
    WebServiceAsyncHook m_pfnAsyncCallback = nullptr;
    std::thread m_asyncThread;
    std::mutex m_csTask;
    std::condition_variable m_taskEvent;     // a post, or a stop
    std::condition_variable m_callbackDone;  // a running callback returned
    std::condition_variable m_threadEnded;
    bool m_bThreadEnded = true;
    TASK* m_pRunning = nullptr;                         // guarded by m_csTask
    IWebServiceCallback* m_pRunningCallback = nullptr;  // guarded by m_csTask
    std::atomic<bool> m_bStop{false};
    bool m_bInited = false;
    int m_requestMode = 2;
    char m_szEndpoint[kMaxEndpoint + 1] = {};
    std::string m_caFile;

    // Transport state of the call in progress (worker thread, or the caller
    // of SyncRequest); the socket is also read by a stopping thread.
    bool m_bSent = false;
    std::mutex m_csSocket;
    int m_activeSocket = -1;
    // While set (the worker's task), the runtime's shutdown and close of a
    // finished call's socket are left for later: they are not needed for the
    // answer, and closing a TCP socket costs about as much as a thread
    // hand-over. The socket is closed once the next request has been sent,
    // while the server works on it, or kIdleCloseMs after its call ended when
    // no request followed.
    std::atomic<bool> m_bDeferClose{false};
    std::atomic<int> m_deferredSocket{-1};
    mutable std::mutex m_csDeferred;                     // held while the deferred socket changes
    std::chrono::steady_clock::time_point m_deferredAt;  // when it was left open; guarded by m_csDeferred
    Clock m_clock;
    std::chrono::steady_clock::time_point Now() const { return m_clock ? m_clock() : std::chrono::steady_clock::now(); }
    int (*m_pfnSend)(struct soap*, const char*, size_t) = nullptr;
    int (*m_pfnOpen)(struct soap*, const char*, const char*, int) = nullptr;
    int (*m_pfnClose)(struct soap*, int) = nullptr;
    int (*m_pfnShutdown)(struct soap*, int, int) = nullptr;
    size_t (*m_pfnRecv)(struct soap*, char*, size_t) = nullptr;
};
