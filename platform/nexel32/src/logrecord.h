// CLogRecord: one record of the log service, built by printf-style pieces and
// written by Finish, which also frees it.
#pragma once

#include <string>

#include "nexel32/ilogservice.h"

namespace nexel32 {

class CLogService;

class CLogRecord final : public ILogRecord {
public:
    CLogRecord(CLogService* service, DWORD moduleId, int level, std::string source, int line);

    void FormatV(const char* format, va_list args) override;
    void Finish() override;

private:
    CLogService* m_service;
    DWORD m_moduleId;
    int m_level;
    std::string m_source;
    int m_line;
    std::string m_text;
};

}  // namespace nexel32
