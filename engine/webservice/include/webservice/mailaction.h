// CMailAction: has the service send a meeting invitation e-mail (sendMails).
// SetContainer, SetCallback, SendEmail, Done and Cancel run on the caller's
// (UI) thread; OnRequestResult and the result call run on the web-service
// worker's thread. The action must outlive its posts unless Done, Cancel or
// the destructor withdrew them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "webservice/iwebservicecallback.h"

class CActionTasks;
class IConfDataContainer;

class IMailActionCallBack {
public:
    // word: worker result in the high half, service code in the low half; 0
    // is success. keyCode: the request's key code (empty when none).
    virtual void OnSendEmail(int word, uint32_t roomId, const char* keyCode) = 0;

protected:
    ~IMailActionCallBack() = default;
};

class CMailAction : public IWebServiceCallback {
public:
    CMailAction();
    virtual ~CMailAction();
    CMailAction(const CMailAction&) = delete;
    CMailAction& operator=(const CMailAction&) = delete;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetCallback(IMailActionCallBack* callback) { m_pCallback = callback; }

    // True when queued; false without container or worker, or for an empty
    // recipient.
    bool SendEmail(uint32_t roomId, const char* sendTo, const char* subject, const char* information,
                   const char* startTime, const char* timeZoneInfo, const char* keyCode);
    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    // Results of posted requests go to nobody (the requests still run).
    void Done();
    // As Done, and later posts return false.
    void Cancel();

private:
    std::atomic<IConfDataContainer*> m_pContainer{nullptr};
    std::atomic<IMailActionCallBack*> m_pCallback{nullptr};
    std::unique_ptr<CActionTasks> m_pTasks;
};
