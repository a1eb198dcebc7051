// A worker thread with a stop request (flag plus event) and a message queue.
// Workers derive from it and override ThreadProcEx.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>

#include "platform/threadmsg.h"
#include "platform/wintypes.h"

namespace GRAINLIB {

class WThread {
public:
    WThread();
    // Does not stop a running thread: call StopThread first.
    virtual ~WThread();
    WThread(const WThread&) = delete;
    WThread& operator=(const WThread&) = delete;

    // Starts the thread unless one runs already (then true at once). The new
    // thread always has a message queue by the time this returns, so messages
    // posted right after are kept; `waitForQueue` is kept for callers that
    // ask for it. With a runner, the runner's ThreadProcEx runs on the thread.
    virtual bool StartThread(bool waitForQueue = false, WThread* runner = nullptr);
    // When set, the thread deletes the object after ThreadProcEx returns.
    virtual void SetAutoDelete(int flag);
    // Threads cannot be suspended on this platform: both return 0xFFFFFFFF.
    virtual DWORD Suspend();
    virtual DWORD Resume();
    // THREAD_PRIORITY_* mapped onto the thread's nice value: each level below
    // normal adds five to the value the thread started with; normal and every
    // level above it give that value back, so no caller gets a raise, whatever
    // its rights. The scheduling policy is never changed.
    virtual BOOL SetPriority(int priority);
    // STILL_ACTIVE (259) while the body runs, then its result.
    virtual BOOL GetExitCode(unsigned* code);
    // Requests the stop, waits for the thread to end and forgets it.
    virtual void StopThread();
    // Sets the stop flag and event and posts WM_QUIT to the thread's queue, so
    // that a worker blocked in GetMessage wakes as well.
    virtual void SignalStop();
    virtual unsigned ThreadProcEx();
    virtual DWORD GetThreadID() const;
    virtual bool IsRunning() const;

    // Fills a notify record (GRAIN_NOTIFY of the framework host headers) so
    // that a component reports to this thread by thread message (kind 2); the
    // user word is left as it was.
    template <class Notify>
    void GetThreadNotify(Notify* out, unsigned message) const {
        if (!out) return;
        out->kind = 2;
        out->threadId = GetThreadID();
        out->message = message;
    }

    BOOL PostThreadMsg(UINT message, WPARAM wParam, LPARAM lParam);

    // Return codes of the two waits.
    static constexpr int kStopped = 0;
    static constexpr int kMessage = 1;
    static constexpr int kTimeout = 2;

    // On the worker: 0 when a stop is requested, 2 after `ms` without one.
    int WaitForStop(DWORD ms);
    // On the worker: 0 on a stop request (checked before the queue), 1 with a
    // message taken from the queue into `msg`, 2 on time-out.
    int WaitForStopOrMessage(DWORD ms, MSG* msg);

private:
    struct Launch;
    static void* ThreadEntry(void* arg);

    std::atomic<int> m_autoDelete{0};
    std::atomic<unsigned> m_exitCode{0};
    std::atomic<int> m_stop{0};
    std::atomic<DWORD> m_threadId{0};
    std::atomic<bool> m_hasHandle{false};
    pthread_t m_handle{};
    std::atomic<pid_t> m_kernelId{0};
    std::atomic<int> m_startNice{0};
    std::atomic<bool> m_finished{false};
    platform::Event m_stopEvent{true, false};
};

}  // namespace GRAINLIB
