// Thread messages with a per-thread queue, and events a thread can wait on
// together with its queue: the Linux stand-in for PostThreadMessage,
// PeekMessage, GetMessage, MsgWaitForMultipleObjects and Win32 events.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

// Process-unique, non-zero id of the calling thread.
DWORD CurrentThreadId();

// Creates the calling thread's message queue if it has none. Messages posted
// to a thread before its queue exists are refused, as on Win32.
void EnsureThreadQueue();

// Posts to the queue of thread `threadId`; FALSE when that thread has no queue.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Takes (or, with remove false, looks at) the next message of the calling
// thread's queue. `filterMin`/`filterMax` both 0 mean any message; otherwise
// only messages in that range are looked at. Creates the queue.
BOOL PeekMessage(MSG* msg, bool remove, UINT filterMin = 0, UINT filterMax = 0);

// Waits for the next message; returns 0 for WM_QUIT, 1 otherwise. Creates the queue.
BOOL GetMessage(MSG* msg);

// Number of messages waiting in the calling thread's queue.
size_t PendingMessageCount();

class Event;

// Waits until `event` is signalled (WAIT_OBJECT_0), a message is in the
// calling thread's queue (WAIT_OBJECT_0 + 1) or `ms` pass (WAIT_TIMEOUT).
DWORD MsgWaitForEvent(Event& event, DWORD ms);

class Waiter;

// A Win32-style event: manual or automatic reset.
class Event {
public:
    explicit Event(bool manualReset = true, bool initialState = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Wait(DWORD ms);

private:
    friend DWORD MsgWaitForEvent(Event&, DWORD);
    bool consumeLocked();
    void addWaiter(const std::shared_ptr<Waiter>& w);
    void removeWaiter(const std::shared_ptr<Waiter>& w);

    mutable std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_manual;
    bool m_state;
    std::vector<std::weak_ptr<Waiter>> m_waiters;
};

// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
DWORD GetTickCount();
void Sleep(DWORD ms);

}  // namespace platform
