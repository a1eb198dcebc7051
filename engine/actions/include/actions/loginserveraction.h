// CLoginServerAction: starts the client-version check against the front
// server and logs the user in on the login session: when that session comes
// up it sends the user login (30000), and it reports the reply through
// ILoginActionNotify with action kind 9. The owner opens the login session
// (with the sink's session notify record) and stores its id in the
// container; this action answers for that session only.
//
// Thread: the UI thread only (owner calls and sink deliveries); no lock.
// Container, sink and notification are borrowed.
#pragma once

#include <string>

#include "actions/iaction.h"
#include "actions/iloginactionnotify.h"
#include "conference/confeventcallback.h"
#include "nexel32/grainnotify.h"

class IConfDataContainer;
class CConfEventSink;

class CLoginServerAction : public IConfEventCallback, public IAction {
public:
    CLoginServerAction() = default;
    CLoginServerAction(const CLoginServerAction&) = default;
    CLoginServerAction& operator=(const CLoginServerAction&) = default;
    virtual ~CLoginServerAction() = default;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetConfEventSink(CConfEventSink* sink) { m_pSink = sink; }
    void SetNotify(ILoginActionNotify* notify) { m_pNotify = notify; }

    // IAction. Excute: DoConnect's result. Done: the version check stops and
    // the sink registration ends. Cancel: the login session closes, then Done.
    void Cancel() override;
    void Done() override;
    int Excute() override;

    // IConfEventCallback
    void OnFrontUserLoginRep(int result, LocalDoMainInfo& domain) override;
    void OnSessionCreateFailed(WORD sessionId) override;
    void OnSessionClosed(WORD sessionId) override;
    void OnSessionCreated(WORD sessionId) override;
    void OnCMNotify(unsigned int wParam, long lParam) override;

protected:
    int DoConnect();
    // The client-version check of the front server: started with the login
    // address link and the sink's update notify record (1 when it runs),
    // stopped when the action is done.
    virtual int StartVersionCheck(const std::string& addrLink, GRAIN_NOTIFY& notify);
    virtual void StopVersionCheck();

    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pSink = nullptr;
    ILoginActionNotify* m_pNotify = nullptr;
};
