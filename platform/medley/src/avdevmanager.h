// Stand-in device manager: counts the devices of the other stand-ins.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

// Keeps no device list of its own, so there is nothing to refresh or to hold in step.
class CAVDevManager : public IAVDevManager, public CMedleyComponent {
public:
    CAVDevManager(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"AVDevManager", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IAVDevManager) return GetInterface(static_cast<IAVDevManager*>(this), out);
        return QueryCommon(iid, out);
    }
    // The three counts are asked for on each call and added: 1 camera, 2 microphones and 1 speaker
    // give 4.
    int GetDeviceCount() override { return CameraCount() + MicrophoneCount() + SpeakerCount(); }
};

}  // namespace medley
