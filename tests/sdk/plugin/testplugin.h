// The tiny plug-in the SDK and host tests load: one counter class.
#pragma once

#include "platform/wintypes.h"

// {5B0E6A31-8C4D-4F27-9E13-2D7A6C90B415}
constexpr CLSID CLSID_TestCounter = {0x5B0E6A31, 0x8C4D, 0x4F27, {0x9E, 0x13, 0x2D, 0x7A, 0x6C, 0x90, 0xB4, 0x15}};
// {A7C2E914-3B56-4D08-8F61-0E9B4D27C3A8}
constexpr IID IID_ITestCounter = {0xA7C2E914, 0x3B56, 0x4D08, {0x8F, 0x61, 0x0E, 0x9B, 0x4D, 0x27, 0xC3, 0xA8}};

struct ITestCounter : public IUnknown {
    virtual LONG Increment() = 0;
    // The module's live-object count as the plug-in sees it.
    virtual LONG ModuleLiveObjects() = 0;

protected:
    ~ITestCounter() = default;
};
