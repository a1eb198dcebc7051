// PendingWebRequests: the web-service requests a service still waits for,
// each with its own deadline. A request is answered once: by its result, or
// by the deadline, after which a late result is dropped.
//
// Thread: the UI thread (timers and lookups alike).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

class PendingWebRequests {
public:
    PendingWebRequests();
    ~PendingWebRequests();
    PendingWebRequests(const PendingWebRequests&) = delete;
    PendingWebRequests& operator=(const PendingWebRequests&) = delete;

    // Waits for `taskId` at most `timeoutMs`; then `onTimeout` runs once and
    // the request is forgotten. A task id already waited for is replaced.
    void add(uint32_t taskId, int timeoutMs, std::function<void()> onTimeout);
    // True (and forgotten) when the task was still waited for.
    bool take(uint32_t taskId);
    bool isEmpty() const { return m_pending.empty(); }
    // Forgets every request; no deadline fires any more.
    void clear();

private:
    std::map<uint32_t, std::unique_ptr<QTimer>> m_pending;
};
