// The machine's own media devices, as the device components list them before
// their test devices: the sound server's sources and sinks (PulseAudio's
// client API, which PipeWire also serves) and the cameras GStreamer's device
// monitor finds (Video4Linux).
//
// Nothing starts until a list is asked for: the first SoundSources() or
// SoundSinks() of a hold connects to the sound server (never autospawned) on
// a thread of its own, and waits a short while for the server's first
// answer, so that a list shown once holds the devices (a missing server
// answers at once). The first Cameras() on a machine with a Video4Linux
// device node starts GStreamer and its device monitor and takes its first
// list; on one without, nothing starts and each call looks for a node
// again, so that a camera plugged in later is found. Later calls return
// what the watchers keep. When the last hold goes, the watchers stop and
// their threads are joined. After the first answer, every change of a list
// is broadcast to the windows as WM_DEVICECHANGE (platform/broadcast.h), from
// the watcher's thread.
//
// Any thread; one hold is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace medley {

struct MachineDevice {
    // What opens it: the sound server's name of a source or sink; for a
    // camera its Video4Linux device file ("/dev/video0", v4l2src's "device"),
    // or the device monitor's name where it has none.
    std::string id;
    std::string name;  // what the user sees: the device's own description (UTF-8)
};

// Each list changes as a whole; its generation counts the changes.
struct DeviceList {
    std::vector<MachineDevice> devices;
    uint64_t generation = 0;
};

class MachineDevices {
public:
    MachineDevices() = default;  // starts nothing
    ~MachineDevices();
    MachineDevices(const MachineDevices&) = delete;
    MachineDevices& operator=(const MachineDevices&) = delete;

    // The sound server's sources that are microphones (not the monitors of
    // its sinks) and its sinks (speakers), the server's default first.
    DeviceList SoundSources();
    DeviceList SoundSinks();
    DeviceList Cameras();
    // A new source element (floating) that captures the camera of that id in
    // Cameras() (v4l2src with its device set, or the provider's own source);
    // null for a camera no longer there.
    GstElement* CreateCameraSource(const std::string& id);

    // Waits until a list's generation passes seen, or timeoutMs; the
    // generation then. Only for a hold whose list was asked for. For tests
    // and tools, never on the UI thread.
    uint64_t WaitSoundChange(uint64_t seen, int timeoutMs);
    uint64_t WaitCameraChange(uint64_t seen, int timeoutMs);

private:
    bool HoldCameras();

    bool m_sound = false;   // this hold keeps the sound watcher
    bool m_camera = false;  // and the camera watcher
};

// What Windows broadcasts when a device comes or goes.
constexpr unsigned kWmDeviceChange = 0x0219;      // WM_DEVICECHANGE
constexpr unsigned kDbtDevNodesChanged = 0x0007;  // DBT_DEVNODES_CHANGED

}  // namespace medley
