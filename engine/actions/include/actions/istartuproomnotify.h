// IStartupRoomNotify: progress and outcome of starting a room (and of
// entering or leaving a breakout room). Implemented by the meeting entry
// flow; called on the UI thread.
#pragma once

#include <string>

#include "actions/iactionnotify.h"

class IStartupRoomNotify : public IActionNotify {
public:
    // kind 4; 12 for the return to the main room.
    void OnActionResult(int result, int kind) override = 0;
    // The user declined to give a room password.
    virtual void OnUserCancel() {}
    virtual void OnSessionClosed() = 0;
    virtual void OnSessionCreateFailed() = 0;
    // Progress code of each start-up or switching step.
    virtual void OnState(int state) = 0;
    // The room refused entry for a missing or wrong password; fill password
    // and return nonzero when the user gave one, 0 when the user declined, or
    // kPasswordLater to answer later through
    // CStartupRoomAction::AnswerRoomPassword (a prompt that must not block).
    static constexpr int kPasswordLater = -1;
    virtual int OnRequestRoomPassword(std::string& password) = 0;
    // The media server login failed (its result): the meeting goes on
    // without audio and video.
    virtual void OnMediaUnavailable(int /*result*/) {}

protected:
    IStartupRoomNotify() = default;
    IStartupRoomNotify(const IStartupRoomNotify&) = default;
    IStartupRoomNotify& operator=(const IStartupRoomNotify&) = default;
    ~IStartupRoomNotify() = default;
};
