// CSwitchMainRoomAction: the way back from a breakout room, once the
// container has made the main room current again
// (IConfDataContainer::ReadySwitchMainRoom): the local participant is taken
// from the main-room list, the media server switched back, and
// OnActionResult(0, 12) reported when the media server answered (at once
// without a media component). The in-meeting action then takes the main
// room's session over (CConfMainAction::ExcuteSwitchMainRoom).
//
// Thread: the UI thread only; no lock. Nothing is owned.
#pragma once

#include "actions/startuproomaction.h"

class CSwitchMainRoomAction : public CStartupRoomAction {
public:
    static constexpr int kStateSwitchMainRoom = 10;

    // IAction. Excute: 0 without container, sink or notification.
    int Excute() override;
    // Whatever the media server answered, the participant is back.
    void OnAVMPLoginResult(int result) override;
};
