/*
 * Writes text to stderr if VELMORA_DEBUG_OUTPUT was set at the first call; ignores null.
 */
#include "platform/debugout.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void OutputDebugString(const char* utf8) {
    static const bool enabled = std::getenv("VELMORA_DEBUG_OUTPUT") != nullptr;
    if (!enabled || !utf8) return;
    std::fputs(utf8, stderr);
}

}  // namespace platform
