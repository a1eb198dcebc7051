// CTraceLogger: a named printf-style logger writing into the host's log.
#pragma once

#include <atomic>

#include "comptr.h"
#include "logservice.h"
#include "nexel32/itracelogger.h"

namespace nexel32 {

class CTraceLogger final : public ITraceLogger {
public:
    // Registers name with the service; IsValid tells whether that worked.
    CTraceLogger(CLogService* service, const std::string& name, int recordLevel);
    CTraceLogger(const CTraceLogger&) = delete;
    CTraceLogger& operator=(const CTraceLogger&) = delete;
    bool IsValid() const { return m_moduleId != 0; }

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    __attribute__((format(printf, 2, 3))) void Write(const char* format, ...) override;
    void WriteV(const char* format, va_list args) override;
    void Write(const char16_t* format, ...) override;
    void WriteV(const char16_t* format, va_list args) override;

private:
    ~CTraceLogger();
    bool Admits() const;

    std::atomic<ULONG> m_ref{1};
    ComPtr<CLogService> m_service;
    DWORD m_moduleId;
    int m_recordLevel;
};

}  // namespace nexel32
