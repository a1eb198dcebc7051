// What the hardware decoder's window device needs from the windowing and
// graphics system: the window's client area, the screen size, a device to
// create and reset, its lost state and the drawing of one picture. The
// window handle is opaque to everything above this interface.
//
// Threads: used from the thread that decodes.
#pragma once

#include <mfx/mfxstructures.h>

#include "platform/wintypes.h"

namespace hwcodec {

class IRenderPresenter {
public:
    virtual ~IRenderPresenter() = default;

    // The window's client rectangle (0,0,w,h); false when it cannot be read.
    virtual bool ClientRect(HWND window, RECT* rect) = 0;
    virtual void ScreenSize(int* width, int* height) = 0;
    // Creates the device on adapter with a back buffer of the given size.
    virtual mfxStatus CreateDevice(HWND window, int adapter, int backWidth, int backHeight) = 0;
    // Resets the device to a back buffer of the given size.
    virtual mfxStatus ResetDevice(int backWidth, int backHeight) = 0;
    // True when the device reports itself lost or not reset for window.
    virtual bool DeviceLost(HWND window) = 0;
    // Clears the back buffer and stretches source of surface to target,
    // presenting target at present in the window.
    virtual mfxStatus Draw(const mfxFrameSurface1& surface, const RECT& source, const RECT& target,
                           const RECT& present) = 0;
    virtual void ReleaseDevice() = 0;
};

// The presenter of this build: a window handle it cannot look into has no
// client area, so nothing is drawn; the device steps succeed.
class COpaqueWindowPresenter : public IRenderPresenter {
public:
    bool ClientRect(HWND, RECT* rect) override {
        if (rect) *rect = RECT{0, 0, 0, 0};
        return true;
    }
    void ScreenSize(int* width, int* height) override {
        if (width) *width = 0;
        if (height) *height = 0;
    }
    mfxStatus CreateDevice(HWND, int, int, int) override { return MFX_ERR_NONE; }
    mfxStatus ResetDevice(int, int) override { return MFX_ERR_NONE; }
    bool DeviceLost(HWND) override { return false; }
    mfxStatus Draw(const mfxFrameSurface1&, const RECT&, const RECT&, const RECT&) override { return MFX_ERR_NONE; }
    void ReleaseDevice() override {}
};

}  // namespace hwcodec
