// CSelectRoomAction: asks the front server, on the open login session, for
// the rooms the logged-in user may enter, keeps them in the container's room
// list and hands them to ISelectRoomNotify; a refusal is reported with
// action kind 11.
//
// Thread: the UI thread only (owner calls and sink deliveries); no lock.
// Container, sink and notification are borrowed.
#pragma once

#include "actions/iaction.h"
#include "actions/iselectroomnotify.h"
#include "conference/confeventcallback.h"

class IConfDataContainer;
class CConfEventSink;

class CSelectRoomAction : public IConfEventCallback, public IAction {
public:
    // List type of the request: every room the user may enter.
    static constexpr int kListAllRooms = 1;

    CSelectRoomAction() = default;
    CSelectRoomAction(const CSelectRoomAction&) = default;
    CSelectRoomAction& operator=(const CSelectRoomAction&) = default;
    virtual ~CSelectRoomAction() = default;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetConfEventSink(CConfEventSink* sink) { m_pSink = sink; }
    void SetNotify(ISelectRoomNotify* notify) { m_pNotify = notify; }

    // IAction. Excute: 0 without a login session (or container, sink,
    // notification); otherwise the request is out and 1 is returned.
    void Cancel() override;
    void Done() override;
    int Excute() override;

    // IConfEventCallback
    void OnFrontRoomListRep(int result, std::list<RoomInfo>& rooms) override;
    void OnSessionClosed(WORD sessionId) override;

private:
    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pSink = nullptr;
    ISelectRoomNotify* m_pNotify = nullptr;
};
