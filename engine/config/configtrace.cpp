#include "config/configtrace.h"

#include <cstdarg>
#include <cstdio>

#include "sdk/tracelog.h"

void ConfigTrace(ConfigTraceLevel level, const char* format, ...) {
    if (FRAMEWORKSDK::GetTraceLogger() == nullptr) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    static const char16_t* const kNames[] = {u"", u"info", u"warning", u"error"};
    // The text is already formatted: it goes in as an argument, never as a format.
    FRAMEWORKSDK::TraceLog(u"config %s: %hs\n", kNames[static_cast<int>(level)], buffer);
}
