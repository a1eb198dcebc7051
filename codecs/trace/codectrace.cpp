/*
 * Formats a printf-style diagnostic line, cut at 1023 characters, and hands it to the debugger
 * output.
 */
#include "codectrace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/debugout.h"

void CodecTrace(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    platform::OutputDebugString(line);
}
