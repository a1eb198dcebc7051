// CSendGeneralAction: has the service send an e-mail of a named kind filled
// from JSON values (sendGeneralMail), e.g. the invitation mail. Threads as
// for CMailAction.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "webservice/iwebservicecallback.h"

class CActionTasks;
class IConfDataContainer;

enum GeneralEmailType : int {
    GENERAL_EMAIL_USER_INVITE = 0,     // "user_invite"
    GENERAL_EMAIL_USER_INVITE_ZH = 1,  // "user_invite_zh"
};

// Plain UTF-8 texts; the action escapes what goes into JSON.
struct GeneralEmailParam {
    std::string keyCode;  // the signed-in user's key code
    std::string sendTo;   // recipient address
    std::string subject;
    std::string nickName;  // the name shown in the mail
    std::string email;     // the sender's address
};

class ISendGeneralEmailCallback {
public:
    // recipient: the request's recipient when the call went through, else empty.
    virtual void OnSendGeneralEmail(uint32_t taskId, int word, const char* recipient) = 0;

protected:
    ~ISendGeneralEmailCallback() = default;
};

class CSendGeneralAction : public IWebServiceCallback {
public:
    CSendGeneralAction();
    virtual ~CSendGeneralAction();
    CSendGeneralAction(const CSendGeneralAction&) = delete;
    CSendGeneralAction& operator=(const CSendGeneralAction&) = delete;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetCallback(ISendGeneralEmailCallback* callback) { m_pCallback = callback; }

    // The task id; 0 when nothing was queued. A kind outside the table goes
    // out without a type.
    uint32_t SendGeneralEmail(GeneralEmailType type, const GeneralEmailParam& param);
    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    void Done();
    void Cancel();

    // {"nick_name":"N", "email":"E"} with both values escaped.
    static std::string ParamJson(const GeneralEmailParam& param);
    // The name of a kind; empty outside the table.
    static const char* TypeName(GeneralEmailType type);

private:
    std::atomic<IConfDataContainer*> m_pContainer{nullptr};
    std::atomic<ISendGeneralEmailCallback*> m_pCallback{nullptr};
    std::unique_ptr<CActionTasks> m_pTasks;
};
