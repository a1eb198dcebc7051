// Base of every REST action: each Execute becomes one task on the worker
// pool, which builds the request through the virtual operations, runs the
// exchange and hands the reply on. The action belongs to the thread that made
// it (Execute, Cancel, destruction there); the virtual operations, receiver
// calls and sigRequestResult run on pool workers.
#pragma once

#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "config/velmoragcdata.h"
#include "rest/httpapiparam.h"
#include "rest/ihttpapiactionnotify.h"

class CBaseHttpRequest;
class CThreadPool;

class CHttpApiAction : public QObject, public VelmoraGcData {
    Q_OBJECT
public:
    explicit CHttpApiAction(QObject* parent = nullptr);
    // Cancels every task and waits for its worker. Derived actions call
    // FinishTasks first in their own destructor so that no task is inside one
    // of their operations while they are torn down.
    ~CHttpApiAction() override;

    // The roots of "/cli/", "/uc/" paths and of "/room/create". A root
    // without TLS is allowed and noted once in the trace log.
    static void InitRootUrl(const std::string& apiRootUrl, const std::string& localRootUrl);
    static std::string ApiRootUrl();
    static std::string LocalRootUrl();

    void SetThreadPool(CThreadPool* pool);
    void SetNotify(IHttpApiActionNotify* notify);
    // Starts one task with a copy of `param`; nothing without a record or pool.
    void Execute(HttpApiParam* param);
    void Cancel();
    void Cancel(int taskId);

    // The id the last Execute of this action gave its task (0 before any).
    int LastTaskId() const { return m_lastTaskId.load(); }
    // Tasks committed and not yet finished.
    int PendingTaskCount();

signals:
    void sigRequestResult(int nResult, QVariant reqVar, QVariant respVar);

protected:
    virtual std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param);
    virtual std::string InitRequestApiUrl(HttpApiParam* param);
    virtual QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param);
    virtual std::string InitRequestBody(HttpApiParam* param);
    virtual void ProcResponseData(int taskId, HttpApiParam* param, CBaseHttpRequest& request);
    virtual void ErrorNotify(int nResult, HttpApiParam* param);
    // True for actions that carry a password digest: they refuse plain HTTP to
    // a host that is not the loopback.
    virtual bool NeedsSecureTransport() const { return false; }

    bool IsTaskCanceled(int taskId);
    void SendRequest(int taskId, HttpApiParam* param, CBaseHttpRequest& request);
    // True the first time a task asks; a task renews its key pair once.
    bool TakeKeyRenewal(int taskId);
    // Cancel and wait for every task; safe to call more than once.
    void FinishTasks();
    IHttpApiActionNotify* Notify() const { return m_notify.load(); }

private:
    struct HttpApiTask {
        int taskId = 0;
        std::atomic<bool> canceled{false};
        bool renewed = false;
        CBaseHttpRequest* request = nullptr;
        std::unique_ptr<HttpApiParam> param;
    };

    static void AsyncExecute(CHttpApiAction* action, int taskId);
    void AsyncExecuteProc(int taskId);
    void CancelLocked(HttpApiTask& task);

    std::atomic<IHttpApiActionNotify*> m_notify{nullptr};
    std::atomic<CThreadPool*> m_pool{nullptr};
    std::map<int, HttpApiTask> m_tasks;
    std::map<int, std::future<void>> m_completions;
    std::mutex m_lock;
    std::atomic<int> m_lastTaskId{0};

    static std::atomic<int> s_nCurTaskId;
};
