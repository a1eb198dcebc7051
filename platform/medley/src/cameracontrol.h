// Stand-in camera control (pan, tilt, zoom over a serial line): records its
// settings.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

// Holds no state between calls: a setting goes into the log line and nowhere else, so no method
// depends on Open having been called first.
class CCameraControl : public IWCameraControl, public CMedleyComponent {
public:
    CCameraControl(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"WCameraControl", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IWCameraControl) return GetInterface(static_cast<IWCameraControl*>(this), out);
        return QueryCommon(iid, out);
    }
    HRESULT Open(DWORD cameraType, HWND, DWORD captureIndex) override {
        Log("Open(%u,%u)", cameraType, captureIndex);
        // The index is unsigned, so the count is cast to match and one comparison covers both
        // ends: with 2 cameras 0 and 1 pass, while a caller's -1 arrives as 4294967295 and is
        // refused.
        return captureIndex < static_cast<DWORD>(CameraCount()) ? S_OK : E_INVALIDARG;
    }
    HRESULT Close() override { return LogOk("Close()"); }
    HRESULT SetControlPort(DWORD port) override { return LogOk("SetControlPort(%u)", port); }
    HRESULT SetBaudRate(DWORD rate) override { return LogOk("SetBaudRate(%u)", rate); }
    HRESULT SetAddrCode(DWORD code) override { return LogOk("SetAddrCode(%u)", code); }
    HRESULT Command(DWORD command) override { return LogOk("Command(%u)", command); }
};

}  // namespace medley
