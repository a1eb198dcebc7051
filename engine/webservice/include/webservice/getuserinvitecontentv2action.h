// CGetUserInviteContentV2Action: asks the service for an invitation text of
// a kind (getUserInviteContentV2). Threads as for CMailAction.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "webservice/iwebservicecallback.h"

class CActionTasks;
class IConfDataContainer;

enum UserInviteContentType : int {
    USER_INVITE_COPY = 0,        // "copy_invite"
    USER_INVITE_COPY_ZH = 1,     // "copy_invite_zh"
    USER_INVITE_SMS = 2,         // "sms_invite"
    USER_INVITE_SMS_ZH = 3,      // "sms_invite_zh"
    USER_INVITE_TWITTER = 4,     // "twitter_invite"
    USER_INVITE_TWITTER_ZH = 5,  // "twitter_invite_zh"
    USER_INVITE_EMAIL = 6,       // "email_invite"
    USER_INVITE_EMAIL_ZH = 7,    // "email_invite_zh"
};

struct UserInviteContentParam {
    std::string email;   // the user's address
    std::string userId;  // the user's id as decimal text
};

class IGetUserInviteContentV2Callback {
public:
    // type: the kind that was asked for; texts empty unless the word is 0
    // (the e-mail text whenever the call went through).
    virtual void OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType type, const char* email,
                                        const char* content) = 0;

protected:
    ~IGetUserInviteContentV2Callback() = default;
};

class CGetUserInviteContentV2Action : public IWebServiceCallback {
public:
    CGetUserInviteContentV2Action();
    virtual ~CGetUserInviteContentV2Action();
    CGetUserInviteContentV2Action(const CGetUserInviteContentV2Action&) = delete;
    CGetUserInviteContentV2Action& operator=(const CGetUserInviteContentV2Action&) = delete;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetCallback(IGetUserInviteContentV2Callback* callback) { m_pCallback = callback; }

    // The task id; 0 without container, worker or valid vendor constant.
    uint32_t GetUserInviteContent(UserInviteContentType type, const UserInviteContentParam& param);
    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    void Done();
    void Cancel();

    static const char* TypeName(UserInviteContentType type);

private:
    std::atomic<IConfDataContainer*> m_pContainer{nullptr};
    std::atomic<IGetUserInviteContentV2Callback*> m_pCallback{nullptr};
    std::unique_ptr<CActionTasks> m_pTasks;
};
