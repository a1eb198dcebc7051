// GetClientVersionService: the Qt adapter around the core's client-version
// query. One object for the process. Each request first withdraws the
// answer of any earlier one, so that only the latest request can answer;
// the answer carries the caller's tag.
//
// Thread: requestClientVersion on any one thread at a time (the query
// thread); sgl_getClientVersionResult is emitted on the web service's worker.
#pragma once

#include <QObject>
#include <atomic>
#include <mutex>

#include "shell/upgradedata.h"
#include "webservice/getclientversion.h"

class IConfDataContainer;

class GetClientVersionService : public QObject, public IGetClientVersionCallback {
    Q_OBJECT
public:
    static GetClientVersionService* getInstance();

    // The container whose web service carries the request; by default the
    // application's.
    void setContainer(IConfDataContainer* container) { m_container = container; }

    // True when the request was queued.
    bool requestClientVersion(int clientType, const QString& language, int buildNum, quint64 tag);
    // The answer: the record read from the command's reply, emitted with the
    // result value. Runs on the web service's worker.
    void OnClientVersion(int result, CCMDBase* cmd);
    void OnGetClientVersion(int word, CCMDBase* cmd) override { OnClientVersion(word, cmd); }
    // Forgets a pending request, so that no answer comes; call before the
    // web service it went to is destroyed.
    void withdraw();

signals:
    void sgl_getClientVersionResult(long res, UpgradeData data, quint64 tag);

private:
    GetClientVersionService();
    ~GetClientVersionService() override;

    std::mutex m_requestLock;
    CGetClientVersion m_action;
    std::atomic<IConfDataContainer*> m_container{nullptr};
    std::atomic<quint64> m_tag{0};
};
