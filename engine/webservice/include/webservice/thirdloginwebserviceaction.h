// CThirdLoginWebServiceAction: signs an external account in. It first ties
// the external identity to a service account (syncThirdUser3), then, from
// its own completion callback on the worker thread, signs in with the name
// and password the service returned. That password is used for this one
// sign-in only: it is neither kept nor stored. Threads as for
// CLoginWebServiceAction.
#pragma once

#include <memory>
#include <string>

#include "actions/iaction.h"
#include "conference/uimarshal.h"
#include "webservice/iwebservicecallback.h"
#include "webservice/loginwebserviceaction.h"

class CThirdLoginWebServiceAction : public IAction, public IWebServiceCallback {
public:
    static constexpr int kActionKind = 1;

    CThirdLoginWebServiceAction();
    virtual ~CThirdLoginWebServiceAction();
    CThirdLoginWebServiceAction(const CThirdLoginWebServiceAction&) = delete;
    CThirdLoginWebServiceAction& operator=(const CThirdLoginWebServiceAction&) = delete;

    void SetContainer(IConfDataContainer* container);
    void SetNotify(IActionNotify* notify);
    void SetWebService(CWebService* webService);
    void SetAccountType(int32_t type) { m_eAccountType = type; }
    void SetMarshal(UiMarshalCallback marshal);

    void Cancel() override;
    void Done() override;
    // 1 when the synchronisation was queued; 0 as CLoginWebServiceAction.
    int Excute() override;
    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    // Set by the caller before Excute.
    std::u16string m_strUserName;
    std::u16string m_strFirstName;
    std::u16string m_strLastName;
    std::u16string m_strType;
    std::u16string m_strCountry;
    std::u16string m_strIP;

private:
    std::shared_ptr<LoginActionState> m_pState;
    int32_t m_eAccountType = ACCOUNT_TYPE_SERVICE;
};
