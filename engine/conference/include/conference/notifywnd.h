// CNotifyWnd: a hidden window that takes posted messages and timers and runs
// them on the thread that created it (the UI thread) through OnMessage.
//
// There are no Win32 windows here: the window is a QObject on the creating
// thread, posted messages become posted events whose type is the message
// number (1124 to 1139 keep their numbers), and timers are QTimers. The handle
// handed out (GetNotifyWnd) is an IGrainMessageWindow that components may post
// to from any thread. Handles are never freed or reused: once the window is
// destroyed, posting to its handle fails instead of reaching freed memory.
//
// Thread: create, destroy and use on one thread with a Qt event loop; only
// the handle's PostMessage may be called elsewhere.
#pragma once

#include <functional>
#include <string>

#include "nexel32/grainnotify.h"
#include "platform/wintypes.h"

constexpr UINT WM_DEVICECHANGE = 0x0219;

class CNotifyWindowObject;
class CNotifyWndHandle;

class CNotifyWnd {
public:
    CNotifyWnd();
    // Destroys the window, so that nothing queued for it reaches this object.
    virtual ~CNotifyWnd();
    CNotifyWnd(const CNotifyWnd&) = delete;
    CNotifyWnd& operator=(const CNotifyWnd&) = delete;

    // 1 on success; 0 when a window exists already or none can be made. The
    // parent is not used.
    int CreateNotifyWnd(HWND parent, const std::u16string& className);
    void DestroyNotifyWnd();
    // The window's handle (an IGrainMessageWindow*), null without a window.
    HWND GetNotifyWnd() const;

    // Non-zero when the message was handled.
    virtual int OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Posts a message to the window (any thread); FALSE without a window.
    BOOL PostNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs task on the window's thread (any thread); FALSE without a window.
    // A task still queued when the window goes is dropped.
    BOOL PostTask(std::function<void()> task);
    // Starts (or restarts) timer id; WM_TIMER with wParam id follows every ms.
    // Returns id, or 0 without a window or for id 0.
    UINT SetTimer(UINT id, UINT ms);
    BOOL KillTimer(UINT id);
    bool IsTimerRunning(UINT id) const;
    // True on the window's thread (false without a window).
    bool IsWindowThread() const;

private:
    CNotifyWindowObject* m_pWindow = nullptr;  // Qt object, deleted by DestroyNotifyWnd
    CNotifyWndHandle* m_pHandle = nullptr;     // lives for the process
    int m_broadcast = 0;                       // receiver of broadcast messages
};
