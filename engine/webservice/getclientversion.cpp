/*
 * Asks the web service about the client version and hands the reply to the callback.
 * GetClientVersion checks its inputs, fills a command on the stack and posts it; OnRequestResult
 * later runs on the worker's thread, packs the outcome into one word and passes the command on.
 * Container and callback are atomic because the two threads share them.
 */
#include "webservice/getclientversion.h"

#include <string>

#include "base/textconv.h"
#include "conference/iconfdatacontainer.h"
#include "webservice/actiontasks.h"
#include "webservice/signinstore.h"
#include "webservice/webservicecommands.h"
#include "webservice/webservicetrace.h"

CGetClientVersion::CGetClientVersion() : m_pTasks(std::make_unique<CActionTasks>()) {}

CGetClientVersion::~CGetClientVersion() { m_pTasks->Withdraw(this); }

// The container stays, so later queries can still be posted; after Cancel they return false until
// a container is set again.
void CGetClientVersion::Done() {
    m_pCallback = nullptr;
    m_pTasks->Withdraw(this);
}

void CGetClientVersion::Cancel() {
    m_pCallback = nullptr;
    m_pContainer = nullptr;
    m_pTasks->Withdraw(this);
}

bool CGetClientVersion::GetClientVersion(uint32_t clientType, const char16_t* language, uint64_t buildNum) {
    // Loaded once, so the pointer tested is the pointer used even if the member changes meanwhile.
    IConfDataContainer* container = m_pContainer;
    if (container == nullptr) return false;
    CWebService* webService = container->GetGloabalWebService();
    if (webService == nullptr) return false;
    // The service takes a 32-bit int: a larger number would arrive as
    // another build and could be offered the wrong upgrade.
    if (buildNum > 0x7FFFFFFFu) {
        WebServiceTrace("CGetClientVersion: build number %llu out of range, not sent\n",
                        static_cast<unsigned long long>(buildNum));
        return false;
    }
    char utf8[kLanguageBytes] = {};
    // An empty text skips the conversion, whose 0 return counts as failure here, and is passed as
    // an empty string; a null one stays null.
    if (language != nullptr && language[0] != u'\0' && WideToUtf8(language, utf8, kLanguageBytes) == 0) {
        WebServiceTrace("CGetClientVersion: language text too long, not sent\n");
        return false;
    }
    CCMDGetClientVersion cmd;
    cmd.m_req.clientType = static_cast<int>(clientType);
    cmd.m_req.language = language != nullptr ? utf8 : nullptr;
    cmd.m_req.versionBuildNum = static_cast<int>(buildNum);
    cmd.m_req.keyCode = const_cast<char*>("");
    return m_pTasks->Post(webService, cmd, this) != 0;
}

void CGetClientVersion::OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) {
    if (cmd == nullptr || cmd->m_nCmdType != WS_CMD_GETCLIENTVERSION) return;
    m_pTasks->Take(taskId, 0);
    auto* version = static_cast<CCMDGetClientVersion*>(cmd);
    const ns2__ApiClientVersionRespose* out = version->m_rsp.out;
    const int code = ReplyCode(result, out, out != nullptr ? out->code : nullptr);
    if (IGetClientVersionCallback* callback = m_pCallback)
        callback->OnGetClientVersion(MakeResultWord(result, code), cmd);
}
