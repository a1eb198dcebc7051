#include "logrecord.h"

#include <memory>

#include "logservice.h"
#include "textformat.h"

namespace nexel32 {

CLogRecord::CLogRecord(CLogService* service, DWORD moduleId, int level, std::string source, int line)
    : service_(service), moduleId_(moduleId), level_(level), source_(std::move(source)), line_(line) {}

void CLogRecord::FormatV(const char* format, va_list args) { text_ += FormatNarrowV(format, args); }

void CLogRecord::Finish() {
    // Handed out by CLogService::CreateRecord; this is where it ends.
    std::unique_ptr<CLogRecord> self(this);
    service_->Emit(moduleId_, level_, source_, line_, text_);
}

}  // namespace nexel32
