// ISelectRoomNotify: outcome of asking the front server for the room list.
// Called on the UI thread.
#pragma once

#include <list>

#include "actions/iactionnotify.h"
#include "conference/confrecords.h"

class ISelectRoomNotify : public IActionNotify {
public:
    // kind 11: the room list request failed.
    void OnActionResult(int result, int kind) override = 0;
    virtual void OnSessionClosed() = 0;
    // reserved is always 0.
    virtual void OnRoomList(std::list<RoomInfo>& rooms, int reserved) = 0;
    // Never raised; kept for the interface's layout.
    virtual void OnRoomListReserved() = 0;

protected:
    ISelectRoomNotify() = default;
    ISelectRoomNotify(const ISelectRoomNotify&) = default;
    ISelectRoomNotify& operator=(const ISelectRoomNotify&) = default;
    ~ISelectRoomNotify() = default;
};
