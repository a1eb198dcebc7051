// Test side of a session: a session manager made directly from a host
// object, driven by a test clock, whose events are collected per session.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kvtrace.h"
#include "nexel32/host.h"
#include "platform/threadmsg.h"
#include "wsessionmanager.h"

// Runs a session manager for a test and keeps what its sessions report. Connect hands the manager
// a notification tied to m_event; Drain then moves waiting events into per-session lists, which
// Count, Data and Kinds read. Those lists show only what has been drained, so a test drains or
// waits before it looks. The manager's timers follow a clock the test advances, while the wait
// helpers use real time.
struct TestClock {
    std::atomic<DWORD> now{100000};
    std::function<DWORD()> Fn() {
        return [this] { return now.load(); };
    }
    void Advance(DWORD ms) { now += ms; }
};

class SessionClient {
public:
    // The object is held by the one reference added here. The clock is set before Start so that
    // the manager runs on test time from the beginning; a null clock leaves its own in place.
    SessionClient(IUnknown* host, TestClock* clock, DWORD notifyFirst = 0) {
        HRESULT hr = E_FAIL;
        m_object = CWSessionManager::Create(nullptr, host, &hr);
        m_object->NonDelegatingAddRef();
        mgr = static_cast<CWSessionManager*>(m_object);
        sm = static_cast<ISessionManager2*>(mgr);
        if (clock) mgr->SetClock(clock->Fn());
        sm->Start(notifyFirst);
        notify = MakeEventNotify(&m_event);
    }
    // Stops the manager while the reference still keeps it alive, then gives that reference up.
    ~SessionClient() {
        sm->Stop();
        m_object->NonDelegatingRelease();
    }

    WORD Connect(const std::string& link, DWORD type = 0, WORD app = 7) {
        return sm->CreateSession(link.c_str(), type, app, &notify);
    }

    // Takes every waiting event of the session.
    void Drain(WORD id) {
        // Runs until the queue is empty. The payload is copied because the event goes back to the
        // manager at the end of each pass.
        while (SESSION_EVENT* e = sm->GetSessionEvent(id)) {
            std::lock_guard<std::mutex> lk(m_mu);
            m_kinds[id].push_back(e->kind);
            if (e->kind == SESSION_EVENT_DATA)
                m_data[id].emplace_back(reinterpret_cast<const char*>(e->data), e->length);
            sm->ReleaseSessionEvent(id, e);
        }
    }

    // Waits (real time, for the network) until `pred` holds, draining `id`.
    bool WaitUntil(WORD id, const std::function<bool()>& pred, DWORD ms = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            Drain(id);
            // The predicate runs without m_mu held, since it usually calls Count or Data, which
            // take that non-recursive lock themselves.
            if (pred()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // The short limit repeats the check even without a new event, for predicates that
            // depend on other state.
            m_event.Wait(5);
        }
    }
    bool WaitEvent(WORD id, DWORD kind, DWORD ms = 5000) {
        return WaitUntil(
            id, [&] { return Count(id, kind) > 0; }, ms);
    }
    size_t Count(WORD id, DWORD kind) {
        std::lock_guard<std::mutex> lk(m_mu);
        size_t n = 0;
        for (DWORD k : m_kinds[id]) n += k == kind;
        return n;
    }
    std::vector<std::string> Data(WORD id) {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_data[id];
    }
    std::vector<DWORD> Kinds(WORD id) {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_kinds[id];
    }
    HRESULT Send(WORD id, const std::string& s) {
        return sm->SendData(id, reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size()));
    }
    CWSession* Session(WORD id) { return mgr->FindSessionForTest(id); }

    CWSessionManager* mgr = nullptr;
    ISessionManager2* sm = nullptr;
    GRAIN_NOTIFY notify{};

private:
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    platform::Event m_event{false, false};
    std::mutex m_mu;
    std::map<WORD, std::vector<DWORD>> m_kinds;
    std::map<WORD, std::vector<std::string>> m_data;
};

// Waits in real time (for the network) until `pred` holds.
inline bool WaitFor(const std::function<bool()>& pred, DWORD ms = 5000) {
    // The predicate is tested before the deadline, so a limit of 0 still checks it once. Session
    // events are not drained here; WaitUntil is the one for those.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Nobody signals this local event, so the wait is just a 2 ms pause.
        platform::Event e;
        e.Wait(2);
    }
    return true;
}

inline IComponentFactory* MakeHost(nexel32::LogSink sink = nullptr) {
    // KVLINK_TRACE=1 prints the plug-in's records while a test runs.
    if (std::getenv("KVLINK_TRACE"))
        kvlink::SetTraceSink(
            [](int, const char* src, const std::string& text) { std::fprintf(stderr, "[%s] %s", src, text.c_str()); });
    nexel32::HostOptions options;
    options.logSink = std::move(sink);
    // Stays null if creation fails, which fixtures check. Otherwise the caller releases the host.
    IComponentFactory* host = nullptr;
    nexel32::CreateComponentFactory(options, &host);
    return host;
}
