// CSwitchGroupRoomAction: enters the breakout room that the container has
// made current (IConfDataContainer::ReadySwitchGroupRoom): a session to the
// breakout room's server, the room login, the local participant registered
// and the media server switched over. Reports through IStartupRoomNotify:
// OnState(9) at the start, OnActionResult(result, 4) at the end. The main
// room's session stays open meanwhile (see CConfMainRoomAction).
//
// Thread: the UI thread only; no lock. Nothing is owned.
#pragma once

#include "actions/startuproomaction.h"

class CSwitchGroupRoomAction : public CStartupRoomAction {
public:
    static constexpr int kStateSwitchGroupRoom = 9;

    // IAction. Excute: 0 without container, sink or notification, or when no
    // session to the breakout room could be asked for. Cancel: nothing.
    void Cancel() override;
    int Excute() override;

    void OnSessionCreated(WORD sessionId) override;
    void OnSessionClosed(WORD sessionId) override;
    void OnSessionCreateFailed(WORD sessionId) override;
    void OnEnterRoomRep(int result, std::list<DeptNodeInfo>& nodes, std::list<DeptNodeInfo>& departments,
                        RoomInfo& room, RoomConfig& config, RoomUserInfo& localUser, VideoParam& video,
                        RoomSrvInfo& servers) override;
};
