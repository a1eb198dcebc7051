// IADManager: the advertisement manager as the container hands it out.
// Operations in slot order. UI thread.
#pragma once

#include "platform/wintypes.h"

class IConfEventCallback;

class IADManager {
public:
    virtual void StopUpdate() = 0;
    // Downloads the advertisement configuration, then the pictures.
    virtual void StartUpdate() = 0;
    // The picture and link of the logo valid now; 1 when one was found.
    // Sizes are in characters, terminator included.
    virtual int GetLogoFileInfo(char16_t* filePath, DWORD filePathSize, char16_t* hyperlink, DWORD hyperlinkSize) = 0;
    virtual void SetEventCallback(IConfEventCallback* callback) = 0;

protected:
    ~IADManager() = default;
};
