/*
 * Tests message queues that belong to threads, and the events used to wait along with them. A
 * thread has to create its queue before others can post to it, so the tests use events to fix the
 * order between threads. Posted messages are then read back by the thread that owns the queue.
 */
#include "platform/threadmsg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

TEST(ThreadMessages, PostBeforeQueueExistsIsRefused) {
    std::atomic<DWORD> tid{0};
    Event haveId, goOn;
    std::thread t([&] {
        tid = CurrentThreadId();
        haveId.Set();
        // Holds the thread alive without a queue until the first post has been refused.
        goOn.Wait(INFINITE);
        EnsureThreadQueue();
    });
    haveId.Wait(INFINITE);
    EXPECT_FALSE(PostThreadMessage(tid, WM_USER, 0, 0));
    goOn.Set();
    t.join();
    // After the thread has gone its queue is gone too.
    EXPECT_FALSE(PostThreadMessage(tid, WM_USER, 0, 0));
}

TEST(ThreadMessages, OrderAndPayloadKeptAcrossThreads) {
    std::atomic<DWORD> tid{0};
    Event ready;
    std::vector<MSG> got;
    std::thread t([&] {
        EnsureThreadQueue();
        tid = CurrentThreadId();
        // Set only after the queue exists and tid is stored, so that no post below comes too
        // early.
        ready.Set();
        MSG m;
        while (GetMessage(&m)) got.push_back(m);
    });
    ready.Wait(INFINITE);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(PostThreadMessage(tid, WM_USER + 1, i, -i));
    // WM_QUIT makes GetMessage return false, which ends the thread's loop; it is not among the 100
    // messages counted.
    PostThreadMessage(tid, WM_QUIT, 0, 0);
    t.join();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(got[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(got[i].lParam, -i);
    }
}

TEST(ThreadMessages, PeekFilterAndKeep) {
    EnsureThreadQueue();
    DWORD me = CurrentThreadId();
    PostThreadMessage(me, 0x500, 1, 0);
    PostThreadMessage(me, 0x600, 2, 0);
    MSG m;
    // The filter skips the older 0x500, and false leaves the match queued, so two are still
    // pending.
    ASSERT_TRUE(PeekMessage(&m, false, 0x600, 0x600));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(PendingMessageCount(), 2u);
    ASSERT_TRUE(PeekMessage(&m, true));
    EXPECT_EQ(m.message, 0x500u);
    ASSERT_TRUE(PeekMessage(&m, true));
    EXPECT_EQ(m.message, 0x600u);
    EXPECT_FALSE(PeekMessage(&m, true));
}

TEST(ThreadMessages, MsgWaitWakesOnEventOrMessage) {
    // Manual reset and not set at first.
    Event ev(true, false);
    EnsureThreadQueue();
    EXPECT_EQ(MsgWaitForEvent(ev, 0), WAIT_TIMEOUT);

    DWORD me = CurrentThreadId();
    std::thread poster([&] { PostThreadMessage(me, WM_USER, 0, 0); });
    // One above WAIT_OBJECT_0 means that a message, not the event, ended the wait.
    EXPECT_EQ(MsgWaitForEvent(ev, INFINITE), WAIT_OBJECT_0 + 1);
    poster.join();
    MSG m;
    // Takes the message out, so that only the event can end the next wait.
    ASSERT_TRUE(PeekMessage(&m, true));

    std::thread setter([&] { ev.Set(); });
    EXPECT_EQ(MsgWaitForEvent(ev, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Events, AutoResetReleasesOneWait) {
    // Auto reset and set at first: the first wait uses the signal up.
    Event ev(false, true);
    EXPECT_EQ(ev.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT);
    Event manual(true, true);
    EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
    manual.Reset();
    EXPECT_EQ(manual.Wait(10), WAIT_TIMEOUT);
}
