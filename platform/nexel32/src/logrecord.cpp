/*
 * Collects formatted pieces of text in a record and passes them to the log service as one entry
 * when finished.
 */
#include "logrecord.h"

#include <memory>

#include "logservice.h"
#include "textformat.h"

namespace nexel32 {

CLogRecord::CLogRecord(CLogService* service, DWORD moduleId, int level, std::string source, int line)
    : m_service(service), m_moduleId(moduleId), m_level(level), m_source(std::move(source)), m_line(line) {}

// Appends, so several calls build one line.
void CLogRecord::FormatV(const char* format, va_list args) { m_text += FormatNarrowV(format, args); }

void CLogRecord::Finish() {
    // Handed out by CLogService::CreateRecord; this is where it ends.
    std::unique_ptr<CLogRecord> self(this);
    // No level test here: CreateRecord has made it already.
    m_service->Emit(m_moduleId, m_level, m_source, m_line, m_text);
}

}  // namespace nexel32
