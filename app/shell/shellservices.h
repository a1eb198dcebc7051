// What the shell's stateless helpers (texts, settings, result messages) need
// of the application object: the core configuration, whether a user is signed
// in, and the bound trace logger. The application object installs the three
// providers during start-up and clears them at shutdown; tests install their
// own. Every accessor copes with a missing provider.
//
// Providers are installed on the UI thread before other threads start; the
// accessors may then be called from any thread.
#pragma once

#include <functional>

class IConfConfig;
struct ITraceLogger;

class ShellServices {
public:
    using ConfigProvider = std::function<IConfConfig*()>;
    using LoginProbe = std::function<bool()>;
    using LoggerProvider = std::function<ITraceLogger*()>;

    // The core configuration of the application's container, or null.
    static IConfConfig* coreConfig();
    static void setCoreConfigProvider(ConfigProvider provider);

    // Whether a user is signed in; false without a probe.
    static bool isLogin();
    static void setLoginProbe(LoginProbe probe);

    // The bound trace logger, or null.
    static ITraceLogger* traceLogger();
    static void setTraceLoggerProvider(LoggerProvider provider);

    // Writes one printf-style record to the trace logger; nothing when none
    // is bound.
    static void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Drops all three providers.
    static void reset();
};
