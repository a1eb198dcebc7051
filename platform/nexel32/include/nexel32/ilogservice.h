// The host's logging service, through which plug-ins write trace records. A
// module registers its name and gets an id; each record carries a level, the
// source file ("folder/name") and the line, and is written when the module's
// level is at most the record's level.
#pragma once

#include <cstdarg>

#include "platform/wintypes.h"

// {E67F5F27-CB02-D0B6-62E2-500AB0C5B0D6}
constexpr IID IID_ILogService = {0xE67F5F27, 0xCB02, 0xD0B6, {0x62, 0xE2, 0x50, 0x0A, 0xB0, 0xC5, 0xB0, 0xD6}};

// Record levels; a module's level is the lowest it writes.
constexpr int LOG_LEVEL_DEBUG = 1;
constexpr int LOG_LEVEL_INFO = 2;  // ordinary records (the default module level)
constexpr int LOG_LEVEL_WARNING = 3;
constexpr int LOG_LEVEL_ERROR = 4;
constexpr int LOG_LEVEL_OFF = 5;  // as a module level: write nothing

// One record being built; Finish writes and frees it.
struct ILogRecord {
    // printf-style; appends to the record's text.
    virtual void FormatV(const char* format, va_list args) = 0;
    virtual void Finish() = 0;

protected:
    ~ILogRecord() = default;
};

// The service's logger object; valid while the service is held.
struct ILogger {
    // Non-zero id, or 0 for a null or empty name.
    virtual DWORD RegisterModule(const char* name) = 0;
    virtual void UnregisterModule(DWORD moduleId) = 0;
    // The module's current level (LOG_LEVEL_OFF for an unknown id).
    virtual int GetLevel(DWORD moduleId) = 0;
    // Null for an unknown id.
    virtual ILogRecord* CreateRecord(DWORD moduleId, int level, const char* source, int line) = 0;

protected:
    ~ILogger() = default;
};

struct ILogService : public IUnknown {
    virtual ILogger* GetLogger() = 0;
    // Levels are kept per module name and apply to every module of that name,
    // also to ones registered later.
    virtual HRESULT SetModuleLevel(const char* moduleName, int level) = 0;
    virtual int GetModuleLevel(const char* moduleName) = 0;

protected:
    ~ILogService() = default;
};
