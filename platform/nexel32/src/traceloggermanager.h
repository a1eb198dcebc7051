// CTraceLoggerManager: makes named trace loggers on the host's log.
#pragma once

#include <atomic>

#include "comptr.h"
#include "logservice.h"
#include "nexel32/itracelogger.h"

namespace nexel32 {

// The manager keeps no list of the loggers it makes. Each is counted by itself and holds the log
// service on its own, so it can outlive the manager.
class CTraceLoggerManager final : public ITraceLoggerManager {
public:
    explicit CTraceLoggerManager(CLogService* service);
    CTraceLoggerManager(const CTraceLoggerManager&) = delete;
    CTraceLoggerManager& operator=(const CTraceLoggerManager&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateLogger(const char16_t* name, int recordLevel, int moduleLevel, ITraceLogger** out) override;
    HRESULT CreateLoggerEx(const char16_t* name, int recordLevel, int moduleLevel, int reserved,
                           ITraceLogger** out) override;

private:
    // Private, so that the object is deleted through Release and not directly by a holder.
    ~CTraceLoggerManager() = default;

    std::atomic<ULONG> m_ref{1};
    ComPtr<CLogService> m_service;
};

}  // namespace nexel32
