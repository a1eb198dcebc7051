/*
 * Keeps three replaceable callbacks behind one mutex and answers the accessors through them. Each
 * accessor copies its callback, releases the lock and then calls the copy, falling back to null or
 * false when none is installed. Tracing goes through the logger accessor on each record.
 */
#include "shell/shellservices.h"

#include <cstdarg>
#include <mutex>

#include "nexel32/itracelogger.h"

namespace {

struct Providers {
    std::mutex mutex;
    ShellServices::ConfigProvider config;
    ShellServices::LoginProbe login;
    ShellServices::LoggerProvider logger;
};

// Built on first use, so it is ready even for calls made during static initialisation.
Providers& providers() {
    static Providers p;
    return p;
}

// The provider is copied under the lock and called without it.
template <typename F>
F copyOf(const F& f) {
    // Holding the lock during the call would deadlock a provider that uses ShellServices itself,
    // as the mutex is not recursive. The returned copy is made before the lock is released.
    std::lock_guard<std::mutex> lock(providers().mutex);
    return f;
}

template <typename F>
void install(F& slot, F provider) {
    std::lock_guard<std::mutex> lock(providers().mutex);
    slot = std::move(provider);
}

}  // namespace

IConfConfig* ShellServices::coreConfig() {
    const ConfigProvider f = copyOf(providers().config);
    return f ? f() : nullptr;
}

void ShellServices::setCoreConfigProvider(ConfigProvider provider) { install(providers().config, std::move(provider)); }

bool ShellServices::isLogin() {
    const LoginProbe f = copyOf(providers().login);
    return f ? f() : false;
}

void ShellServices::setLoginProbe(LoginProbe probe) { install(providers().login, std::move(probe)); }

ITraceLogger* ShellServices::traceLogger() {
    const LoggerProvider f = copyOf(providers().logger);
    return f ? f() : nullptr;
}

void ShellServices::setTraceLoggerProvider(LoggerProvider provider) {
    install(providers().logger, std::move(provider));
}

// Arguments are still evaluated by the caller when no logger is bound.
void ShellServices::trace(const char* format, ...) {
    ITraceLogger* logger = traceLogger();
    if (!logger) return;
    va_list args;
    va_start(args, format);
    logger->WriteV(format, args);
    va_end(args);
}

// An accessor that has already copied its provider still calls that copy after the reset.
void ShellServices::reset() {
    std::lock_guard<std::mutex> lock(providers().mutex);
    providers().config = nullptr;
    providers().login = nullptr;
    providers().logger = nullptr;
}
