/*
 * Formats messages and emits them to the log service under one module and one fixed record level.
 * The constructor registers the module and the destructor unregisters it; in between, the varargs
 * forms go through the va_list ones, which drop a message before formatting it when the module's
 * level does not admit it.
 */
#include "tracelogger.h"

#include "textformat.h"

namespace nexel32 {

CTraceLogger::CTraceLogger(CLogService* service, const std::string& name, int recordLevel)
    : m_service(service), m_moduleId(0), m_recordLevel(recordLevel) {
    service->AddRef();
    m_moduleId = service->GetLogger()->RegisterModule(name.c_str());
}

CTraceLogger::~CTraceLogger() {
    // The m_service member is destroyed after this body, so the service can still be used here.
    if (m_moduleId != 0) m_service->GetLogger()->UnregisterModule(m_moduleId);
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

ULONG CTraceLogger::AddRef() { return ++m_ref; }

ULONG CTraceLogger::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

bool CTraceLogger::Admits() const {
    // The level is a threshold: a module at level 3 admits a record level of 3 or 4, but not 2.
    return m_moduleId != 0 && m_service->GetLogger()->GetLevel(m_moduleId) <= m_recordLevel;
}

void CTraceLogger::Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void CTraceLogger::WriteV(const char* format, va_list args) {
    if (format == nullptr || !Admits()) return;
    m_service->Emit(m_moduleId, m_recordLevel, std::string(), 0, FormatNarrowV(format, args));
}

void CTraceLogger::Write(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void CTraceLogger::WriteV(const char16_t* format, va_list args) {
    if (format == nullptr || !Admits()) return;
    m_service->Emit(m_moduleId, m_recordLevel, std::string(), 0, FormatWideV(format, args));
}

}  // namespace nexel32
