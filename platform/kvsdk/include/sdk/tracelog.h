// Trace records of a framework plug-in (or any module that links this SDK).
// Each module keeps its own binding: plug-ins bind to the host's logging
// service with BindTraceLogger (done by CreateInstance), the core binds a named
// trace logger with CreateTraceLogger. Writes without a binding, or below the
// module's level, do nothing.
//
//   KV_TRACE(2, "sessionmanager/wsession", "Session %d is closed.\n", id);
#pragma once

#include <cstdarg>

#include "nexel32/itracelogger.h"
#include "platform/wintypes.h"

namespace FRAMEWORKSDK {

// Binds the module to the host's logging service under moduleName. E_FAIL for
// a null host or name or when already bound; the query's failure when the host
// has no logging service; E_INVALIDARG when the name is refused.
HRESULT BindTraceLogger(IUnknown* host, const char* moduleName, DWORD flags);
// Drops the binding (unregisters the module, releases the service). Returns 0.
int UnbindTraceLogger();
bool IsTraceLoggerBound();

// True when a binding exists and the module's level admits the level.
bool TraceEnabled(int level);
// Writes one record from source ("folder/name") and line.
void TraceWrite(int level, const char* source, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
void TraceWriteV(int level, const char* source, int line, const char* format, va_list args);

// Creates the module's named trace logger through the factory's trace-logger
// manager, once per module: 0 when the module already has one; otherwise the
// manager's query or creation result.
HRESULT CreateTraceLogger(IUnknown* factory, const char16_t* moduleName, int recordLevel, int moduleLevel);
// Releases the module's named trace logger. Returns 0.
int ReleaseTraceLogger();
// The module's named trace logger, or null; the pointer stays valid until
// ReleaseTraceLogger.
ITraceLogger* GetTraceLogger();
// Writes through the named trace logger when there is one.
void TraceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceLog(const char16_t* format, ...);

}  // namespace FRAMEWORKSDK

#define KV_TRACE(level, source, ...) ::FRAMEWORKSDK::TraceWrite((level), (source), __LINE__, __VA_ARGS__)
