// GRAIN_NOTIFY: the 16-byte (native layout) record by which every component
// tells its consumer that something waits: set an event, post a thread
// message, post a window message or call a function.
#pragma once

#include "platform/threadmsg.h"
#include "platform/wintypes.h"

constexpr DWORD GRAIN_NOTIFY_EVENT = 1;     // target: event (a platform::Event*)
constexpr DWORD GRAIN_NOTIFY_THREAD = 2;    // target: thread id (platform::CurrentThreadId)
constexpr DWORD GRAIN_NOTIFY_WINDOW = 3;    // target: window (an IGrainMessageWindow*)
constexpr DWORD GRAIN_NOTIFY_CALLBACK = 5;  // target: function

// Function target: (sender, message, first parameter, second parameter, 0,
// user word). The sender is the notify record itself unless a caller says
// otherwise. A negative result counts as a failed notification.
using GRAIN_NOTIFY_PROC = HRESULT (*)(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved,
                                      DWORD userData);

// There are no Win32 windows here: a window handle in a record of kind 3 points
// to an object that takes posted messages and runs them on its own thread.
struct IGrainMessageWindow {
    // FALSE when the message could not be queued.
    virtual BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IGrainMessageWindow() = default;
};

struct GRAIN_NOTIFY {
    DWORD kind;  // GRAIN_NOTIFY_*
    union {
        HANDLE event;            // kind 1
        DWORD threadId;          // kind 2
        HWND window;             // kind 3
        GRAIN_NOTIFY_PROC proc;  // kind 5
    };
    DWORD message;   // message posted (2, 3) or passed (5)
    DWORD userData;  // passed to the function (5)
};

inline GRAIN_NOTIFY MakeThreadNotify(DWORD threadId, DWORD message) {
    GRAIN_NOTIFY n{};
    n.kind = GRAIN_NOTIFY_THREAD;
    n.threadId = threadId;
    n.message = message;
    return n;
}

inline GRAIN_NOTIFY MakeEventNotify(platform::Event* event) {
    GRAIN_NOTIFY n{};
    n.kind = GRAIN_NOTIFY_EVENT;
    n.event = event;
    return n;
}

inline GRAIN_NOTIFY MakeWindowNotify(IGrainMessageWindow* window, DWORD message) {
    GRAIN_NOTIFY n{};
    n.kind = GRAIN_NOTIFY_WINDOW;
    n.window = window;
    n.message = message;
    return n;
}

inline GRAIN_NOTIFY MakeCallbackNotify(GRAIN_NOTIFY_PROC proc, DWORD message, DWORD userData) {
    GRAIN_NOTIFY n{};
    n.kind = GRAIN_NOTIFY_CALLBACK;
    n.proc = proc;
    n.message = message;
    n.userData = userData;
    return n;
}

// Delivers one notification: kind 1 sets the event; kinds 2 and 3 post the
// record's message with (wParam, lParam); kind 5 calls the function with
// (sender or the record, message, wParam, lParam, reserved, user word). FALSE
// for an unknown kind, a null target, a refused post or a failing function.
inline BOOL GrainNotify(const GRAIN_NOTIFY& n, WPARAM wParam, LPARAM lParam, const void* sender = nullptr,
                        DWORD reserved = 0) {
    switch (n.kind) {
        case GRAIN_NOTIFY_EVENT:
            if (n.event == nullptr) return FALSE;
            static_cast<platform::Event*>(n.event)->Set();
            return TRUE;
        case GRAIN_NOTIFY_THREAD:
            return platform::PostThreadMessage(n.threadId, n.message, wParam, lParam);
        case GRAIN_NOTIFY_WINDOW:
            if (n.window == nullptr) return FALSE;
            return static_cast<IGrainMessageWindow*>(n.window)->PostMessage(n.message, wParam, lParam);
        case GRAIN_NOTIFY_CALLBACK:
            if (n.proc == nullptr) return FALSE;
            return SUCCEEDED(n.proc(sender != nullptr ? sender : &n, n.message, wParam, lParam, reserved, n.userData))
                       ? TRUE
                       : FALSE;
        default:
            return FALSE;
    }
}
