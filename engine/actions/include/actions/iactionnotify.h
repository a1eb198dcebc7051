// IActionNotify: base of the notifications from the core's actions to the
// main program, which implements them. Called on the UI thread.
#pragma once

// Action kinds reported through OnActionResult.
enum ActionKind {
    ACTION_KIND_STARTUP_ROOM = 4,  // room start-up, also entering a breakout room
    ACTION_KIND_FRONT_LOGIN = 9,
    ACTION_KIND_REGISTER = 10,
    ACTION_KIND_SELECT_ROOM = 11,
    ACTION_KIND_RETURN_MAIN_ROOM = 12,
};

class IActionNotify {
public:
    // The action finished: result 0 is success, anything else a server or
    // client result code. May arrive twice with 0 from the start-up action.
    virtual void OnActionResult(int result, int kind) = 0;

protected:
    IActionNotify() = default;
    IActionNotify(const IActionNotify&) = default;
    IActionNotify& operator=(const IActionNotify&) = default;
    // Never owned or freed through the interface.
    ~IActionNotify() = default;
};
