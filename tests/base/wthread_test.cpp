/*
 * Exercises the worker thread class, the re-entrant lock and the counting semaphore with real
 * threads. LambdaThread lets a test write the worker's body as a lambda; the test starts it,
 * exchanges atomic flags with it to fix the order of events, and stops it. SignalStop only asks
 * the worker to end, while StopThread also waits for it, so plain vectors the worker filled are
 * read only after StopThread. The lock and semaphore tests use std::thread instead.
 */
#include "base/wthread.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "base/wlock.h"
#include "base/wsemaphore.h"

namespace {

using GRAINLIB::WAutoLock;
using GRAINLIB::WLock;
using GRAINLIB::WSemaphore;
using GRAINLIB::WThread;

// A worker that runs a given body.
template <class Body>
class LambdaThread : public WThread {
public:
    // Lambdas that capture by reference need their variables declared before the thread object, so
    // that they outlive the worker.
    explicit LambdaThread(Body body) : m_body(body) {}
    // Stops here and not in the base class: by the time the base destructor runs, m_body is gone
    // and ThreadProcEx no longer resolves to this override. It also ends the worker when a failed
    // ASSERT leaves the test early.
    ~LambdaThread() override { StopThread(); }
    unsigned ThreadProcEx() override { return m_body(*this); }

private:
    Body m_body;
};

template <class Body>
auto makeThread(Body body) {
    return std::make_unique<LambdaThread<Body>>(body);
}

TEST(WThreadTest, StopWithoutStartAndDoubleStart) {
    WThread idle;
    idle.StopThread();
    EXPECT_EQ(idle.GetThreadID(), 0u);
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_FALSE(idle.PostThreadMsg(WM_USER, 0, 0));
    unsigned code = 0;
    EXPECT_FALSE(idle.GetExitCode(&code));

    std::atomic<int> starts{0};
    auto t = makeThread([&](WThread& self) {
        ++starts;
        while (self.WaitForStop(INFINITE) != WThread::kStopped) {
        }
        return 7u;
    });
    ASSERT_TRUE(t->StartThread(false, nullptr));
    const DWORD id = t->GetThreadID();
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(t->StartThread(false, nullptr));  // already running: nothing new
    EXPECT_EQ(t->GetThreadID(), id);
    t->StopThread();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(t->GetThreadID(), 0u);
}

TEST(WThreadTest, WaitForStopResults) {
    std::atomic<int> first{-1}, second{-1};
    std::atomic<bool> firstDone{false};
    auto t = makeThread([&](WThread& self) {
        // A zero wait only polls. firstDone is set after it, so the stop below cannot arrive early
        // and turn this result into kStopped.
        first = self.WaitForStop(0);
        firstDone = true;
        second = self.WaitForStop(INFINITE);
        return 0u;
    });
    ASSERT_TRUE(t->StartThread(false, nullptr));
    while (!firstDone) std::this_thread::yield();
    t->StopThread();
    EXPECT_EQ(first, WThread::kTimeout);
    EXPECT_EQ(second, WThread::kStopped);
}

TEST(WThreadTest, WaitForStopOrMessage) {
    // These flags fix the order: the empty queue is polled before checked is set, two messages are
    // queued before go, and both a third message and the stop are pending before stopAsked.
    std::atomic<bool> checked{false}, go{false}, stopAsked{false};
    std::atomic<int> gotCount{0};
    std::vector<UINT> got;
    std::atomic<int> afterStop{-1};
    std::atomic<bool> sawTimeout{false};
    auto t = makeThread([&](WThread& self) {
        MSG msg;
        sawTimeout = self.WaitForStopOrMessage(0, &msg) == WThread::kTimeout;
        checked = true;
        while (!go) std::this_thread::yield();
        // Queued before the call: taken without waiting.
        while (got.size() < 2) {
            if (self.WaitForStopOrMessage(INFINITE, &msg) == WThread::kMessage) got.push_back(msg.message);
            // The vector itself is not atomic, so the other thread watches this count and reads
            // got only after StopThread.
            gotCount = static_cast<int>(got.size());
        }
        // A message waits and the stop is requested: the stop wins.
        while (!stopAsked) std::this_thread::yield();
        afterStop = self.WaitForStopOrMessage(INFINITE, &msg);
        return 0u;
    });
    ASSERT_TRUE(t->StartThread(true, nullptr));
    while (!checked) std::this_thread::yield();
    EXPECT_TRUE(t->PostThreadMsg(WM_USER + 1, 10, 20));
    EXPECT_TRUE(t->PostThreadMsg(WM_USER + 2, 0, 0));
    go = true;
    while (gotCount < 2) std::this_thread::yield();
    EXPECT_TRUE(t->PostThreadMsg(WM_USER + 3, 0, 0));
    t->SignalStop();
    stopAsked = true;
    t->StopThread();
    EXPECT_TRUE(sawTimeout);
    // WM_USER + 3 is missing because the stop was reported first and the worker left without
    // taking it.
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(afterStop, WThread::kStopped);
}

TEST(WThreadTest, StopWakesAWorkerBlockedInGetMessage) {
    // The owner posts no WM_QUIT: the stop alone must end the loop.
    std::vector<UINT> handled;
    auto t = makeThread([&](WThread&) {
        MSG msg;
        while (platform::GetMessage(&msg)) handled.push_back(msg.message);
        return 5u;
    });
    ASSERT_TRUE(t->StartThread(true, nullptr));
    EXPECT_TRUE(t->PostThreadMsg(WM_USER + 9, 0, 0));  // right after the start: not lost
    t->StopThread();
    EXPECT_FALSE(t->IsRunning());
    // Unlike WaitForStopOrMessage, GetMessage hands out the message queued before the stop and
    // only then ends the loop.
    EXPECT_EQ(handled, std::vector<UINT>{WM_USER + 9});
}

TEST(WThreadTest, RestartAfterStopAndExitCode) {
    std::atomic<int> runs{0};
    auto t = makeThread([&](WThread& self) {
        ++runs;
        return self.WaitForStop(INFINITE) == WThread::kStopped ? 11u : 12u;
    });
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(t->StartThread(false, nullptr));
        unsigned code = 0;
        EXPECT_TRUE(t->GetExitCode(&code));
        EXPECT_EQ(code, 259u);  // still active
        // Asks without waiting, so the loop below polls until the code changes from 259 to the
        // body's own 11.
        t->SignalStop();
        while (t->GetExitCode(&code) && code == 259u) std::this_thread::yield();
        EXPECT_EQ(code, 11u);
        EXPECT_TRUE(t->IsRunning());  // until StopThread
        t->StopThread();
    }
    EXPECT_EQ(runs, 2);
}

class SelfDeleting : public WThread {
public:
    explicit SelfDeleting(std::atomic<bool>* destroyed) : m_destroyed(destroyed) {}
    // Sets only a flag: this runs on the worker's own thread, which cannot wait for itself to end.
    ~SelfDeleting() override { *m_destroyed = true; }
    unsigned ThreadProcEx() override { return 0; }

private:
    std::atomic<bool>* m_destroyed;
};

TEST(WThreadTest, AutoDeleteFreesTheObjectOnItsThread) {
    std::atomic<bool> destroyed{false};
    auto* t = new SelfDeleting(&destroyed);  // owned by its thread once started
    // Set before the start, because the body returns at once and the object may be gone soon
    // after. Once the thread has started, t must not be used.
    t->SetAutoDelete(1);
    ASSERT_TRUE(t->StartThread(false, nullptr));
    while (!destroyed) std::this_thread::yield();
}

TEST(WThreadTest, ThreadNotifyAndPlatformStandIns) {
    // The layout of GRAIN_NOTIFY.
    struct Notify {
        DWORD kind;
        union {
            void* window;
            DWORD threadId;
        };
        DWORD message;
        DWORD userData;
    } n{};
    // window and threadId share storage, so clearing the pointer first leaves no old bits;
    // userData is preset to check that the call keeps it.
    n.window = nullptr;
    n.userData = 77;
    auto t = makeThread([](WThread& self) {
        while (self.WaitForStop(INFINITE) != WThread::kStopped) {
        }
        return 0u;
    });
    ASSERT_TRUE(t->StartThread(false, nullptr));
    t->GetThreadNotify(&n, 1125);
    EXPECT_EQ(n.kind, 2u);
    EXPECT_EQ(n.threadId, t->GetThreadID());
    EXPECT_EQ(n.message, 1125u);
    EXPECT_EQ(n.userData, 77u);
    EXPECT_EQ(t->Suspend(), 0xFFFFFFFFu);
    EXPECT_EQ(t->Resume(), 0xFFFFFFFFu);
    EXPECT_TRUE(t->SetPriority(THREAD_PRIORITY_BELOW_NORMAL));  // lowering needs no rights
}

int NiceOf(pid_t tid) {
    // -1 is a valid nice value as well as the error return, so only errno tells them apart and it
    // must be cleared first.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    EXPECT_EQ(errno, 0);
    return nice;
}

TEST(WThreadTest, PriorityNeverRaisesTheThread) {
    // Whatever the process's rights (these tests may run as root), a raise
    // leaves the nice value and the scheduling policy as they were; lower
    // levels add five nice steps each to the value the thread started with.
    struct Case {
        int startStep;  // added to the creator's nice value before the start
        int priority;
        int niceStep;  // expected change from the starting value
    };
    // With a starting value of 0, BELOW_NORMAL gives 5 and LOWEST 10. IDLE is level -15, so 15 * 5
    // = 75, which the clamp below cuts to 19. Raises expect no change, also from 3.
    const Case cases[] = {
        {0, THREAD_PRIORITY_ABOVE_NORMAL, 0},  {0, THREAD_PRIORITY_HIGHEST, 0},
        {0, THREAD_PRIORITY_TIME_CRITICAL, 0}, {0, THREAD_PRIORITY_NORMAL, 0},
        {0, THREAD_PRIORITY_BELOW_NORMAL, 5},  {0, THREAD_PRIORITY_LOWEST, 10},
        {0, THREAD_PRIORITY_IDLE, 75},         {3, THREAD_PRIORITY_HIGHEST, 0},
        {3, THREAD_PRIORITY_BELOW_NORMAL, 5},
    };
    const int base = NiceOf(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start +" << c.startStep << ", priority " << c.priority);
        std::atomic<pid_t> tid{0};
        auto t = makeThread([&](WThread& self) {
            tid = static_cast<pid_t>(syscall(SYS_gettid));
            while (self.WaitForStop(INFINITE) != WThread::kStopped) {
            }
            return 0u;
        });
        // Started from a helper whose own nice value was raised first (no
        // rights needed), so the worker inherits that starting value.
        bool started = false;
        std::thread([&] {
            // On Linux the nice value belongs to a thread, so this changes the helper and what it
            // creates, not the test's own thread.
            if (c.startStep) setpriority(PRIO_PROCESS, 0, base + c.startStep);
            started = t->StartThread(false, nullptr);
        }).join();
        ASSERT_TRUE(started);
        while (!tid) std::this_thread::yield();
        const int start = NiceOf(tid);
        ASSERT_EQ(start, std::min(base + c.startStep, 19));
        const int policy = sched_getscheduler(tid);
        sched_param param{};
        ASSERT_EQ(sched_getparam(tid, &param), 0);

        EXPECT_TRUE(t->SetPriority(c.priority));
        EXPECT_EQ(NiceOf(tid), std::clamp(start + c.niceStep, -20, 19));
        EXPECT_EQ(sched_getscheduler(tid), policy);
        sched_param after{};
        ASSERT_EQ(sched_getparam(tid, &after), 0);
        EXPECT_EQ(after.sched_priority, param.sched_priority);
        t->StopThread();
    }
}

TEST(WLockTest, ReentrantAndExclusive) {
    WLock lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());  // same thread enters again
    // Starts as true so that the false below must come from the other thread's failed attempt.
    // Another thread is needed, since the owner would simply enter again.
    bool otherGot = true;
    std::thread([&] { otherGot = lock.TryLock(); }).join();
    EXPECT_FALSE(otherGot);
    lock.UnLock();
    std::thread([&] { otherGot = lock.TryLock(); }).join();
    EXPECT_FALSE(otherGot);  // still held once
    lock.UnLock();
    std::thread([&] {
        otherGot = lock.TryLock();
        if (otherGot) lock.UnLock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(WLockTest, AutoLockCountsUnderContention) {
    WLock lock;
    { WAutoLock none(nullptr); }  // ignored
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // Two holds nest on one lock and are released in reverse order. The counter is a
                // plain long, so a gap in the locking could lose increments and miss 4 * 10000.
                WAutoLock hold(&lock);
                WAutoLock again(&lock);
                ++counter;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_TRUE(lock.TryLock());
    lock.UnLock();
}

TEST(WSemaphoreTest, CountsAndLimits) {
    WSemaphore sem(0, 2);
    EXPECT_EQ(sem.Wait(0), WAIT_TIMEOUT);
    EXPECT_TRUE(sem.Release(2));
    // The refused calls leave the count at 2: two waits succeed and the third times out.
    EXPECT_FALSE(sem.Release(1));  // above the maximum
    EXPECT_FALSE(sem.Release(0));
    EXPECT_EQ(sem.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(sem.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(sem.Wait(0), WAIT_TIMEOUT);

    // A waiter blocked without limit is released by another thread.
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter([&] { result = sem.Wait(INFINITE); });
    // May run before or after the waiter blocks; the count keeps the release, so either order
    // works.
    EXPECT_TRUE(sem.Release(1));
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

}  // namespace
