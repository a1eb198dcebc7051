// Window flags of the Bramble device dialogs: frameless, above other windows.
// The Windows build also bypasses the window manager as a sub-window; on
// Linux those flags stop keyboard input, so the dialogs stay tool windows
// that the window manager gives focus.
#pragma once

#include <Qt>

namespace R7WindowFlags {
inline Qt::WindowFlags dialogFlags() { return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint; }
}  // namespace R7WindowFlags
