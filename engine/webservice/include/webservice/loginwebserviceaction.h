// CLoginWebServiceAction: signs the configured account in to the account web
// service (loginUser) and stores the sign-in in the container and the
// configuration. Setters, Excute, Cancel and Done run on the UI thread; the
// reply arrives on the worker thread and is handed to the UI thread through
// the marshal callback (SetMarshal), where it is stored and reported
// (OnActionResult, kind 1).
#pragma once

#include <memory>
#include <string>

#include "actions/iaction.h"
#include "conference/uimarshal.h"
#include "webservice/iwebservicecallback.h"

class CWebService;
class IActionNotify;
class IConfDataContainer;
struct LoginActionState;

enum ENUM_ACCOUNT_TYPE : int32_t { ACCOUNT_TYPE_SERVICE = 1 };

class CLoginWebServiceAction : public IAction, public IWebServiceCallback {
public:
    static constexpr int kActionKind = 1;
    static constexpr int kLoginNameBytes = 255;
    static constexpr size_t kMaxPasswordBytes = 63;

    CLoginWebServiceAction();
    virtual ~CLoginWebServiceAction();
    CLoginWebServiceAction(const CLoginWebServiceAction&) = delete;
    CLoginWebServiceAction& operator=(const CLoginWebServiceAction&) = delete;

    void SetContainer(IConfDataContainer* container);
    void SetNotify(IActionNotify* notify);
    void SetWebService(CWebService* webService);
    void SetAccountType(ENUM_ACCOUNT_TYPE type) { m_eAccountType = type; }
    // The UI-thread marshal of the container; without one, replies are
    // stored and reported on the worker thread.
    void SetMarshal(UiMarshalCallback marshal);

    void Cancel() override;
    void Done() override;
    // 1 when the request was queued; 0 without worker or container, without
    // a valid vendor constant, for a text too long to send, or when the
    // endpoint is plain http to a host other than this machine.
    int Excute() override;
    int ExcuteMD5(std::string userName, std::string password);

    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    // The worker result and service code of the last reply, apart.
    int LastResult() const { return m_lastResult; }
    int LastCode() const { return m_lastCode; }

private:
    int Post(const std::string& loginName, const std::string& type, const std::string& password);

    std::shared_ptr<LoginActionState> m_pState;
    ENUM_ACCOUNT_TYPE m_eAccountType = ACCOUNT_TYPE_SERVICE;
    int m_lastResult = 0;
    int m_lastCode = 0;
};
