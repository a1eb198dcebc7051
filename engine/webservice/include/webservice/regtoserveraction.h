// CRegToServerAction: registers a new account with the account web service.
// It reads the registration data from the configuration, sends one regUser
// request and reports the outcome through IRegActionNotify with action kind
// 10; the value reported packs the service's result into the high 16 bits
// and, on success, the reply's number into the low 16 bits.
//
// Thread: the UI thread only; no lock. Container, notification and
// web-service client are borrowed.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "actions/iaction.h"
#include "actions/iregactionnotify.h"
#include "conference/uimarshal.h"
#include "webservice/iwebservicecallback.h"

class IConfDataContainer;
class CWebService;

class CRegToServerAction : public IAction, public IWebServiceCallback {
public:
    // Longest text sent per field, in bytes.
    static constexpr size_t kMaxFieldBytes = 63;

    CRegToServerAction();
    CRegToServerAction(const CRegToServerAction&) = delete;
    CRegToServerAction& operator=(const CRegToServerAction&) = delete;
    virtual ~CRegToServerAction();

    void SetContainer(IConfDataContainer* container);
    void SetNotify(IRegActionNotify* notify);
    void SetWebService(CWebService* service);
    // The result arrives on the web service's worker: it is reported on the
    // UI thread through this callback (the one given to the container's
    // Init); without one it is reported on the calling thread.
    void SetMarshal(UiMarshalCallback marshal);

    // IAction. Excute: 1 when the request was queued; 0 without container or
    // web-service client, or when it could not be queued. Done forgets the
    // notification; Cancel forgets everything, so a late reply reaches nobody.
    void Cancel() override;
    void Done() override;
    int Excute() override;

    // IWebServiceCallback
    void OnRequestResult(uint32_t requestId, int result, CCMDBase* command) override;

    // The text as UTF-8, cut to at most kMaxFieldBytes without splitting a
    // character.
    static std::string FieldText(const std::u16string& text);

    struct State {
        std::mutex mu;
        IConfDataContainer* container = nullptr;
        IRegActionNotify* notify = nullptr;
        CWebService* webService = nullptr;
        UiMarshalCallback marshal = nullptr;
    };

private:
    // Shared with reports still queued for the UI thread, which find the
    // notification gone once the action is cancelled or destroyed.
    std::shared_ptr<State> m_pState;
    uint32_t m_requestId = 0;
};
