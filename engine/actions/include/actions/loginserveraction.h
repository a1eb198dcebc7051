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

#include <memory>
#include <string>

#include "actions/iaction.h"
#include "actions/iloginactionnotify.h"
#include "conference/confeventcallback.h"
#include "nexel32/grainnotify.h"

class CClientUpdate;
class IConfDataContainer;
class CConfEventSink;

class CLoginServerAction : public IConfEventCallback, public IAction {
public:
    CLoginServerAction();
    // A copy takes the three pointers and a version checker of its own: a
    // check under way belongs to the action that started it.
    CLoginServerAction(const CLoginServerAction& other);
    CLoginServerAction& operator=(const CLoginServerAction& other);
    virtual ~CLoginServerAction();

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
    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pSink = nullptr;
    ILoginActionNotify* m_pNotify = nullptr;
    // The client-version check of the front server: started with the login
    // address link and the sink's update notify record, stopped when the
    // action is done. Its result goes to the sink's update receivers.
    std::unique_ptr<CClientUpdate> m_update;
};
