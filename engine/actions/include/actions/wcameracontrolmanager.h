// WCameraControlManager: the pan-tilt-zoom controls of the local cameras, one
// per camera index, each an instance of the outside camera-control component
// opened on the camera's serial line. Embedded in the container; controls
// exist only after InIt gave it the component factory and CreateWCameraControl
// was asked for one. UI thread.
#pragma once

#include <map>

#include "config/configrecords.h"
#include "platform/wintypes.h"

struct IComponentFactory;
struct IWCameraControl;

class WCameraControlManager {
public:
    WCameraControlManager() = default;
    virtual ~WCameraControlManager();
    WCameraControlManager(const WCameraControlManager&) = delete;
    WCameraControlManager& operator=(const WCameraControlManager&) = delete;

    // Keeps the first factory it is given; later calls change nothing. The
    // factory is borrowed.
    void InIt(IComponentFactory* factory);
    // Creates, opens and configures the control of camera `index`, replacing
    // an earlier one: 1 when a control was stored. A control whose open failed
    // is kept all the same (the line may come up later).
    int CreateWCameraControl(CameraParam& param, HWND hwnd, BYTE index, int value);
    IWCameraControl* GetWCarmeraControl(BYTE index) const;
    // Closes and releases every control, in index order.
    void DeleteControl();

private:
    std::map<BYTE, IWCameraControl*> m_controls;  // one reference each
    IComponentFactory* m_pFactory = nullptr;
};
