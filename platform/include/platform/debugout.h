// The system debugger output. Nothing listens on Linux, so lines are dropped
// unless VELMORA_DEBUG_OUTPUT is set in the environment, in which case they go
// to standard error.
#pragma once

namespace platform {

void OutputDebugString(const char* utf8);

}  // namespace platform
