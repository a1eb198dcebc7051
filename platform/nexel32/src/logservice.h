// CLogService: the host's log. Modules register by name; levels are kept per
// name; every written record goes to the log file and the sink.
#pragma once

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "nexel32/host.h"
#include "nexel32/ilogservice.h"

namespace nexel32 {

class CLogService final : public ILogService, private ILogger {
public:
    // One reference for the caller. An empty logFile writes no file; a file
    // that cannot be opened is left out as well.
    CLogService(const std::string& logFile, LogSink sink, int defaultLevel);
    CLogService(const CLogService&) = delete;
    CLogService& operator=(const CLogService&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    ILogger* GetLogger() override { return this; }
    HRESULT SetModuleLevel(const char* moduleName, int level) override;
    int GetModuleLevel(const char* moduleName) override;

    DWORD RegisterModule(const char* name) override;
    void UnregisterModule(DWORD moduleId) override;
    int GetLevel(DWORD moduleId) override;
    ILogRecord* CreateRecord(DWORD moduleId, int level, const char* source, int line) override;

    // Gives the name a level unless it has one.
    void SetLevelIfUnset(const std::string& moduleName, int level);
    // Writes one record of a registered module (no level test).
    void Emit(DWORD moduleId, int level, const std::string& source, int line, const std::string& text);

private:
    ~CLogService();
    int LevelOfLocked(const std::string& name) const;

    std::atomic<ULONG> m_ref{1};
    mutable std::mutex m_mu;
    std::map<DWORD, std::string> m_modules;
    std::map<std::string, int> m_levels;
    int m_defaultLevel;
    DWORD m_nextId = 1;
    FILE* m_file = nullptr;
    LogSink m_sink;
};

}  // namespace nexel32
