#include "base/wthread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/debugout.h"

namespace GRAINLIB {

namespace {

constexpr DWORD kStillActive = 259;
constexpr DWORD kQueueWaitMs = 15000;

// Hand-over between StartThread and the new thread: the thread reports its
// ids, then waits until the owner has finished with the object, so that an
// auto-deleting worker never frees it under StartThread.
struct StartSync {
    std::mutex mu;
    std::condition_variable cv;
    bool published = false;
    bool ownerDone = false;
    DWORD id = 0;
    pid_t kernelId = 0;
    int startNice = 0;
};

// Each level below normal is five nice steps above the thread's starting
// value. Levels above normal stay at normal: Linux grants a raise to
// privileged processes only, so a user would never get one, and a raised
// network thread on a machine with few cores starves the threads it hands
// its work to.
int niceFor(int startNice, int priority) {
    const int level = std::min(priority, THREAD_PRIORITY_NORMAL);
    return std::clamp(startNice - 5 * level, -20, 19);
}

int CurrentNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);  // this thread's own on Linux
    return errno == 0 ? nice : 0;
}

}  // namespace

struct WThread::Launch {
    WThread* target;  // whose body runs
    WThread* owner;   // who holds the handle
    platform::Event* ready;
    std::shared_ptr<StartSync> sync;
};

WThread::WThread() = default;

WThread::~WThread() {
    // Like closing the handle: a thread still held is let go, not stopped.
    if (m_hasHandle.exchange(false) && !pthread_equal(m_handle, pthread_self())) pthread_detach(m_handle);
}

void* WThread::ThreadEntry(void* arg) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(arg));
    WThread* self = launch->target;
    platform::EnsureThreadQueue();
    if (launch->ready) launch->ready->Set();
    {
        std::unique_lock<std::mutex> lk(launch->sync->mu);
        launch->sync->id = platform::CurrentThreadId();
        launch->sync->kernelId = static_cast<pid_t>(syscall(SYS_gettid));
        launch->sync->startNice = CurrentNice();
        launch->sync->published = true;
        launch->sync->cv.notify_all();
        launch->sync->cv.wait(lk, [&] { return launch->sync->ownerDone; });
    }
    const unsigned code = self->ThreadProcEx();
    self->m_exitCode = code;
    self->m_finished = true;
    if (self->m_autoDelete) {
        if (launch->owner == self && self->m_hasHandle.exchange(false)) pthread_detach(pthread_self());
        delete self;
    }
    return reinterpret_cast<void*>(static_cast<uintptr_t>(code));
}

bool WThread::StartThread(bool waitForQueue, WThread* runner) {
    if (m_hasHandle) return true;
    m_stop = 0;
    m_stopEvent.Reset();
    WThread* target = runner ? runner : this;
    target->m_finished = false;
    target->m_exitCode = 0;

    std::unique_ptr<platform::Event> ready;
    if (waitForQueue) ready = std::make_unique<platform::Event>(true, false);
    auto sync = std::make_shared<StartSync>();
    auto launch = std::make_unique<Launch>(Launch{target, this, ready.get(), sync});

    pthread_t thread;
    if (pthread_create(&thread, nullptr, &WThread::ThreadEntry, launch.get()) != 0) return false;
    launch.release();  // the thread owns it now

    std::unique_lock<std::mutex> lk(sync->mu);
    sync->cv.wait(lk, [&] { return sync->published; });
    m_handle = thread;
    m_threadId = sync->id;
    m_kernelId = sync->kernelId;
    m_startNice = sync->startNice;
    m_hasHandle = true;
    if (ready) ready->Wait(kQueueWaitMs);
    const bool running = m_hasHandle;
    sync->ownerDone = true;
    sync->cv.notify_all();
    return running;
}

void WThread::SetAutoDelete(int flag) { m_autoDelete = flag ? 1 : 0; }

DWORD WThread::Suspend() { return 0xFFFFFFFFu; }

DWORD WThread::Resume() { return 0xFFFFFFFFu; }

BOOL WThread::SetPriority(int priority) {
    if (!m_hasHandle) return FALSE;
    if (priority > THREAD_PRIORITY_NORMAL) {
        static std::once_flag noted;
        std::call_once(noted,
                       [] { platform::OutputDebugString("thread priorities above normal run at normal priority\n"); });
    }
    const int nice = niceFor(m_startNice, priority);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(m_kernelId.load()), nice) == 0 ? TRUE : FALSE;
}

BOOL WThread::GetExitCode(unsigned* code) {
    if (!m_hasHandle || !code) return FALSE;
    *code = m_finished ? m_exitCode.load() : kStillActive;
    return TRUE;
}

void WThread::StopThread() {
    SignalStop();
    if (m_hasHandle) {
        if (pthread_equal(m_handle, pthread_self())) {
            // Stopping itself would wait for ever: let the thread go instead.
            pthread_detach(m_handle);
        } else {
            pthread_join(m_handle, nullptr);
        }
        m_hasHandle.exchange(false);
    }
    m_threadId = 0;
    m_kernelId = 0;
}

void WThread::SignalStop() {
    if (!m_hasHandle) return;
    m_stop = 1;
    m_stopEvent.Set();
    // The stop event does not end a GetMessage loop; WM_QUIT does.
    if (DWORD id = m_threadId) platform::PostThreadMessage(id, WM_QUIT, 0, 0);
}

unsigned WThread::ThreadProcEx() { return 0; }

DWORD WThread::GetThreadID() const { return m_threadId; }

bool WThread::IsRunning() const { return m_hasHandle; }

BOOL WThread::PostThreadMsg(UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::PostThreadMessage(GetThreadID(), message, wParam, lParam);
}

int WThread::WaitForStop(DWORD ms) {
    const DWORD r = m_stopEvent.Wait(ms);
    if (r == WAIT_OBJECT_0 || m_stop) return kStopped;
    return kTimeout;
}

int WThread::WaitForStopOrMessage(DWORD ms, MSG* msg) {
    if (m_stop) return kStopped;
    if (msg && platform::PeekMessage(msg, true)) return kMessage;
    const DWORD r = platform::MsgWaitForEvent(m_stopEvent, ms);
    if (r == WAIT_OBJECT_0 || m_stop) return kStopped;
    if (r == WAIT_OBJECT_0 + 1 && msg && platform::PeekMessage(msg, true)) return kMessage;
    return kTimeout;
}

}  // namespace GRAINLIB
