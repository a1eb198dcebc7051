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
    CLogService* service_;
    DWORD moduleId_;
    int level_;
    std::string source_;
    int line_;
    std::string text_;
};

}  // namespace nexel32
