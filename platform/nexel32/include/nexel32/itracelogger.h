// Named printf-style trace loggers, created through the trace-logger manager
// that the component factory hands out. A logger writes into the host's log
// under its module name, at its record level, subject to the module's level
// (ILogService).
#pragma once

#include <cstdarg>

#include "platform/wintypes.h"

// {19B9932D-1068-4ADD-A642-0B95EBF338A9}
constexpr IID IID_ITraceLoggerManager = {0x19B9932D, 0x1068, 0x4ADD, {0xA6, 0x42, 0x0B, 0x95, 0xEB, 0xF3, 0x38, 0xA9}};

struct ITraceLogger : public IUnknown {
    // Narrow format: C printf conversions, text in UTF-8.
    virtual void Write(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void WriteV(const char* format, va_list args) = 0;
    // UTF-16 format, Windows conventions: %s and %ls take char16_t text, %hs
    // and %S take UTF-8 text, %c takes a UTF-16 unit; I64 is accepted.
    virtual void Write(const char16_t* format, ...) = 0;
    virtual void WriteV(const char16_t* format, va_list args) = 0;

protected:
    ~ITraceLogger() = default;
};

struct ITraceLoggerManager : public IUnknown {
    // recordLevel: the level of the logger's records; moduleLevel: the level
    // its module starts with unless one was set for the name already.
    virtual HRESULT CreateLogger(const char16_t* name, int recordLevel, int moduleLevel, ITraceLogger** out) = 0;
    // As CreateLogger; the third number is not used by this host.
    virtual HRESULT CreateLoggerEx(const char16_t* name, int recordLevel, int moduleLevel, int reserved,
                                   ITraceLogger** out) = 0;

protected:
    ~ITraceLoggerManager() = default;
};
