/*
 * Runs REST calls on a thread pool and tracks each one by task id. Execute() records a task and
 * commits it; on the worker, AsyncExecuteProc() lends the task a request object, lets
 * SendRequest() build, send and pass on the reply, then removes the task. The task and completion
 * maps are shared between callers and workers under m_lock. FinishTasks() cancels what is left and
 * waits for it, which the destructor relies on.
 */
#include "rest/httpapiaction.h"

#include <QHostAddress>
#include <QUrl>
#include <exception>
#include <vector>

#include "rest/basehttprequest.h"
#include "rest/resttrace.h"
#include "rest/threadpool.h"

namespace {

std::mutex g_rootLock;
std::string g_apiRootUrl;
std::string g_localRootUrl;

bool IsPlainHttp(const std::string& url) {
    return QUrl(QString::fromStdString(url)).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

bool IsLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// Shared by all actions in the process, so ids do not repeat between them; the first is 1.
std::atomic<int> CHttpApiAction::s_nCurTaskId{0};

CHttpApiAction::CHttpApiAction(QObject* parent) : QObject(parent) {}

// A derived part is already gone when this runs, so a derived class whose members a task uses must
// call FinishTasks() in its own destructor.
CHttpApiAction::~CHttpApiAction() { FinishTasks(); }

void CHttpApiAction::InitRootUrl(const std::string& apiRootUrl, const std::string& localRootUrl) {
    {
        std::lock_guard<std::mutex> lock(g_rootLock);
        g_apiRootUrl = apiRootUrl;
        g_localRootUrl = localRootUrl;
    }
    for (const std::string* root : {&apiRootUrl, &localRootUrl}) {
        if (IsPlainHttp(*root))
            RestTrace("CHttpApiAction: REST root %s is plain HTTP; requests are not protected in transit\n",
                      root->c_str());
    }
}

std::string CHttpApiAction::ApiRootUrl() {
    std::lock_guard<std::mutex> lock(g_rootLock);
    return g_apiRootUrl;
}

std::string CHttpApiAction::LocalRootUrl() {
    std::lock_guard<std::mutex> lock(g_rootLock);
    return g_localRootUrl;
}

void CHttpApiAction::SetThreadPool(CThreadPool* pool) { m_pool = pool; }

void CHttpApiAction::SetNotify(IHttpApiActionNotify* notify) { m_notify = notify; }

void CHttpApiAction::Execute(HttpApiParam* param) {
    CThreadPool* pool = m_pool.load();
    if (param == nullptr || pool == nullptr) return;
    const int taskId = ++s_nCurTaskId;
    m_lastTaskId = taskId;
    // Held across Commit(), so a fast worker waits at its first lock until the handle is stored.
    // Otherwise it could finish first, and its handle would be stored after the cleanup and stay
    // in the map.
    std::lock_guard<std::mutex> lock(m_lock);
    HttpApiTask& task = m_tasks[taskId];
    task.taskId = taskId;
    task.param = MallocRequestParam(param);
    std::future<void> handle = pool->Commit(&CHttpApiAction::AsyncExecute, this, taskId);
    if (!handle.valid()) {
        // The pool is stopping: the task will never run.
        m_tasks.erase(taskId);
        return;
    }
    m_completions[taskId] = std::move(handle);
}

// The caller holds m_lock. The flag stops a task that is waiting or between steps; the request
// pointer, set once a worker has begun, interrupts an exchange in progress.
void CHttpApiAction::CancelLocked(HttpApiTask& task) {
    task.canceled = true;
    if (task.request != nullptr) task.request->cancel();
}

void CHttpApiAction::Cancel() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_tasks) CancelLocked(entry.second);
}

void CHttpApiAction::Cancel(int taskId) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_tasks.find(taskId);
    if (it != m_tasks.end()) CancelLocked(it->second);
}

int CHttpApiAction::PendingTaskCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_tasks.size());
}

// Must not be called from one of this action's own tasks, which would then wait for itself.
void CHttpApiAction::FinishTasks() {
    std::vector<std::future<void>> handles;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& entry : m_tasks) CancelLocked(entry.second);
        // The handles are moved out so that the wait happens without m_lock, which each ending
        // task needs to remove itself.
        for (auto& entry : m_completions) handles.push_back(std::move(entry.second));
        m_completions.clear();
    }
    for (std::future<void>& handle : handles) {
        if (!handle.valid()) continue;
        try {
            handle.get();
        } catch (const std::exception&) {
            // A task dropped by a stopping pool leaves a broken promise; it has ended either way.
        }
    }
}

bool CHttpApiAction::IsTaskCanceled(int taskId) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_tasks.find(taskId);
    // A task no longer in the map counts as cancelled, so its worker stops.
    return it == m_tasks.end() || it->second.canceled.load();
}

// Grants one renewal per task: the first call returns true, later ones false.
bool CHttpApiAction::TakeKeyRenewal(int taskId) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_tasks.find(taskId);
    if (it == m_tasks.end() || it->second.renewed) return false;
    it->second.renewed = true;
    return true;
}

void CHttpApiAction::AsyncExecute(CHttpApiAction* action, int taskId) {
    if (action != nullptr) action->AsyncExecuteProc(taskId);
}

void CHttpApiAction::AsyncExecuteProc(int taskId) {
    // Lives on this stack frame, and the map entry pointing to it is erased under m_lock before
    // the frame ends, so CancelLocked() cannot reach a dead request.
    CBaseHttpRequest request;
    HttpApiParam* param = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_tasks.find(taskId);
        if (it == m_tasks.end()) return;
        it->second.request = &request;
        param = it->second.param.get();
    }
    // An exception that escaped would skip the cleanup below and leave the task counted as
    // pending.
    try {
        SendRequest(taskId, param, request);
    } catch (const std::exception& e) {
        RestTrace("CHttpApiAction::AsyncExecuteProc exception: %s\n", e.what());
    }
    // Declared outside the lock so that the parameter is destroyed after m_lock is released.
    std::unique_ptr<HttpApiParam> owned;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_tasks.find(taskId);
        if (it != m_tasks.end()) {
            owned = std::move(it->second.param);
            m_tasks.erase(it);
        }
        m_completions.erase(taskId);
    }
}

// Cancellation is checked before sending and again after, and a cancelled task ends silently;
// ErrorNotify() with -1 is for refusals and failed exchanges.
void CHttpApiAction::SendRequest(int taskId, HttpApiParam* param, CBaseHttpRequest& request) {
    const std::string url = InitRequestApiUrl(param);
    const std::string body = InitRequestBody(param);
    const QMultiMap<QString, QString> headers = InitRequestHeaders(param);
    RestTrace("CHttpApiAction::AsyncExecuteProc url = %s.\n", url.c_str());
    if (NeedsSecureTransport() && IsPlainHttp(url)) {
        const QString host = QUrl(QString::fromStdString(url)).host();
        if (!IsLoopbackHost(host)) {
            RestTrace("CHttpApiAction: sign-in over plain HTTP to a remote host refused\n");
            ErrorNotify(-1, param);
            return;
        }
    }
    request.init(15, 30);
    // Has to follow init(), which clears the request's own cancel flag; a cancel that came earlier
    // survives only in the task.
    if (IsTaskCanceled(taskId)) return;
    const bool ok = request.request(QString::fromStdString(url), headers, QString::fromStdString(body));
    if (!ok) {
        if (IsTaskCanceled(taskId)) return;
        RestTrace("CHttpApiAction::AsyncExecuteProc send request failed. msg=%s\n",
                  request.lastErrorMsg().toUtf8().constData());
        ErrorNotify(-1, param);
        return;
    }
    if (IsTaskCanceled(taskId)) return;
    ProcResponseData(taskId, param, request);
}

// The default makes no parameter, so the steps that receive it have to accept null, as
// InitRequestHeaders() does.
std::unique_ptr<HttpApiParam> CHttpApiAction::MallocRequestParam(const HttpApiParam*) { return nullptr; }

std::string CHttpApiAction::InitRequestApiUrl(HttpApiParam*) { return std::string(); }

QMultiMap<QString, QString> CHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    QMultiMap<QString, QString> headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (param != nullptr) headers.insert(QStringLiteral("Authorization"), param->keyCode);
    return headers;
}

std::string CHttpApiAction::InitRequestBody(HttpApiParam*) { return std::string(); }

void CHttpApiAction::ProcResponseData(int, HttpApiParam*, CBaseHttpRequest&) {}

void CHttpApiAction::ErrorNotify(int, HttpApiParam*) {}
