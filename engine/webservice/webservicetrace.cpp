#include "webservice/webservicetrace.h"

#include <cstdarg>
#include <cstdio>

#include "sdk/tracelog.h"

void WebServiceTrace(const char* format, ...) {
    if (FRAMEWORKSDK::GetTraceLogger() == nullptr) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // Formatted already: passed as an argument, never as a format.
    FRAMEWORKSDK::TraceLog(u"%hs", buffer);
}
