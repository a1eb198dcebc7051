// HomeRestEnv: what the meeting lists take from the application: the REST
// worker pool, the collector that deletes marked wrappers, the clock of their
// grace period, and whether a room is the meeting on screen. Tests put their
// own in place.
//
// Thread: set on the UI thread before any wrapper exists; read anywhere.
#pragma once

#include <cstdint>
#include <functional>

class CThreadPool;
class VelmoraGcData;

class HomeRestEnv {
public:
    // The override, else the application's pool (null without one).
    static CThreadPool* threadPool();
    // Hands the object to the override, else to the application's collector.
    static void addGcData(VelmoraGcData* data);
    // Seconds since 1970: the override, else the system clock.
    static int64_t now();

    // True when the engine is in the meeting of this room and its meeting
    // window exists: the override, else the application's container and
    // meeting controller.
    static bool isRunningMeetingShown(uint32_t roomId);

    // Null / empty functions restore the application's own.
    static void setThreadPool(CThreadPool* pool);
    static void setCollector(std::function<void(VelmoraGcData*)> collector);
    static void setClock(std::function<int64_t()> clock);
    static void setRunningMeetingProbe(std::function<bool(uint32_t)> probe);
};
