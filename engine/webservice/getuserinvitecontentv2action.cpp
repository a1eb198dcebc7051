/*
 * Requests a user's invitation text in one of eight kinds and reports it to the callback.
 * GetUserInviteContent takes the worker and the vendor constant from the container, then posts the
 * command with the kind attached to its task. OnRequestResult runs on the worker's thread, gets
 * the kind back by task id and passes on the address and text. Both sides share the atomic
 * pointers and the task list.
 */
#include "webservice/getuserinvitecontentv2action.h"

#include "conference/iconfdatacontainer.h"
#include "webservice/actiontasks.h"
#include "webservice/signinstore.h"
#include "webservice/webservicecommands.h"
#include "webservice/webservicetrace.h"
#include "webservice/webservicevendor.h"

CGetUserInviteContentV2Action::CGetUserInviteContentV2Action() : m_pTasks(std::make_unique<CActionTasks>()) {}

CGetUserInviteContentV2Action::~CGetUserInviteContentV2Action() { m_pTasks->Withdraw(this); }

// Dropping the callback first means a result that comes in before the withdrawal finishes finds
// nobody to call.
void CGetUserInviteContentV2Action::Done() {
    m_pCallback = nullptr;
    m_pTasks->Withdraw(this);
}

// Clearing the container as well makes later requests return 0 until SetContainer is called again.
void CGetUserInviteContentV2Action::Cancel() {
    m_pCallback = nullptr;
    m_pContainer = nullptr;
    m_pTasks->Withdraw(this);
}

const char* CGetUserInviteContentV2Action::TypeName(UserInviteContentType type) {
    switch (type) {
        case USER_INVITE_COPY:
            return "copy_invite";
        case USER_INVITE_COPY_ZH:
            return "copy_invite_zh";
        case USER_INVITE_SMS:
            return "sms_invite";
        case USER_INVITE_SMS_ZH:
            return "sms_invite_zh";
        case USER_INVITE_TWITTER:
            return "twitter_invite";
        case USER_INVITE_TWITTER_ZH:
            return "twitter_invite_zh";
        case USER_INVITE_EMAIL:
            return "email_invite";
        case USER_INVITE_EMAIL_ZH:
            return "email_invite_zh";
    }
    // Only a value outside the enumerators gets here, and it would be posted as an empty type.
    return "";
}

uint32_t CGetUserInviteContentV2Action::GetUserInviteContent(UserInviteContentType type,
                                                             const UserInviteContentParam& param) {
    IConfDataContainer* container = m_pContainer;
    if (container == nullptr) return 0;
    CWebService* webService = container->GetGloabalWebService();
    if (webService == nullptr) return 0;
    IConfConfig* config = container->GetConfig();
    // Read anew for each request, so a changed setting applies from the next one; a missing
    // configuration ends in the same refusal as an empty constant.
    const std::string vendor = config != nullptr ? WebServiceVendorSign(*config) : std::string();
    if (vendor.empty()) {
        WebServiceTrace("CGetUserInviteContentV2Action: no valid vendor constant configured\n");
        return 0;
    }
    const std::string name = TypeName(type);
    CCMDGetUserInviteContentV2 cmd;
    cmd.m_req.venderSign = const_cast<char*>(vendor.c_str());
    cmd.m_req.email = const_cast<char*>(param.email.c_str());
    cmd.m_req.type = const_cast<char*>(name.c_str());
    cmd.m_req.userId = const_cast<char*>(param.userId.c_str());
    return m_pTasks->Post(webService, cmd, this, type);
}

void CGetUserInviteContentV2Action::OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) {
    if (cmd == nullptr || cmd->m_nCmdType != WS_CMD_GETUSERINVITECONTENTV2) return;
    // Reported with the kind that was asked for, failure or not.
    const auto type = static_cast<UserInviteContentType>(m_pTasks->Take(taskId, USER_INVITE_EMAIL));
    auto* invite = static_cast<CCMDGetUserInviteContentV2*>(cmd);
    const char* email = "";
    const char* content = "";
    const ns2__UserInviteContentRespose* out = invite->m_rsp.out;
    const int code = ReplyCode(result, out, out != nullptr ? out->code : nullptr);
    // The address comes from the request, not the reply, so it needs only a completed call: result
    // 0 with code 5 reports the address but an empty content. CopyCmdString stores an empty text
    // as null, hence the null test. Both pointers borrow from the command and are good only during
    // the callback.
    if (result == 0 && invite->m_req.email != nullptr) email = invite->m_req.email;
    if (result == 0 && code == 0 && out->content != nullptr) content = out->content;
    if (IGetUserInviteContentV2Callback* callback = m_pCallback) {
        callback->OnGetUserInviteContent(taskId, MakeResultWord(result, code), type, email, content);
    }
}
