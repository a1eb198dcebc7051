/*
 * Posts a mail request to the web service as a task and hands its outcome to a callback.
 * SendGeneralEmail turns the mail type into a name and the parameters into JSON, and returns the
 * task id from Post; OnRequestResult later reports under such an id. Done and Cancel both forget
 * the callback before they withdraw the action from its tasks. Cancel forgets the container too,
 * and from then on SendGeneralEmail returns 0.
 */
#include "webservice/sendgeneralaction.h"

#include "conference/iconfdatacontainer.h"
#include "webservice/actiontasks.h"
#include "webservice/signinstore.h"
#include "webservice/webservicecommands.h"

CSendGeneralAction::CSendGeneralAction() : m_pTasks(std::make_unique<CActionTasks>()) {}

CSendGeneralAction::~CSendGeneralAction() { m_pTasks->Withdraw(this); }

void CSendGeneralAction::Done() {
    m_pCallback = nullptr;
    m_pTasks->Withdraw(this);
}

void CSendGeneralAction::Cancel() {
    m_pCallback = nullptr;
    m_pContainer = nullptr;
    m_pTasks->Withdraw(this);
}

const char* CSendGeneralAction::TypeName(GeneralEmailType type) {
    switch (type) {
        case GENERAL_EMAIL_USER_INVITE:
            return "user_invite";
        case GENERAL_EMAIL_USER_INVITE_ZH:
            return "user_invite_zh";
    }
    return "";
}

std::string CSendGeneralAction::ParamJson(const GeneralEmailParam& param) {
    // The service's form: one blank after the comma, none elsewhere.
    return "{\"nick_name\":\"" + JsonEscape(param.nickName) + "\", \"email\":\"" + JsonEscape(param.email) + "\"}";
}

uint32_t CSendGeneralAction::SendGeneralEmail(GeneralEmailType type, const GeneralEmailParam& param) {
    IConfDataContainer* container = m_pContainer;
    if (container == nullptr) return 0;
    CWebService* webService = container->GetGloabalWebService();
    if (webService == nullptr) return 0;
    const std::string name = TypeName(type);
    const std::string json = ParamJson(param);
    // The request fields only point into name, json and param, so these strings must stay alive
    // and unchanged until Post returns.
    CCMDSendGeneralEmail cmd;
    cmd.m_req.sendTo = const_cast<char*>(param.sendTo.c_str());
    cmd.m_req.type = const_cast<char*>(name.c_str());
    cmd.m_req.subject = const_cast<char*>(param.subject.c_str());
    cmd.m_req.paramJson = const_cast<char*>(json.c_str());
    cmd.m_req.keyCode = const_cast<char*>(param.keyCode.c_str());
    return m_pTasks->Post(webService, cmd, this, type);
}

void CSendGeneralAction::OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) {
    // The command arrives as a base pointer, so its type is checked before the downcast below.
    if (cmd == nullptr || cmd->m_nCmdType != WS_CMD_SENDGENERALEMAIL) return;
    m_pTasks->Take(taskId, 0);
    auto* mail = static_cast<CCMDSendGeneralEmail*>(cmd);
    const char* recipient = "";
    // The recipient comes from the request, not from the reply, and stays an empty string when the
    // call itself failed.
    if (result == 0 && mail->m_req.sendTo != nullptr) recipient = mail->m_req.sendTo;
    const ns2__ApiSendMailsRespose* out = mail->m_rsp.out;
    const int code = ReplyCode(result, out, out != nullptr ? out->code : nullptr);
    if (ISendGeneralEmailCallback* callback = m_pCallback) {
        callback->OnSendGeneralEmail(taskId, MakeResultWord(result, code), recipient);
    }
}
