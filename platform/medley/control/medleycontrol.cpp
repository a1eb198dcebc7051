/*
 * Holds the process-wide settings of the test devices: how many there are, their inputs, the
 * microphone's tone and whether the camera moves. Setters clamp and store, getters read back, and
 * each value is an atomic of its own, so several read together may mix old and new. Device counts
 * nobody has set follow the environment.
 */
#include "medley/medleycontrol.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace medley {
namespace {

// -1: as the environment asks.
std::atomic<int> g_cameras{-1};
std::atomic<int> g_microphones{-1};
std::atomic<int> g_speakers{-1};
std::atomic<bool> g_camerasAvailable{true};
std::atomic<int> g_inputs[kMaxDevices];
// Tells an input count never set, read as 1, from one set to 0.
std::atomic<bool> g_inputsSet[kMaxDevices];
std::atomic<int> g_amplitude{8000};
std::atomic<int> g_toneHz{static_cast<int>(kMicrophoneToneHz)};
std::atomic<bool> g_cameraMoving{false};

int Clamp(int count) { return std::max(0, std::min(count, kMaxDevices)); }

int Count(const std::atomic<int>& set) {
    const int count = set;
    // A set count wins, even 0; at -1 the environment decides between one device and none. Clamp
    // turns negatives into 0, so only ResetDevices brings -1 back.
    return count >= 0 ? count : TestDevicesAsked() ? 1 : 0;
}

}  // namespace

void SetCameraCount(int count) { g_cameras = Clamp(count); }
void SetMicrophoneCount(int count) { g_microphones = Clamp(count); }
void SetSpeakerCount(int count) { g_speakers = Clamp(count); }
int CameraCount() { return Count(g_cameras); }
int MicrophoneCount() { return Count(g_microphones); }
int SpeakerCount() { return Count(g_speakers); }

bool TestDevicesAsked() {
    const char* asked = std::getenv(kTestDevicesVariable);
    return asked && *asked && std::strcmp(asked, "0") != 0;
}
int TestCameraFailsAfterSeconds() {
    const char* asked = std::getenv(kTestCameraFailsVariable);
    if (!TestDevicesAsked() || !asked || !*asked) return 0;
    char* end = nullptr;
    const long seconds = std::strtol(asked, &end, 10);
    // The whole text must be a number from 1 to 3600: "90" gives 90, while "90s" and "3601" give
    // 0.
    return end && !*end && seconds >= 1 && seconds <= 3600 ? static_cast<int>(seconds) : 0;
}

void SetCamerasAvailable(bool available) { g_camerasAvailable = available; }
bool CamerasAvailable() { return g_camerasAvailable; }

void SetCameraInputs(int camera, int inputs) {
    if (camera < 0 || camera >= kMaxDevices) return;
    // The value goes in before its flag, so a reader that sees the flag finds the value.
    g_inputs[camera] = Clamp(inputs);
    g_inputsSet[camera] = true;
}

int CameraInputs(int camera) {
    if (camera < 0 || camera >= kMaxDevices) return 0;
    return g_inputsSet[camera] ? g_inputs[camera].load() : 1;
}

void SetMicrophoneAmplitude(int peak) { g_amplitude = std::max(0, std::min(peak, 32767)); }
int MicrophoneAmplitude() { return g_amplitude; }
// The top stays 100 Hz under half the sample rate, above which a tone would alias.
void SetMicrophoneToneHz(int hz) { g_toneHz = std::max(20, std::min(hz, static_cast<int>(kMicrophoneRate / 2) - 100)); }
int MicrophoneToneHz() { return g_toneHz; }
void SetTestCameraMoving(bool moving) { g_cameraMoving = moving; }
bool TestCameraMoving() { return g_cameraMoving; }

void ResetDevices() {
    // Clearing the flags is enough: the old g_inputs values are no longer read.
    for (auto& set : g_inputsSet) set = false;
    g_amplitude = 8000;
    g_toneHz = static_cast<int>(kMicrophoneToneHz);
    g_cameraMoving = false;
    g_cameras = -1;
    g_microphones = -1;
    g_speakers = -1;
    g_camerasAvailable = true;
}

}  // namespace medley
