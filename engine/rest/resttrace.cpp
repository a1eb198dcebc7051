#include "rest/resttrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "sdk/tracelog.h"

namespace {
std::mutex g_hookLock;
std::function<void(const std::string&)> g_hook;
}  // namespace

void SetRestTraceHook(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = std::move(hook);
}

void RestTrace(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        if (g_hook) g_hook(buffer);
    }
    if (FRAMEWORKSDK::GetTraceLogger() == nullptr) return;
    // The text is already formatted: it goes in as an argument, never as a format.
    FRAMEWORKSDK::TraceLog(u"%hs", buffer);
}
