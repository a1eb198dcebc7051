// The cameras through GStreamer's device monitor (class "Video/Source": the
// Video4Linux provider, and PipeWire's where it is installed). GStreamer and
// the monitor start on the thread of the first hold; the monitor's bus is
// read by a synchronous handler, on the providers' own threads, so the
// watcher keeps no thread of its own. Stopping the monitor joins them.
#include <dirent.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "devicewatch.h"
#include "medley/gstready.h"
#include "medley/machinedevices.h"

namespace medley {

namespace {

std::atomic<uint64_t> g_cameraGeneration{0};

// What opens a camera: its device file where the provider names one, else
// its display name.
std::string CameraId(GstDevice* device, const std::string& name) {
    std::string id;
    if (GstStructure* props = gst_device_get_properties(device)) {
        for (const char* key : {"api.v4l2.path", "device.path"}) {
            if (const gchar* value = gst_structure_get_string(props, key)) {
                id = value;
                break;
            }
        }
        gst_structure_free(props);
    }
    return id.empty() ? name : id;
}

class CameraWatcher {
public:
    CameraWatcher() {
        if (!GstReady()) return;
        m_monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
        m_bus = gst_device_monitor_get_bus(m_monitor);
        gst_bus_set_sync_handler(m_bus, &CameraWatcher::OnMessage, this, nullptr);
        if (!gst_device_monitor_start(m_monitor)) return;
        m_started = true;
        GList* devices = gst_device_monitor_get_devices(m_monitor);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (GList* d = devices; d; d = d->next) Add(GST_DEVICE(d->data));
            // The first list is the caller's answer, not a change.
            for (const auto& entry : m_found) m_cameras.push_back(entry.second);
            if (!m_cameras.empty()) ++g_cameraGeneration;
            m_answered = true;
        }
        g_list_free_full(devices, gst_object_unref);
    }

    ~CameraWatcher() {
        if (m_started) gst_device_monitor_stop(m_monitor);  // joins the providers' threads
        if (m_bus) {
            gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
            gst_object_unref(m_bus);
        }
        if (m_monitor) gst_object_unref(m_monitor);
        for (auto& entry : m_found) gst_object_unref(entry.first);
    }

    DeviceList List() {
        std::lock_guard<std::mutex> lock(m_lock);
        return {m_cameras, g_cameraGeneration.load()};
    }

    uint64_t Wait(uint64_t seen, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return g_cameraGeneration > seen; });
        return g_cameraGeneration.load();
    }

    GstElement* CreateSource(const std::string& id) {
        GstDevice* device = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (const auto& entry : m_found)
                if (entry.second.id == id) {
                    device = GST_DEVICE(gst_object_ref(entry.first));
                    break;
                }
        }
        if (!device) return nullptr;
        GstElement* source = gst_device_create_element(device, nullptr);
        gst_object_unref(device);
        return source;
    }

private:
    static GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer self) {
        auto* w = static_cast<CameraWatcher*>(self);
        GstDevice* device = nullptr;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
            gst_message_parse_device_added(message, &device);
            {
                std::lock_guard<std::mutex> lock(w->m_lock);
                w->Add(device);
            }
            w->Publish();
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
            gst_message_parse_device_removed(message, &device);
            {
                std::lock_guard<std::mutex> lock(w->m_lock);
                w->Remove(device);
            }
            w->Publish();
        }
        if (device) gst_object_unref(device);
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    // With m_lock.
    void Add(GstDevice* device) {
        if (std::any_of(m_found.begin(), m_found.end(), [&](const auto& e) { return e.first == device; })) return;
        gchar* display = gst_device_get_display_name(device);
        const std::string name = display ? display : "Camera";
        g_free(display);
        m_found.emplace_back(GST_DEVICE(gst_object_ref(device)), MachineDevice{CameraId(device, name), name});
    }

    void Remove(GstDevice* device) {
        auto it = std::find_if(m_found.begin(), m_found.end(), [&](const auto& e) { return e.first == device; });
        if (it == m_found.end()) return;
        gst_object_unref(it->first);
        m_found.erase(it);
    }

    void Publish() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Devices the providers announce while the monitor starts are
            // part of the first list.
            if (!m_answered) return;
            std::vector<MachineDevice> cameras;
            for (const auto& entry : m_found) cameras.push_back(entry.second);
            const auto same = [](const MachineDevice& a, const MachineDevice& b) {
                return a.id == b.id && a.name == b.name;
            };
            if (cameras.size() == m_cameras.size() &&
                std::equal(cameras.begin(), cameras.end(), m_cameras.begin(), same))
                return;
            m_cameras = std::move(cameras);
            ++g_cameraGeneration;
        }
        m_changed.notify_all();
        BroadcastDeviceChange();
    }

    GstDeviceMonitor* m_monitor = nullptr;
    GstBus* m_bus = nullptr;
    bool m_started = false;

    std::mutex m_lock;  // what follows, between the providers' threads and callers
    std::condition_variable m_changed;
    std::vector<std::pair<GstDevice*, MachineDevice>> m_found;
    std::vector<MachineDevice> m_cameras;
    bool m_answered = false;
};

// Whether the machine has a Video4Linux device node at all: without one
// there is no camera to list, and GStreamer is not started for nothing.
bool VideoNodesPresent() {
    bool found = false;
    if (DIR* dir = opendir("/dev")) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind("video", 0) == 0) {
                found = true;
                break;
            }
        closedir(dir);
    }
    return found;
}

std::mutex g_holdLock;
int g_cameraHolds = 0;
CameraWatcher* g_camera = nullptr;  // while there are holds

}  // namespace

void AcquireCameraWatcher() {
    std::lock_guard<std::mutex> lock(g_holdLock);
    // Made under the lock: a second hold waits for the first list.
    if (g_cameraHolds++ == 0) g_camera = new CameraWatcher;
}

void ReleaseCameraWatcher() {
    CameraWatcher* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_holdLock);
        if (--g_cameraHolds == 0) std::swap(last, g_camera);
    }
    delete last;
}

// Asked again on each call while the machine has no camera node, so that a
// camera plugged in later is found by the next list.
bool MachineDevices::HoldCameras() {
    if (!m_camera && VideoNodesPresent()) {
        AcquireCameraWatcher();
        m_camera = true;
    }
    return m_camera;
}

DeviceList MachineDevices::Cameras() {
    return HoldCameras() ? g_camera->List() : DeviceList{{}, g_cameraGeneration.load()};
}

GstElement* MachineDevices::CreateCameraSource(const std::string& id) {
    return HoldCameras() ? g_camera->CreateSource(id) : nullptr;
}

uint64_t MachineDevices::WaitCameraChange(uint64_t seen, int timeoutMs) {
    return m_camera ? g_camera->Wait(seen, timeoutMs) : seen;
}

}  // namespace medley
