// Between the device watchers of MachineDevices: holds on each watcher, and
// the broadcast that tells the windows a list changed.
#pragma once

namespace medley {

void AcquireSoundWatcher();
void ReleaseSoundWatcher();
void AcquireCameraWatcher();
void ReleaseCameraWatcher();

// WM_DEVICECHANGE to every window, on the calling watcher's thread.
void BroadcastDeviceChange();

}  // namespace medley
