// IShareUI: what the share-control bar reads of the meeting window's
// screen-sharing state. Three operations, no virtual destructor: the window
// owns itself.
#pragma once

#include "platform/wintypes.h"

class IShareUI {
public:
    // This client controls the screen it views.
    virtual bool isControlling() = 0;
    // 0 no sharing, 1 sharing the own screen, 2 viewing another's.
    virtual int vncState() = 0;
    // The participant whose screen is viewed.
    virtual DWORD vncUserId() = 0;
};
