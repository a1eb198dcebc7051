// The host's timer service and the callback a component implements for it.
#pragma once

#include "platform/wintypes.h"

// {270A386D-8E0B-4815-815A-ABDFCFE7368F}
constexpr IID IID_IWTimerService = {0x270A386D, 0x8E0B, 0x4815, {0x81, 0x5A, 0xAB, 0xDF, 0xCF, 0xE7, 0x36, 0x8F}};

// Callback of a timer; components that keep time themselves answer E_FAIL.
struct IWTimer {
    virtual HRESULT OnTimer(DWORD timerId) = 0;

protected:
    ~IWTimer() = default;
};

// Held by components from their start to their stop; this host runs no timers
// for them.
struct IWTimerService : public IUnknown {
protected:
    ~IWTimerService() = default;
};
