/*
 * Has the service mail a meeting invitation and reports how it went. SendEmail fills a sendMails
 * command and posts it through m_pTasks with this object as callback; OnRequestResult later takes
 * the room and key code from the answered command itself, so no table of pending mails is needed
 * for them. Done, Cancel and the destructor withdraw the object from its tasks.
 */
#include "webservice/mailaction.h"

#include "conference/iconfdatacontainer.h"
#include "webservice/actiontasks.h"
#include "webservice/signinstore.h"
#include "webservice/webservicecommands.h"

CMailAction::CMailAction() : m_pTasks(std::make_unique<CActionTasks>()) {}

CMailAction::~CMailAction() { m_pTasks->Withdraw(this); }

void CMailAction::Done() {
    // Cleared before the withdrawal, so an answer that arrives in between finds no callback to
    // call.
    m_pCallback = nullptr;
    m_pTasks->Withdraw(this);
}

void CMailAction::Cancel() {
    m_pCallback = nullptr;
    // Without a container SendEmail returns false, so no further mail can be sent until one is set
    // again; Done leaves sending possible.
    m_pContainer = nullptr;
    m_pTasks->Withdraw(this);
}

bool CMailAction::SendEmail(uint32_t roomId, const char* sendTo, const char* subject, const char* information,
                            const char* startTime, const char* timeZoneInfo, const char* keyCode) {
    // Read once into a local, so that the pointer tested is also the one used if Cancel clears the
    // member meanwhile.
    IConfDataContainer* container = m_pContainer;
    if (container == nullptr || sendTo == nullptr || sendTo[0] == '\0') return false;
    CWebService* webService = container->GetGloabalWebService();
    if (webService == nullptr) return false;
    CCMDInviteMeeting cmd;
    cmd.m_req.sendTo = const_cast<char*>(sendTo);
    cmd.m_req.roomId = static_cast<int>(roomId);
    cmd.m_req.subject = const_cast<char*>(subject);
    cmd.m_req.information = const_cast<char*>(information);
    cmd.m_req.startTime = const_cast<char*>(startTime);
    cmd.m_req.timeZoneInfo = const_cast<char*>(timeZoneInfo);
    cmd.m_req.keyCode = const_cast<char*>(keyCode);
    return m_pTasks->Post(webService, cmd, this) != 0;
}

void CMailAction::OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) {
    if (cmd == nullptr || cmd->m_nCmdType != WS_CMD_INVITEMEETING) return;
    m_pTasks->Take(taskId, 0);
    auto* mail = static_cast<CCMDInviteMeeting*>(cmd);
    // Undoes the cast made in SendEmail: room 4294967295 travels as -1 and comes back as
    // 4294967295.
    const uint32_t roomId = static_cast<uint32_t>(mail->m_req.roomId);
    // Cloning turns an empty text into null; the callback gets an empty string in its place.
    const char* keyCode = mail->m_req.keyCode != nullptr ? mail->m_req.keyCode : "";
    const ns2__ApiSendMailsRespose* out = mail->m_rsp.out;
    const int code = ReplyCode(result, out, out != nullptr ? out->code : nullptr);
    if (IMailActionCallBack* callback = m_pCallback)
        callback->OnSendEmail(MakeResultWord(result, code), roomId, keyCode);
}
