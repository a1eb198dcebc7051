// The REST tests' shared waits: a receiver that copies each result into its
// own record types, and a bounded wait that keeps the event loop turning.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "rest/ihttpapiactionnotify.h"

namespace resttest {

constexpr int kWaitMs = 20000;

// Collects results on the workers, as copies of their own types.
template <class P, class R>
class Results : public IHttpApiActionNotify {
public:
    struct Entry {
        int code;
        P param;
        R response;
    };
    void OnHttpApiActionResult(int code, const HttpApiParam& param, const HttpApiResponse& resp) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back({code, dynamic_cast<const P&>(param), dynamic_cast<const R&>(resp)});
        m_changed.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&]() { return m_entries.size() >= count; });
    }
    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

inline bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace resttest
