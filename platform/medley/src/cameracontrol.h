// Stand-in camera control (pan, tilt, zoom over a serial line): records its
// settings.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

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
        return captureIndex < static_cast<DWORD>(CameraCount()) ? S_OK : E_INVALIDARG;
    }
    HRESULT Close() override {
        Log("Close()");
        return S_OK;
    }
    HRESULT SetControlPort(DWORD port) override {
        Log("SetControlPort(%u)", port);
        return S_OK;
    }
    HRESULT SetBaudRate(DWORD rate) override {
        Log("SetBaudRate(%u)", rate);
        return S_OK;
    }
    HRESULT SetAddrCode(DWORD code) override {
        Log("SetAddrCode(%u)", code);
        return S_OK;
    }
    HRESULT Command(DWORD command) override {
        Log("Command(%u)", command);
        return S_OK;
    }
};

}  // namespace medley
