// Settings of the media stand-ins for tests and for running the client
// without real devices: how many test-pattern cameras, microphones and
// speakers the device components list (one of each by default), and the call
// log of the media components. Process-wide; any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

// {5A0C3E2B-7F41-4C8D-9E26-1B3D5F7A9C04}
constexpr IID IID_IMedleyInspect = {0x5A0C3E2B, 0x7F41, 0x4C8D, {0x9E, 0x26, 0x1B, 0x3D, 0x5F, 0x7A, 0x9C, 0x04}};

// Offered by every stand-in component: what it was asked to do, one line per
// call ("AddStreamSource(2,0)"), oldest first.
struct IMedleyInspect : public IUnknown {
    virtual std::vector<std::string> CallLog() = 0;
    virtual void ClearCallLog() = 0;

protected:
    ~IMedleyInspect() = default;
};

namespace medley {

constexpr int kMaxDevices = 16;

// Counts are clamped to 0..kMaxDevices; they apply to components created later.
void SetCameraCount(int count);
void SetMicrophoneCount(int count);
void SetSpeakerCount(int count);
int CameraCount();
int MicrophoneCount();
int SpeakerCount();
// A camera held by another program: the video devices report it unavailable
// and refuse to capture. Applies at once.
void SetCamerasAvailable(bool available);
bool CamerasAvailable();
// Back to one of each, cameras available.
void ResetDevices();

}  // namespace medley
