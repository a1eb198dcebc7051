// CDualDisplayCtl: the machine's display devices; attaches the second display
// to the desktop (extending it to the right) or detaches it, and answers
// monitor rectangles. Static operations for the UI thread.
#pragma once

#include <vector>

#include "display/displaydevices.h"

class CDualDisplayCtl {
public:
    virtual ~CDualDisplayCtl() = default;

    // Appends every display device to the list (index 0 upward) and counts
    // those that are not mirroring drivers. Returns 1.
    static int Init();
    static void Release();
    // 1 with more than one real display device.
    static int IsSupportDualMode();
    // Attaches (1) or detaches (0) the second display; 1 when it ends so.
    static int SetDualMode(int bDual);
    // The full rectangle of the monitor just right of the primary screen.
    static int GetDualDisplayRect(RECT* rect);
    // The full rectangle of the monitor that holds the window (a QWindow*).
    static int GetDisplayRect(HWND hwnd, RECT* rect);

    static std::vector<DISPLAY_DEVICEW> m_lsDisplayDev;
    static DWORD m_dwRealDevCount;
};
