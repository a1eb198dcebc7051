// Replays remote-control events on the X display $DISPLAY names through
// the XTest extension, on a connection of its own.
#pragma once

#include <memory>

#include "medley/remoteinput.h"

namespace medley {

// Null without a display or without XTest there (logged once).
std::unique_ptr<IInputReplay> MakeXTestReplay();

}  // namespace medley
