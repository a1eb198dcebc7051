/*
 * Signs a user in to the web service and hands the outcome to the UI thread. Excute takes the
 * stored login from the configuration and ExcuteMD5 takes one from its caller; both end in Post,
 * which checks the credentials, the endpoint and the vendor constant before it queues a loginUser
 * command. The answer reaches OnRequestResult on the service's worker thread, which reads the
 * reply there and passes the storing and reporting on through RunOnUiThread. Container, web
 * service, notify and marshal sit in a shared state guarded by its mutex; container and web
 * service must be set before either start method, or it returns 0.
 */
#include "webservice/loginwebserviceaction.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/md5digest.h"
#include "base/textconv.h"
#include "conference/iconfdatacontainer.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "webservice/signinstore.h"
#include "webservice/webservice.h"
#include "webservice/webservicecommands.h"
#include "webservice/webservicetrace.h"
#include "webservice/webservicevendor.h"

CLoginWebServiceAction::CLoginWebServiceAction() : m_pState(std::make_shared<LoginActionState>()) {}

// The service keeps a bare pointer to this object as callback, so it has to be withdrawn before
// the object goes away.
CLoginWebServiceAction::~CLoginWebServiceAction() { Cancel(); }

void CLoginWebServiceAction::SetContainer(IConfDataContainer* container) {
    SetActionField(*m_pState, &LoginActionState::container, container);
}

void CLoginWebServiceAction::SetNotify(IActionNotify* notify) {
    SetActionField(*m_pState, &LoginActionState::notify, notify);
}

void CLoginWebServiceAction::SetWebService(CWebService* webService) {
    SetActionField(*m_pState, &LoginActionState::webService, webService);
}

void CLoginWebServiceAction::SetMarshal(UiMarshalCallback marshal) {
    SetActionField(*m_pState, &LoginActionState::marshal, marshal);
}

void CLoginWebServiceAction::Cancel() {
    CWebService* webService = DetachAction(*m_pState);
    // May wait for an OnRequestResult that is running on the worker thread; called from inside
    // that callback it returns without waiting.
    if (webService != nullptr) webService->WithdrawCallback(this);
}

// Unlike Cancel, this leaves the callback with the service, so a queued request still runs and
// still reaches OnRequestResult.
void CLoginWebServiceAction::Done() { ForgetNotify(*m_pState); }

int CLoginWebServiceAction::Excute() {
    IConfDataContainer* container = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pState->mu);
        if (m_pState->webService == nullptr || m_pState->container == nullptr) return 0;
        container = m_pState->container;
    }
    WebServiceTrace("Start login webservice\r\n");
    IConfConfig* config = container->GetConfig();
    if (config == nullptr) return 0;
    LoginParam login;
    config->ReadLoginParam(login);

    char name[kLoginNameBytes] = {};
    // A conversion result of 0 counts as failure. An empty name skips the conversion and goes on
    // as an empty string.
    if (!login.LastUserName.empty() && WideToUtf8(login.LastUserName.c_str(), name, kLoginNameBytes) == 0) {
        WebServiceTrace("CLoginWebServiceAction: login name too long, not sent\n");
        return 0;
    }
    std::string password = login.UserPwd;
    // Only account type 1 with the flag set has its password hashed here; in the other cases the
    // stored text goes out as it is. Hashing comes before the length check in Post, which then
    // sees the 32 digits and not the original password.
    if (login.AccountType == 1 && login.IsNeedMD5Encode != 0) {
        password = MD5HexString(login.UserPwd.c_str());
        std::transform(password.begin(), password.end(), password.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    return Post(name, std::to_string(login.UserLoginType), password);
}

// The password is sent as given, without hashing, and the login type is fixed to "1".
int CLoginWebServiceAction::ExcuteMD5(std::string userName, std::string password) {
    {
        std::lock_guard<std::mutex> lock(m_pState->mu);
        if (m_pState->webService == nullptr || m_pState->container == nullptr) return 0;
    }
    return Post(userName, "1", password);
}

int CLoginWebServiceAction::Post(const std::string& loginName, const std::string& type, const std::string& password) {
    CWebService* webService = nullptr;
    IConfDataContainer* container = nullptr;
    {
        // Reads the pointers again, since the state may have changed after the caller's own check
        // released the lock.
        std::lock_guard<std::mutex> lock(m_pState->mu);
        webService = m_pState->webService;
        container = m_pState->container;
    }
    if (webService == nullptr || container == nullptr || container->GetConfig() == nullptr) return 0;
    // Both limits count bytes, so a name with non-ASCII characters reaches its limit with fewer
    // characters. For names from ExcuteMD5 this is the only length check.
    if (password.size() > kMaxPasswordBytes || loginName.size() > static_cast<size_t>(kLoginNameBytes - 2)) {
        WebServiceTrace("CLoginWebServiceAction: credentials too long, not sent\n");
        return 0;
    }
    if (!WebServiceEndpointCarriesSecrets(webService->GetEndpoint())) {
        WebServiceTrace("CLoginWebServiceAction: refused, plain http to a remote host would expose the password\n");
        return 0;
    }
    const std::string vendor = WebServiceVendorSign(*container->GetConfig());
    if (vendor.empty()) {
        WebServiceTrace("CLoginWebServiceAction: no valid vendor constant configured\n");
        return 0;
    }
    // The request only borrows the strings. They have to live until AsyncRequest returns, by which
    // time the queued clone has its own copies.
    CCMDLoginUser cmd;
    cmd.m_req.venderSign = const_cast<char*>(vendor.c_str());
    cmd.m_req.loginName = const_cast<char*>(loginName.c_str());
    cmd.m_req.type = const_cast<char*>(type.c_str());
    cmd.m_req.password = const_cast<char*>(password.c_str());
    return webService->AsyncRequest(&cmd, this) != 0 ? 1 : 0;
}

void CLoginWebServiceAction::OnRequestResult(uint32_t, int result, CCMDBase* cmd) {
    if (cmd == nullptr || cmd->m_nCmdType != WS_CMD_LOGINUSER) return;
    auto* login = static_cast<CCMDLoginUser*>(cmd);
    int code = 0;
    bool complete = false;
    SignInReply reply;
    // With a non-zero result the reply is not read and code stays 0; the failure is then carried
    // by result alone.
    if (result == 0) {
        const ns2__ApiLoginUserRespose* out = login->m_rsp.out;
        if (out == nullptr || !ParseServiceCode(out->code, &code)) {
            code = -1;  // a success without a readable code is no success
        } else if (code == 0) {
            // The reply data belongs to the proxy's context, so it is read here and not later on
            // the UI thread. Code 0 with missing fields becomes -1, which keeps a partial sign-in
            // from being stored.
            complete = ReadSignInReply(out, &reply);
            if (!complete) code = -1;
        }
    }
    m_lastResult = result;
    m_lastCode = code;
    const int word = MakeResultWord(result, code);
    // Captures values and not this, because the action may be gone when the UI thread gets to it.
    RunOnUiThread(m_pState, [complete, reply, word](LoginActionState& state) {
        // Storing comes first, so that whoever is notified already finds the new sign-in in place.
        if (complete) StoreSignIn(state, reply, false);
        ReportLogin(state, word);
    });
}
