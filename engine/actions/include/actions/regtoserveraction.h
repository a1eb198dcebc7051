// CRegToServerAction: registers a new account with the account web service.
// It reads the registration data from the configuration, sends one regUser
// request and reports the outcome through IRegActionNotify with action kind
// 10; the value reported packs the service's result into the high 16 bits
// and, on success, the reply's number into the low 16 bits.
//
// Thread: the UI thread only; no lock. Container, notification and
// web-service client are borrowed.
#pragma once

#include <string>

#include "actions/iaction.h"
#include "actions/iregactionnotify.h"
#include "webservice/iwebservicecallback.h"

class IConfDataContainer;
class CWebService;

class CRegToServerAction : public IAction, public IWebServiceCallback {
public:
    // Longest text sent per field, in bytes.
    static constexpr size_t kMaxFieldBytes = 63;
    // Tells the web service which client software asks.
    static constexpr const char* kVenderSign = "56454C4D4F52412D4445534B544F5031";

    CRegToServerAction() = default;
    CRegToServerAction(const CRegToServerAction&) = default;
    CRegToServerAction& operator=(const CRegToServerAction&) = default;
    virtual ~CRegToServerAction() = default;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetNotify(IRegActionNotify* notify) { m_pNotify = notify; }
    void SetWebService(CWebService* service) { m_pWebService = service; }

    // IAction. Excute: 1 when the request was queued; 0 without container or
    // web-service client, or when it could not be queued. Done forgets the
    // notification; Cancel forgets everything, so a late reply reaches nobody.
    void Cancel() override;
    void Done() override;
    int Excute() override;

    // IWebServiceCallback
    void OnRequestResult(int requestId, int result, CCMDBase* command) override;

    // The text as UTF-8, cut to at most kMaxFieldBytes without splitting a
    // character.
    static std::string FieldText(const std::u16string& text);

private:
    IConfDataContainer* m_pContainer = nullptr;
    IRegActionNotify* m_pNotify = nullptr;
    CWebService* m_pWebService = nullptr;
    int m_requestId = 0;
};
