#include "config/configtrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_sinkMutex;
ConfigTraceSink g_sink;

}  // namespace

void SetConfigTraceSink(ConfigTraceSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void ConfigTrace(ConfigTraceLevel level, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) {
        g_sink(level, buffer);
        return;
    }
    static const char* const kNames[] = {"", "info", "warning", "error"};
    std::fprintf(stderr, "velmoraengine config %s: %s\n", kNames[static_cast<int>(level)], buffer);
}
