/*
 * Signs in an external account with two calls to the web service. Excute sends the account's
 * details, and the reply brings a login name and a password; OnRequestResult sends these in an
 * ordinary login, whose reply it stores and reports through RunOnUiThread. Both replies arrive in
 * that one method and are told apart by the command type. The LoginActionState is held by
 * shared_ptr, so a report still waiting for the UI thread can outlive the action.
 */
#include "webservice/thirdloginwebserviceaction.h"

#include <vector>

#include "base/textconv.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "webservice/signinstore.h"
#include "webservice/webservice.h"
#include "webservice/webservicecommands.h"
#include "webservice/webservicetrace.h"
#include "webservice/webservicevendor.h"

namespace {

// UTF-8 of a wide text in a buffer of `capacity` bytes; false when it does
// not fit (the text is then not sent at all).
bool Convert(const std::u16string& text, size_t capacity, std::string* out) {
    out->clear();
    // An empty text has to be let through here, because a 0 from the conversion counts as a
    // failure below.
    if (text.empty()) return true;
    // The capacity counts bytes, not characters: a letter that needs three bytes uses up three of
    // the 31 for a name.
    std::vector<char> buffer(capacity);
    if (WideToUtf8(text.c_str(), buffer.data(), static_cast<int>(capacity)) == 0) return false;
    *out = buffer.data();
    return true;
}

}  // namespace

CThirdLoginWebServiceAction::CThirdLoginWebServiceAction() : m_pState(std::make_shared<LoginActionState>()) {}

// Cancel may block here until a running OnRequestResult has returned, so the worker does not call
// into a destroyed action.
CThirdLoginWebServiceAction::~CThirdLoginWebServiceAction() { Cancel(); }

void CThirdLoginWebServiceAction::SetContainer(IConfDataContainer* container) {
    SetActionField(*m_pState, &LoginActionState::container, container);
}

void CThirdLoginWebServiceAction::SetNotify(IActionNotify* notify) {
    SetActionField(*m_pState, &LoginActionState::notify, notify);
}

void CThirdLoginWebServiceAction::SetWebService(CWebService* webService) {
    SetActionField(*m_pState, &LoginActionState::webService, webService);
}

void CThirdLoginWebServiceAction::SetMarshal(UiMarshalCallback marshal) {
    SetActionField(*m_pState, &LoginActionState::marshal, marshal);
}

void CThirdLoginWebServiceAction::Cancel() {
    // The state is cleared first, so reports already on their way to the UI thread find no
    // container and no notification; then the worker drops its pointer to this action.
    CWebService* webService = DetachAction(*m_pState);
    if (webService != nullptr) webService->WithdrawCallback(this);
}

// Unlike Cancel this leaves the callback with the worker, so the second call and the storing still
// take place.
void CThirdLoginWebServiceAction::Done() { ForgetNotify(*m_pState); }

// Returns 1 once the first request is queued. With 0 nothing was queued and no notification
// follows, so the caller has to handle that failure itself.
int CThirdLoginWebServiceAction::Excute() {
    CWebService* webService = nullptr;
    IConfDataContainer* container = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pState->mu);
        webService = m_pState->webService;
        container = m_pState->container;
    }
    if (webService == nullptr || container == nullptr) return 0;
    WebServiceTrace("Start third login webservice\r\n");
    if (container->GetConfig() == nullptr) return 0;

    std::string userName, firstName, lastName, type, country, ip;
    // One text that does not fit stops the whole request, so the service never gets a shortened
    // name.
    if (!Convert(m_strUserName, 193, &userName) || !Convert(m_strFirstName, 31, &firstName) ||
        !Convert(m_strLastName, 31, &lastName) || !Convert(m_strType, 10, &type) ||
        !Convert(m_strCountry, 97, &country) || !Convert(m_strIP, 21, &ip)) {
        WebServiceTrace("CThirdLoginWebServiceAction: a text is too long, nothing sent\n");
        return 0;
    }
    // Checked before the first call, since its reply already carries a password and the second
    // call sends it back.
    if (!WebServiceEndpointCarriesSecrets(webService->GetEndpoint())) {
        WebServiceTrace(
            "CThirdLoginWebServiceAction: refused, plain http to a remote host would expose the password\n");
        return 0;
    }
    const std::string vendor = WebServiceVendorSign(*container->GetConfig());
    if (vendor.empty()) {
        WebServiceTrace("CThirdLoginWebServiceAction: no valid vendor constant configured\n");
        return 0;
    }
    {
        // Stored before the request is posted, because the worker may answer, and StoreSignIn read
        // these fields, before AsyncRequest returns.
        std::lock_guard<std::mutex> lock(m_pState->mu);
        m_pState->externalUser = m_strUserName;
        m_pState->accountType = m_eAccountType;
    }
    // AsyncRequest queues a clone of the command. The fields point into local strings, which have
    // to live until it returns.
    CCMDThirdLoginUser cmd;
    cmd.m_req.venderSign = const_cast<char*>(vendor.c_str());
    cmd.m_req.userName = const_cast<char*>(userName.c_str());
    cmd.m_req.firstName = const_cast<char*>(firstName.c_str());
    cmd.m_req.lastName = const_cast<char*>(lastName.c_str());
    cmd.m_req.type = const_cast<char*>(type.c_str());
    cmd.m_req.country = const_cast<char*>(country.c_str());
    cmd.m_req.ip = const_cast<char*>(ip.c_str());
    return webService->AsyncRequest(&cmd, this) != 0 ? 1 : 0;
}

// Called on the web service's worker thread, so nothing here touches the configuration for writing
// or calls the notification directly; both go through RunOnUiThread.
void CThirdLoginWebServiceAction::OnRequestResult(uint32_t, int result, CCMDBase* cmd) {
    if (cmd == nullptr) return;
    // The inner lambda captures nothing and the state travels as a shared_ptr, so the report does
    // not depend on this object still existing.
    auto fail = [this] { RunOnUiThread(m_pState, [](LoginActionState& state) { ReportLogin(state, -1); }); };
    if (cmd->m_nCmdType != WS_CMD_THIRDLOGINUSER && cmd->m_nCmdType != WS_CMD_LOGINUSER) return;
    if (result != 0) {
        fail();
        return;
    }
    if (cmd->m_nCmdType == WS_CMD_THIRDLOGINUSER) {
        const ns2__ApiThirdUserRespose* out = static_cast<CCMDThirdLoginUser*>(cmd)->m_rsp.out;
        // ParseServiceCode leaves the code alone when it fails, so -1 stands for an absent or
        // unreadable one.
        int code = -1;
        if (out == nullptr || !ParseServiceCode(out->code, &code) || code != 0 || out->userName == nullptr ||
            out->password == nullptr) {
            fail();
            return;
        }
        CWebService* webService = nullptr;
        IConfDataContainer* container = nullptr;
        {
            // Read afresh, because Cancel may have cleared the pointers since Excute.
            std::lock_guard<std::mutex> lock(m_pState->mu);
            webService = m_pState->webService;
            container = m_pState->container;
        }
        if (webService == nullptr || container == nullptr || container->GetConfig() == nullptr) {
            fail();
            return;
        }
        const std::string vendor = WebServiceVendorSign(*container->GetConfig());
        const std::string loginName = out->userName;
        const std::string password = out->password;  // this sign-in only; never stored or logged
        if (vendor.empty() || loginName.size() > 253 || password.size() > CLoginWebServiceAction::kMaxPasswordBytes) {
            fail();
            return;
        }
        CCMDLoginUser login;
        login.m_req.venderSign = const_cast<char*>(vendor.c_str());
        login.m_req.loginName = const_cast<char*>(loginName.c_str());
        login.m_req.type = const_cast<char*>("1");
        login.m_req.password = const_cast<char*>(password.c_str());
        // This only queues the login, which runs after this callback has returned. If queueing
        // fails no second reply will come, so the failure is reported now; otherwise the report
        // waits for that reply.
        if (webService->AsyncRequest(&login, this) == 0) fail();
        return;
    }
    const ns2__ApiLoginUserRespose* out = static_cast<CCMDLoginUser*>(cmd)->m_rsp.out;
    int code = -1;
    bool complete = false;
    // A copy is needed because the reply data is freed after this callback, while the UI thread
    // may run the lambda later.
    SignInReply reply;
    if (out != nullptr && ParseServiceCode(out->code, &code) && code == 0) {
        complete = ReadSignInReply(out, &reply);
        // A reply with code 0 that lacks a needed member must not read as success: with -1 the
        // word becomes 65535 instead of 0.
        if (!complete) code = -1;
    } else if (out == nullptr || out->code == nullptr) {
        code = -1;
    }
    const int word = MakeResultWord(result, code);
    // Stores before reporting, so a listener told of success finds the key and user id already in
    // place.
    RunOnUiThread(m_pState, [complete, reply, word](LoginActionState& state) {
        if (complete) StoreSignIn(state, reply, true);
        ReportLogin(state, word);
    });
}
