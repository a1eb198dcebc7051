// The clock of the session layer: milliseconds, wrapping like GetTickCount.
// Time-dependent parts take one so that tests can drive time; an empty one
// reads the host's tick count.
#pragma once

#include <functional>

#include "platform/threadmsg.h"
#include "platform/wintypes.h"

using TickClock = std::function<DWORD()>;

inline DWORD ReadClock(const TickClock& clock) { return clock ? clock() : platform::GetTickCount(); }
