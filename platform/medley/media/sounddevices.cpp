// The sound server's devices through libpulse's threaded main loop: every
// callback of the watcher runs on the loop's thread. On each change of a sink
// or a source the whole lists are asked for again (the server's default names
// first), and published together once all answers have come.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "devicewatch.h"
#include "medley/machinedevices.h"
#include "platform/broadcast.h"

namespace medley {

namespace {

constexpr int kRetryMs = 2000;
// How long the first list waits for the server's first answer; a local
// server answers in milliseconds, a missing one at once.
constexpr int kFirstAnswerMs = 1500;

bool Same(const MachineDevice& a, const MachineDevice& b) { return a.id == b.id && a.name == b.name; }

bool SameList(const std::vector<MachineDevice>& a, const std::vector<MachineDevice>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}

// Generations go on across watchers, so that a waiter never sees one again.
std::atomic<uint64_t> g_soundGeneration{0};

class SoundWatcher {
public:
    SoundWatcher() {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) {
            m_answered = true;
            return;
        }
        pa_threaded_mainloop_set_name(m_loop, "sounddevices");
        pa_threaded_mainloop_lock(m_loop);
        Connect();
        pa_threaded_mainloop_unlock(m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            Drop();
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
            m_answered = true;
        }
    }

    ~SoundWatcher() {
        if (!m_loop) return;
        pa_threaded_mainloop_lock(m_loop);
        m_closing = true;
        if (m_retry) pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
        m_retry = nullptr;
        Drop();
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    void WaitFirstAnswer() {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(kFirstAnswerMs), [&] { return m_answered; }))
            m_gaveUp = true;  // the answer, when it comes, is news to the windows
    }

    DeviceList Sources() {
        std::lock_guard<std::mutex> lock(m_lock);
        return {m_sources, g_soundGeneration};
    }
    DeviceList Sinks() {
        std::lock_guard<std::mutex> lock(m_lock);
        return {m_sinks, g_soundGeneration};
    }
    uint64_t Wait(uint64_t seen, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return g_soundGeneration > seen; });
        return g_soundGeneration.load();
    }

private:
    // On the loop's thread, or with its lock.
    void Connect() {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Velmora");
        if (!m_context) return Failed();
        pa_context_set_state_callback(m_context, &SoundWatcher::OnState, this);
        pa_context_set_subscribe_callback(m_context, &SoundWatcher::OnEvent, this);
        // No autospawn: a sound server is the desktop's to start, and a
        // machine without one lists the test devices only.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) Failed();
    }

    void Drop() {
        if (!m_context) return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
        // Answers still due to the old connection never come.
        m_rounds.clear();
    }

    // No server, or it went away: empty lists, and another try later.
    void Failed() {
        Drop();
        Publish({}, {});
        if (m_closing || m_retry) return;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(kRetryMs) * PA_USEC_PER_MSEC);
        m_retry = api->time_new(api, &when, &SoundWatcher::OnRetry, this);
    }

    static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
        auto* w = static_cast<SoundWatcher*>(self);
        api->time_free(event);
        w->m_retry = nullptr;
        if (!w->m_closing && !w->m_context) w->Connect();
    }

    static void OnState(pa_context* context, void* self) {
        auto* w = static_cast<SoundWatcher*>(self);
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY: {
                const auto mask = static_cast<pa_subscription_mask_t>(
                    PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
                if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr)) pa_operation_unref(op);
                w->Refresh();
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                w->Failed();
                break;
            default:
                break;
        }
    }

    static void OnEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink's or source's volume changes often and changes no list.
        if (kind == PA_SUBSCRIPTION_EVENT_CHANGE && facility != PA_SUBSCRIPTION_EVENT_SERVER) return;
        static_cast<SoundWatcher*>(self)->Refresh();
    }

    // One round of questions: server (default names), sinks, sources.
    struct Round {
        SoundWatcher* watcher = nullptr;
        uint64_t number = 0;
        std::string defaultSink, defaultSource;
        std::vector<MachineDevice> sinks, sources;
        int pending = 3;
    };

    void Refresh() {
        if (!m_context) return;
        auto owned = std::make_unique<Round>();
        Round* round = owned.get();
        round->watcher = this;
        round->number = ++m_round;
        m_rounds.emplace(round->number, std::move(owned));
        pa_operation* ops[] = {
            pa_context_get_server_info(m_context, &SoundWatcher::OnServer, round),
            pa_context_get_sink_info_list(m_context, &SoundWatcher::OnSink, round),
            pa_context_get_source_info_list(m_context, &SoundWatcher::OnSource, round),
        };
        for (pa_operation* op : ops) {
            if (op) {
                pa_operation_unref(op);
            } else {
                Finish(round);  // this answer will not come
            }
        }
    }

    static void OnServer(pa_context*, const pa_server_info* info, void* data) {
        auto* round = static_cast<Round*>(data);
        if (info) {
            round->defaultSink = info->default_sink_name ? info->default_sink_name : "";
            round->defaultSource = info->default_source_name ? info->default_source_name : "";
        }
        round->watcher->Finish(round);
    }

    static MachineDevice Device(const char* name, const char* description) {
        return MachineDevice{name, description && *description ? description : name};
    }

    static void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* round = static_cast<Round*>(data);
        if (eol) return round->watcher->Finish(round);
        if (info && info->name) round->sinks.push_back(Device(info->name, info->description));
    }

    static void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* round = static_cast<Round*>(data);
        if (eol) return round->watcher->Finish(round);
        // A sink's monitor records what the speakers play: no microphone.
        if (info && info->name && info->monitor_of_sink == PA_INVALID_INDEX)
            round->sources.push_back(Device(info->name, info->description));
    }

    static void DefaultFirst(std::vector<MachineDevice>& list, const std::string& name) {
        std::stable_partition(list.begin(), list.end(), [&](const MachineDevice& d) { return d.id == name; });
    }

    void Finish(Round* round) {
        if (--round->pending > 0) return;
        auto it = m_rounds.find(round->number);
        if (it == m_rounds.end()) return;
        std::unique_ptr<Round> done = std::move(it->second);
        m_rounds.erase(it);
        // A later round has asked again: its answer holds.
        if (done->number != m_round || !m_context) return;
        DefaultFirst(done->sinks, done->defaultSink);
        DefaultFirst(done->sources, done->defaultSource);
        Publish(std::move(done->sources), std::move(done->sinks));
    }

    void Publish(std::vector<MachineDevice> sources, std::vector<MachineDevice> sinks) {
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const bool first = !m_answered;
            m_answered = true;
            if (SameList(sources, m_sources) && SameList(sinks, m_sinks)) {
                if (first) m_changed.notify_all();
                return;
            }
            m_sources = std::move(sources);
            m_sinks = std::move(sinks);
            ++g_soundGeneration;
            // The first lists are the caller's answer, not a change, unless
            // it stopped waiting for them.
            tell = !first || m_gaveUp;
        }
        m_changed.notify_all();
        if (tell) BroadcastDeviceChange();
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_retry = nullptr;
    bool m_closing = false;
    uint64_t m_round = 0;
    std::map<uint64_t, std::unique_ptr<Round>> m_rounds;  // asked, not all answered

    std::mutex m_lock;  // what follows, between the loop's thread and callers
    std::condition_variable m_changed;
    std::vector<MachineDevice> m_sources;
    std::vector<MachineDevice> m_sinks;
    bool m_answered = false;
    bool m_gaveUp = false;
};

std::mutex g_holdLock;
int g_soundHolds = 0;
SoundWatcher* g_sound = nullptr;  // while there are holds

}  // namespace

void AcquireSoundWatcher() {
    SoundWatcher* watcher = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_holdLock);
        if (g_soundHolds++ == 0) g_sound = new SoundWatcher;
        watcher = g_sound;
    }
    // Every new hold, also one that joins a watcher just started.
    watcher->WaitFirstAnswer();
}

void ReleaseSoundWatcher() {
    SoundWatcher* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_holdLock);
        if (--g_soundHolds == 0) std::swap(last, g_sound);
    }
    delete last;  // joins its thread
}

void BroadcastDeviceChange() { platform::BroadcastMessage(kWmDeviceChange, kDbtDevNodesChanged, 0); }

MachineDevices::~MachineDevices() {
    if (m_sound) ReleaseSoundWatcher();
    if (m_camera) ReleaseCameraWatcher();
}

DeviceList MachineDevices::SoundSources() {
    if (!m_sound) AcquireSoundWatcher();
    m_sound = true;
    return g_sound->Sources();
}

DeviceList MachineDevices::SoundSinks() {
    if (!m_sound) AcquireSoundWatcher();
    m_sound = true;
    return g_sound->Sinks();
}

uint64_t MachineDevices::WaitSoundChange(uint64_t seen, int timeoutMs) {
    return m_sound ? g_sound->Wait(seen, timeoutMs) : seen;
}

}  // namespace medley
