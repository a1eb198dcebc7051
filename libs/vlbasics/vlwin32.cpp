/*
 * Does plain integer arithmetic on the edges of a RECT.
 */
#include "vlbasics/vlwin32.h"

#include <algorithm>

int VLWin32::UnionRect(RECT* out, const RECT* a, const RECT* b) {
    // Built in a local first, so out may be the same rectangle as a or b.
    const RECT r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    *out = r;
    return 1;
}

int VLWin32::SetRect(RECT* r, int left, int top, int right, int bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
    return 1;
}

int VLWin32::InflateRect(RECT* r, int dx, int dy) {
    // A negative dx shrinks: -3 / 2 is -1, so left grows by 1 and right drops by 1.
    r->left -= dx / 2;
    r->right += dx / 2;
    r->top -= dy / 2;
    r->bottom += dy / 2;
    return 1;
}

int VLWin32::OffsetRect(RECT* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return 1;
}
