/*
 * Keeps two independent trace outputs for the module: a binding to the host's logging service,
 * used by the TraceWrite functions, and a named trace logger, used by TraceLog. Each lives in a
 * function-local static with its own shared mutex. Writers take the lock shared for the whole
 * write, while binding, creating and releasing take it exclusively, so a logger cannot go away in
 * the middle of a record. With nothing bound, writes return quietly.
 */
#include "sdk/tracelog.h"

#include <mutex>
#include <shared_mutex>

#include "nexel32/ilogservice.h"

namespace FRAMEWORKSDK {

namespace {

// The module's binding to the host's logging service. Writers hold the lock
// shared, so a binding is never dropped under a record being written.
struct ServiceBinding {
    std::shared_mutex mu;
    ILogService* service = nullptr;
    ILogger* logger = nullptr;
    DWORD moduleId = 0;
};

ServiceBinding& Binding() {
    static ServiceBinding binding;
    return binding;
}

struct NamedLogger {
    std::shared_mutex mu;
    ITraceLogger* logger = nullptr;
};

NamedLogger& Named() {
    static NamedLogger named;
    return named;
}

// Writes through the registered logger, if any; the lock keeps it from being
// released while in use.
template <typename Ch>
void WriteToNamed(const Ch* format, va_list args) {
    NamedLogger& n = Named();
    std::shared_lock<std::shared_mutex> lock(n.mu);
    if (n.logger != nullptr) n.logger->WriteV(format, args);
}

}  // namespace

HRESULT BindTraceLogger(IUnknown* host, const char* moduleName, DWORD /*flags*/) {
    ServiceBinding& b = Binding();
    std::unique_lock<std::shared_mutex> lock(b.mu);
    // Tested under the exclusive lock, so of two threads binding at once only one succeeds. The
    // lock stays held through the host calls below, which therefore must not trace through this
    // module.
    if (host == nullptr || moduleName == nullptr || b.logger != nullptr) return E_FAIL;
    ILogService* service = nullptr;
    HRESULT hr = host->QueryInterface(IID_ILogService, reinterpret_cast<void**>(&service));
    if (FAILED(hr)) return hr;
    if (service == nullptr) return E_NOINTERFACE;
    ILogger* logger = service->GetLogger();
    DWORD id = logger != nullptr ? logger->RegisterModule(moduleName) : 0;
    // Id 0 means the name was refused or there was no logger; the service reference from the query
    // has to be given back here because nothing is stored.
    if (id == 0) {
        service->Release();
        return E_INVALIDARG;
    }
    // The binding takes over the reference from the query and keeps it until UnbindTraceLogger.
    b.service = service;
    b.logger = logger;
    b.moduleId = id;
    return S_OK;
}

int UnbindTraceLogger() {
    ServiceBinding& b = Binding();
    std::unique_lock<std::shared_mutex> lock(b.mu);
    if (b.service != nullptr) {
        // Unregister before Release: the logger was obtained from the service, and the service
        // reference is what the binding holds.
        if (b.logger != nullptr) b.logger->UnregisterModule(b.moduleId);
        b.service->Release();
    }
    b.service = nullptr;
    b.logger = nullptr;
    b.moduleId = 0;
    return 0;
}

bool IsTraceLoggerBound() {
    ServiceBinding& b = Binding();
    std::shared_lock<std::shared_mutex> lock(b.mu);
    return b.logger != nullptr;
}

bool TraceEnabled(int level) {
    ServiceBinding& b = Binding();
    std::shared_lock<std::shared_mutex> lock(b.mu);
    // Higher levels are more important: with the module's level at 2, records of level 2 and 3
    // pass and level 1 is dropped.
    return b.logger != nullptr && b.logger->GetLevel(b.moduleId) <= level;
}

void TraceWriteV(int level, const char* source, int line, const char* format, va_list args) {
    if (format == nullptr) return;
    ServiceBinding& b = Binding();
    std::shared_lock<std::shared_mutex> lock(b.mu);
    // Repeats the test of TraceEnabled instead of calling it, since locking the same shared_mutex
    // twice on one thread is undefined.
    if (b.logger == nullptr || b.logger->GetLevel(b.moduleId) > level) return;
    ILogRecord* record = b.logger->CreateRecord(b.moduleId, level, source != nullptr ? source : "", line);
    if (record == nullptr) return;
    record->FormatV(format, args);
    record->Finish();
}

void TraceWrite(int level, const char* source, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    TraceWriteV(level, source, line, format, args);
    va_end(args);
}

HRESULT CreateTraceLogger(IUnknown* factory, const char16_t* moduleName, int recordLevel, int moduleLevel) {
    NamedLogger& n = Named();
    std::unique_lock<std::shared_mutex> lock(n.mu);
    if (n.logger != nullptr) return 0;
    if (factory == nullptr || moduleName == nullptr) return E_FAIL;
    ITraceLoggerManager* manager = nullptr;
    HRESULT hr = factory->QueryInterface(IID_ITraceLoggerManager, reinterpret_cast<void**>(&manager));
    if (FAILED(hr)) return hr;
    if (manager == nullptr) return E_NOINTERFACE;
    ITraceLogger* logger = nullptr;
    hr = manager->CreateLogger(moduleName, recordLevel, moduleLevel, &logger);
    // The manager is needed only for the creation call, so its reference is returned before the
    // result is examined, on success and failure alike.
    manager->Release();
    if (FAILED(hr)) return hr;
    n.logger = logger;
    // A manager that reports success but gives no logger counts as a failure; the stored pointer
    // stays null, so a later call can try again.
    return logger != nullptr ? S_OK : E_FAIL;
}

int ReleaseTraceLogger() {
    NamedLogger& n = Named();
    std::unique_lock<std::shared_mutex> lock(n.mu);
    if (n.logger != nullptr) n.logger->Release();
    n.logger = nullptr;
    return 0;
}

ITraceLogger* GetTraceLogger() {
    NamedLogger& n = Named();
    std::shared_lock<std::shared_mutex> lock(n.mu);
    // The lock covers only the reading of the pointer and no reference is added, so callers must
    // not use it across ReleaseTraceLogger.
    return n.logger;
}

void TraceLog(const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    WriteToNamed(format, args);
    va_end(args);
}

void TraceLog(const char16_t* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    WriteToNamed(format, args);
    va_end(args);
}

}  // namespace FRAMEWORKSDK
