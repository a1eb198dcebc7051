// The window flags of the meeting window's pages and panels when they leave
// the window (a page on another screen, a panel floating over a share).
// Qt::SubWindow and Qt::BypassWindowManagerHint are Windows' only: on X11
// they keep typed keys from the window.
//
// Thread: any.
#pragma once

#include <Qt>

namespace MeetingWindowFlags {

inline Qt::WindowFlags detachedPage() {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
#ifdef Q_OS_WIN
    flags |= Qt::SubWindow;
#endif
    return flags;
}

inline Qt::WindowFlags floatingPanel() {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
#ifdef Q_OS_WIN
    flags |= Qt::BypassWindowManagerHint | Qt::SubWindow;
#endif
    return flags;
}

}  // namespace MeetingWindowFlags
