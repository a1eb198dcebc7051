// CGetClientVersion: the start-up upgrade check's query of the newest client
// version (getClientVersion). Threads as for CMailAction. The reply's
// upgrade address is unauthenticated data: it is handed on, never fetched
// or run here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "webservice/iwebservicecallback.h"

class CActionTasks;
class IConfDataContainer;

class IGetClientVersionCallback {
public:
    // cmd: the worker's CCMDGetClientVersion, valid during the call only;
    // its m_rsp.out holds the offer (code, adress, upgrade, explains,
    // versionNum) when the word is 0.
    virtual void OnGetClientVersion(int word, CCMDBase* cmd) = 0;

protected:
    ~IGetClientVersionCallback() = default;
};

class CGetClientVersion : public IWebServiceCallback {
public:
    static constexpr int kLanguageBytes = 100;

    CGetClientVersion();
    virtual ~CGetClientVersion();
    CGetClientVersion(const CGetClientVersion&) = delete;
    CGetClientVersion& operator=(const CGetClientVersion&) = delete;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetCallback(IGetClientVersionCallback* callback) { m_pCallback = callback; }

    // True when queued. False without container or worker, for a language
    // of kLanguageBytes or more in UTF-8, or a build number outside
    // 0..2^31-1 (the service takes a 32-bit int).
    bool GetClientVersion(uint32_t clientType, const char16_t* language, uint64_t buildNum);
    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    void Done();
    void Cancel();

private:
    std::atomic<IConfDataContainer*> m_pContainer{nullptr};
    std::atomic<IGetClientVersionCallback*> m_pCallback{nullptr};
    std::unique_ptr<CActionTasks> m_pTasks;
};
