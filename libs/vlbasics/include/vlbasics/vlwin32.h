// Rectangle arithmetic on the platform's RECT (left, top, right, bottom as
// 32-bit signed integers). Each returns 1, as the Windows calls it mirrors.
// Any thread: no state.
#pragma once

#include "platform/wintypes.h"

class VLWin32 {
public:
    // out = the smallest left and top, the largest right and bottom of a and
    // b; empty rectangles take part like any other.
    static int UnionRect(RECT* out, const RECT* a, const RECT* b);
    static int SetRect(RECT* r, int left, int top, int right, int bottom);
    // Left and right move out by dx / 2, top and bottom by dy / 2, each half
    // rounded toward zero (so (10,10,20,20) by 3 gives (9,9,21,21)).
    static int InflateRect(RECT* r, int dx, int dy);
    static int OffsetRect(RECT* r, int dx, int dy);
};
