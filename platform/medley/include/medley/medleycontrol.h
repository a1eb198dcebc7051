// Settings of the media stand-ins for tests and for running the client
// without real devices: how many test-pattern cameras, microphones and
// speakers the device components list, and the call log of the media
// components. Process-wide; any thread.
//
// The test devices are listed only when asked for: by the counts below, or
// by the environment (kTestDevicesVariable set and not "0": one of each).
// A user's machine without a microphone lists none and sends nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// {5A0C3E2B-7F41-4C8D-9E26-1B3D5F7A9C04}
constexpr IID IID_IMedleyInspect = {0x5A0C3E2B, 0x7F41, 0x4C8D, {0x9E, 0x26, 0x1B, 0x3D, 0x5F, 0x7A, 0x9C, 0x04}};

// Offered by every stand-in component: what it was asked to do, one line per
// call ("AddStreamSource(2,0)"), and what it decided, oldest first; the last
// medley::kCallLogLines only, so that a long call holds no more.
namespace medley {
constexpr size_t kCallLogLines = 2000;
}
struct IMedleyInspect : public IUnknown {
    virtual std::vector<std::string> CallLog() = 0;
    virtual void ClearCallLog() = 0;

protected:
    ~IMedleyInspect() = default;
};

namespace medley {

constexpr int kMaxDevices = 16;
constexpr const char* kTestDevicesVariable = "VELMORA_TEST_DEVICES";

// Whether the environment asks for the test devices.
bool TestDevicesAsked();

// With the test devices, kTestCameraFailsVariable set to N (1..3600) makes
// each test camera stop N seconds after it starts, as an unplugged one
// would, so that a running client shows what a user sees then. 0: never.
constexpr const char* kTestCameraFailsVariable = "VELMORA_TEST_CAMERA_FAILS";
int TestCameraFailsAfterSeconds();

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
// Video inputs of one camera (0..kMaxDevices, 1 unless set): what the video
// devices list and accept as a capture's input. Applies at once.
void SetCameraInputs(int camera, int inputs);
int CameraInputs(int camera);
// The stand-in microphone: while a capture device is open it feeds its data
// sinks a 400 Hz tone of this peak (0..32767, 8000 unless set) as 16 kHz
// mono 16-bit blocks of 20 ms, timed by soundport's clock. Applies at once.
void SetMicrophoneAmplitude(int peak);
int MicrophoneAmplitude();
constexpr unsigned kMicrophoneRate = 16000;
constexpr unsigned kMicrophoneBlockMs = 20;
constexpr unsigned kMicrophoneBlockBytes = kMicrophoneRate / 1000 * kMicrophoneBlockMs * 2;
constexpr unsigned kMicrophoneToneHz = 400;
// The stand-in microphone's tone: 20 Hz up to just below half the rate
// (kMicrophoneToneHz unless set), so that a receiver can tell one sender
// from another. Applies at once.
void SetMicrophoneToneHz(int hz);
int MicrophoneToneHz();
// The test-pattern camera's picture moves (DrawMovingTestPattern), so that
// an encoder has real work, as with a person in front of a camera; still
// unless set.
void SetTestCameraMoving(bool moving);
bool TestCameraMoving();
// Back to the environment's counts (one of each when it asks for test
// devices, else none), one input per camera, the default tone, cameras
// available, a still test picture.
void ResetDevices();

}  // namespace medley
