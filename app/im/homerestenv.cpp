#include "im/homerestenv.h"

#include <QCoreApplication>
#include <QDebug>
#include <atomic>
#include <ctime>
#include <mutex>
#include <vector>

#include "conference/iconfdatacontainer.h"
#include "config/velmoragcdata.h"
#include "rest/gcdisposal.h"
#include "shell/coreservices.h"
#include "shell/meetingside.h"

namespace {
std::atomic<CThreadPool*> g_pool{nullptr};
std::mutex g_lock;
std::function<void(VelmoraGcData*)> g_collector;
std::function<int64_t()> g_clock;
std::function<bool(uint32_t)> g_runningProbe;
// Without an application (tools, tests of other parts): kept here, reachable,
// and freed once marked and past their grace period, the rest when the Qt
// application object goes.
std::vector<VelmoraGcData*> g_orphans;
bool g_orphansFreedAtExit = false;
// Apart from g_lock: the sweep reads the clock, which takes g_lock.
std::mutex g_orphanLock;

// Run by the Qt application object's destructor. Deleting a wrapper waits
// for its running requests, so no late result can reach a freed one.
void freeOrphansAtExit() {
    std::vector<VelmoraGcData*> orphans;
    {
        std::lock_guard<std::mutex> guard(g_orphanLock);
        orphans.swap(g_orphans);
        g_orphansFreedAtExit = false;
    }
    for (VelmoraGcData* data : orphans) delete data;
}
}  // namespace

CThreadPool* HomeRestEnv::threadPool() {
    if (CThreadPool* pool = g_pool.load()) return pool;
    return CoreServices::threadPool();
}

void HomeRestEnv::addGcData(VelmoraGcData* data) {
    std::function<void(VelmoraGcData*)> collector;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        collector = g_collector;
    }
    if (collector) {
        collector(data);
    } else if (!CoreServices::addGcData(data)) {
        std::lock_guard<std::mutex> guard(g_orphanLock);
        for (auto it = g_orphans.begin(); it != g_orphans.end();) {
            if ((*it)->isNeedDelete()) {
                DisposeGcData(*it);
                it = g_orphans.erase(it);
            } else {
                ++it;
            }
        }
        g_orphans.push_back(data);
        if (!g_orphansFreedAtExit && QCoreApplication::instance() != nullptr) {
            // Once per application object: its destructor runs the routine and forgets it.
            qAddPostRoutine(&freeOrphansAtExit);
            g_orphansFreedAtExit = true;
        }
    }
}

int64_t HomeRestEnv::now() {
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        clock = g_clock;
    }
    return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void HomeRestEnv::setThreadPool(CThreadPool* pool) { g_pool.store(pool); }

void HomeRestEnv::setCollector(std::function<void(VelmoraGcData*)> collector) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_collector = std::move(collector);
}

void HomeRestEnv::setClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_clock = std::move(clock);
}

bool HomeRestEnv::isRunningMeetingShown(uint32_t roomId) {
    std::function<bool(uint32_t)> probe;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        probe = g_runningProbe;
    }
    if (probe) return probe(roomId);
    IConfDataContainer* container = CoreServices::dataContainer();
    if (container == nullptr || !container->IsInMeeting()) return false;
    const RoomInfo* room = container->GetCurrentRoomInfo();
    if (room == nullptr || room->RoomID != roomId) return false;
    return MeetingSide::meetingWindow() != nullptr;
}

void HomeRestEnv::setRunningMeetingProbe(std::function<bool(uint32_t)> probe) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_runningProbe = std::move(probe);
}
