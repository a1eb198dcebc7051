// ILoginActionNotify: outcome of the front-server user login. Called on the
// UI thread.
#pragma once

#include "actions/iactionnotify.h"

class ILoginActionNotify : public IActionNotify {
public:
    // kind 9: the front server answered the user login.
    void OnActionResult(int result, int kind) override = 0;
    virtual void OnSessionClosed() = 0;
    virtual void OnSessionCreateFailed() = 0;

protected:
    ILoginActionNotify() = default;
    ILoginActionNotify(const ILoginActionNotify&) = default;
    ILoginActionNotify& operator=(const ILoginActionNotify&) = default;
    ~ILoginActionNotify() = default;
};
