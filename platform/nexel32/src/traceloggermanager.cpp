/*
 * Creates trace loggers that share one log service. CreateLogger turns the name into UTF-8, offers
 * the module level under that name, builds the logger and checks that its module was registered
 * before handing it out.
 */
#include "traceloggermanager.h"

#include <new>

#include "textformat.h"
#include "tracelogger.h"

namespace nexel32 {

CTraceLoggerManager::CTraceLoggerManager(CLogService* service) : m_service(service) { service->AddRef(); }

HRESULT CTraceLoggerManager::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITraceLoggerManager) {
        *out = static_cast<ITraceLoggerManager*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CTraceLoggerManager::AddRef() { return ++m_ref; }

ULONG CTraceLoggerManager::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

HRESULT CTraceLoggerManager::CreateLogger(const char16_t* name, int recordLevel, int moduleLevel, ITraceLogger** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::string module = Utf16ToUtf8(name);
    // A null name converts to empty text, so it is refused here too.
    if (module.empty()) return E_INVALIDARG;
    m_service->SetLevelIfUnset(module, moduleLevel);
    CTraceLogger* logger = new (std::nothrow) CTraceLogger(m_service.Get(), module, recordLevel);
    if (logger == nullptr) return E_OUTOFMEMORY;
    if (!logger->IsValid()) {
        // Drops the sole reference, which deletes the logger.
        logger->Release();
        return E_FAIL;
    }
    *out = logger;
    // The caller receives the reference the logger was created with and has to release it.
    return S_OK;
}

HRESULT CTraceLoggerManager::CreateLoggerEx(const char16_t* name, int recordLevel, int moduleLevel, int /*reserved*/,
                                            ITraceLogger** out) {
    return CreateLogger(name, recordLevel, moduleLevel, out);
}

}  // namespace nexel32
