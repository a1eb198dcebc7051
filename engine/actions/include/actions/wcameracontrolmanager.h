// WCameraControlManager: the camera controls embedded in the container, one
// per device index. Nothing in this build creates a control, so the map stays
// empty. UI thread.
#pragma once

#include <map>

#include "platform/wintypes.h"

struct IWCameraControl;

class WCameraControlManager {
public:
    WCameraControlManager() = default;
    ~WCameraControlManager();
    WCameraControlManager(const WCameraControlManager&) = delete;
    WCameraControlManager& operator=(const WCameraControlManager&) = delete;

    IWCameraControl* GetWCarmeraControl(BYTE index) const;
    // Closes and releases every control.
    void DeleteControl();

private:
    std::map<BYTE, IWCameraControl*> m_controls;  // one reference each
};
