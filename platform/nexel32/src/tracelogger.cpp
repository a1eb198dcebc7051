#include "tracelogger.h"

#include "textformat.h"

namespace nexel32 {

CTraceLogger::CTraceLogger(CLogService* service, const std::string& name, int recordLevel)
    : service_(service), moduleId_(0), recordLevel_(recordLevel) {
    service->AddRef();
    moduleId_ = service->GetLogger()->RegisterModule(name.c_str());
}

CTraceLogger::~CTraceLogger() {
    if (moduleId_ != 0) service_->GetLogger()->UnregisterModule(moduleId_);
}

HRESULT CTraceLogger::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CTraceLogger::AddRef() { return ++ref_; }

ULONG CTraceLogger::Release() {
    ULONG n = --ref_;
    if (n == 0) delete this;
    return n;
}

bool CTraceLogger::Admits() const {
    return moduleId_ != 0 && service_->GetLogger()->GetLevel(moduleId_) <= recordLevel_;
}

void CTraceLogger::Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void CTraceLogger::WriteV(const char* format, va_list args) {
    if (format == nullptr || !Admits()) return;
    service_->Emit(moduleId_, recordLevel_, std::string(), 0, FormatNarrowV(format, args));
}

void CTraceLogger::Write(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void CTraceLogger::WriteV(const char16_t* format, va_list args) {
    if (format == nullptr || !Admits()) return;
    service_->Emit(moduleId_, recordLevel_, std::string(), 0, FormatWideV(format, args));
}

}  // namespace nexel32
