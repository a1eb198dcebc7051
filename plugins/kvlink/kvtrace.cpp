/*
 * Formats a trace record at most once for each of two receivers, the SDK's logger and an optional
 * sink. The sink and its flag share one mutex.
 */
#include "kvtrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "sdk/tracelog.h"

namespace kvlink {

namespace {
std::mutex g_sinkMu;
TraceSink g_sink;
bool g_hasSink = false;
}  // namespace

void SetTraceSink(TraceSink sink) {
    std::lock_guard<std::mutex> lk(g_sinkMu);
    g_sink = std::move(sink);
    g_hasSink = static_cast<bool>(g_sink);
}

// The sink runs with g_sinkMu held, so it must not trace or call SetTraceSink: the mutex is not
// recursive. Its text is cut at 1023 characters.
void TraceWrite(int level, const char* source, int line, const char* format, ...) {
    bool hasSink;
    {
        std::lock_guard<std::mutex> lk(g_sinkMu);
        hasSink = g_hasSink;
    }
    const bool enabled = FRAMEWORKSDK::TraceEnabled(level);
    if (!hasSink && !enabled) return;
    va_list args;
    va_start(args, format);
    if (enabled) {
        // A va_list can be walked only once, and the sink's formatting below still needs args.
        va_list copy;
        va_copy(copy, args);
        FRAMEWORKSDK::TraceWriteV(level, source, line, format, copy);
        va_end(copy);
    }
    if (hasSink) {
        char buf[1024];
        vsnprintf(buf, sizeof(buf), format, args);
        std::lock_guard<std::mutex> lk(g_sinkMu);
        // Tested again because the sink may have been cleared since the flag was read.
        if (g_sink) g_sink(level, source, buf);
    }
    va_end(args);
}

}  // namespace kvlink
