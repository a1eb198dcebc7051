// ISnapframeChangePosNotify: told the frame's new inner rectangle (screen
// coordinates) after each move or resize by the user.
#pragma once

#include "platform/wintypes.h"

class ISnapframeChangePosNotify {
public:
    virtual void OnChangePos(RECT* rect) = 0;

protected:
    ~ISnapframeChangePosNotify() = default;
};
