// IRegActionNotify: outcome of a registration. Called on the UI thread.
#pragma once

#include "actions/iactionnotify.h"

class IRegActionNotify : public IActionNotify {
public:
    // kind 10; the result value is packed by the registration action.
    void OnActionResult(int result, int kind) override = 0;
    // Never raised; kept for the interface's layout.
    virtual void OnRegReserved() = 0;

protected:
    IRegActionNotify() = default;
    IRegActionNotify(const IRegActionNotify&) = default;
    IRegActionNotify& operator=(const IRegActionNotify&) = default;
    ~IRegActionNotify() = default;
};
