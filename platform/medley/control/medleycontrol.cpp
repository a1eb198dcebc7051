#include "medley/medleycontrol.h"

#include <algorithm>
#include <atomic>

namespace medley {
namespace {

std::atomic<int> g_cameras{1};
std::atomic<int> g_microphones{1};
std::atomic<int> g_speakers{1};
std::atomic<bool> g_camerasAvailable{true};

int Clamp(int count) { return std::max(0, std::min(count, kMaxDevices)); }

}  // namespace

void SetCameraCount(int count) { g_cameras = Clamp(count); }
void SetMicrophoneCount(int count) { g_microphones = Clamp(count); }
void SetSpeakerCount(int count) { g_speakers = Clamp(count); }
int CameraCount() { return g_cameras; }
int MicrophoneCount() { return g_microphones; }
int SpeakerCount() { return g_speakers; }
void SetCamerasAvailable(bool available) { g_camerasAvailable = available; }
bool CamerasAvailable() { return g_camerasAvailable; }

void ResetDevices() {
    g_cameras = 1;
    g_microphones = 1;
    g_speakers = 1;
    g_camerasAvailable = true;
}

}  // namespace medley
