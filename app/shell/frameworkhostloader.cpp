/*
 * Starts a host library from the first folder on a search path where that works, and keeps it as a
 * single process-wide instance. initFrameworkHost builds the path, loadFrameworkHostFromPath walks
 * its folders, and loadFrameworkHostFromDir loads the library and runs entry, init and start,
 * undoing them on failure. HostState carries the library, its function record and the factory from
 * start to uninit. The trace logger is held apart in an atomic, and uninitFrameworkHost does not
 * release it.
 */
#include "shell/frameworkhostloader.h"

#include <unistd.h>

#include <QString>
#include <atomic>
#include <cstdarg>
#include <string>

#include "base/pathhelpers.h"
#include "nexel32/kvdllrecord.h"
#include "shell/wdynamiclibrary.h"

namespace {

struct HostState {
    GRAINLIB::WDynamicLibrary library;
    KvDllRecord record{};
    // Non-zero only together with a non-null factory, which the reuse path in
    // loadFrameworkHostFromPath relies on.
    int started = 0;
    IComponentFactory* factory = nullptr;  // as handed out by start; not owned
};

HostState& Host() {
    static HostState state;
    return state;
}

std::atomic<ITraceLogger*> g_traceLogger{nullptr};

bool FolderExists(const char16_t* folder) {
    if (folder == nullptr || folder[0] == 0) return false;
    const QByteArray path = QString::fromUtf16(folder).toUtf8();
    return access(path.constData(), F_OK) == 0;
}

}  // namespace

HRESULT initFrameworkHost(int flags, const char16_t* extraPath, const char16_t* dataFolder,
                          IComponentFactory** factory) {
    // A null, empty or absent data folder becomes null here and reaches init as an empty string.
    if (!FolderExists(dataFolder)) dataFolder = nullptr;
    std::u16string searchPath = GetModuleDirectory(nullptr);
    // With no extraPath the path ends in ";", so its last entry is empty and a failure in the
    // module's folder comes back as E_FAIL.
    searchPath += u";";
    if (extraPath != nullptr) searchPath += extraPath;
    return loadFrameworkHostFromPath(flags, searchPath.c_str(), dataFolder, factory);
}

HRESULT loadFrameworkHostFromPath(int flags, const char16_t* searchPath, const char16_t* dataFolder,
                                  IComponentFactory** factory) {
    if (searchPath == nullptr) return E_INVALIDARG;
    HostState& host = Host();
    if (host.started) {
        // A second caller gets the running factory, never a stale or null one.
        if (factory != nullptr) {
            *factory = host.factory;
            // Each later caller gets a reference of its own to release.
            host.factory->AddRef();
        }
        return S_OK;
    }
    const std::u16string path(searchPath);
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(u';', start);
        // For "/a;/b" the first pass finds end = 2 and takes "/a"; start becomes 3, no further
        // separator is found, and the npos count takes the rest, "/b".
        const std::u16string folder = path.substr(start, end == std::u16string::npos ? end : end - start);
        if (end == std::u16string::npos) {
            if (folder.empty()) return E_FAIL;
            // The last folder's result is returned as it is; error codes from earlier folders are
            // dropped.
            return loadFrameworkHostFromDir(flags, searchPath, folder.c_str(), dataFolder, factory);
        }
        if (!folder.empty()) {
            const HRESULT hr = loadFrameworkHostFromDir(flags, searchPath, folder.c_str(), dataFolder, factory);
            if (SUCCEEDED(hr)) return hr;
        }
        start = end + 1;
    }
}

HRESULT loadFrameworkHostFromDir(int flags, const char16_t* searchPath, const char16_t* folder,
                                 const char16_t* dataFolder, IComponentFactory** factory) {
    // A relative folder is refused before the library is touched, and the path loop then moves on
    // to its next entry.
    if (folder == nullptr || searchPath == nullptr || folder[0] != u'/') return E_INVALIDARG;
    if (factory == nullptr) return E_POINTER;
    HostState& host = Host();
    // Reuses the running-host branch there, which returns before the folder loop and so does not
    // come back here.
    if (host.started) return loadFrameworkHostFromPath(flags, searchPath, dataFolder, factory);
    std::u16string file(folder);
    if (file.back() != u'/') file += u'/';
    file += QString::fromLatin1(NEXEL32_FILE_NAME).toStdU16String();
    if (!host.library.Load(file.c_str())) return E_FAIL;
    auto entry = reinterpret_cast<NEXEL32_ENTRY_PROC>(host.library.GetProcAddress(NEXEL32_ENTRY_NAME));
    if (entry == nullptr) {
        host.library.Free();
        return E_NOINTERFACE;
    }
    // Zeroed so that a function entry leaves unset shows as null in the check below.
    host.record = KvDllRecord{};
    host.record.cbSize = sizeof(KvDllRecord);
    HRESULT hr = entry(&host.record);
    if (SUCCEEDED(hr)) {
        if (host.record.init == nullptr || host.record.start == nullptr || host.record.uninit == nullptr) {
            hr = E_NOINTERFACE;
        } else {
            const std::u16string search(searchPath);
            const std::u16string data(dataFolder ? dataFolder : u"");
            hr = host.record.init(flags, search.c_str(), data.c_str());
            if (SUCCEEDED(hr)) {
                IComponentFactory* made = nullptr;
                hr = host.record.start(&NEXEL32_START_ID, &made);
                // Success without a factory is turned into a failure, so the cleanup runs and
                // started stays 0.
                if (SUCCEEDED(hr) && made == nullptr) hr = E_POINTER;
                if (SUCCEEDED(hr)) {
                    host.started = 1;
                    host.factory = made;
                    *factory = made;
                    return hr;
                }
            }
            // Reached when init or start fails, so uninit also follows an init that did not
            // succeed.
            host.record.uninit();
        }
    }
    host.library.Free();
    // The record's function pointers lead into the library just freed, so they are cleared with
    // it.
    host.record = KvDllRecord{};
    return hr;
}

int uninitFrameworkHost() {
    HostState& host = Host();
    if (!host.library.IsLoaded()) return 0;
    // Has to come before Free, because the function lives in the library.
    if (host.record.uninit) host.record.uninit();
    host.library.Free();
    host.record = KvDllRecord{};
    host.started = 0;
    host.factory = nullptr;
    return 0;
}

bool isFrameworkHostStarted() { return Host().started != 0; }

namespace {

template <class Create>
HRESULT BindWith(IComponentFactory* factory, const char16_t* name, Create create) {
    // A logger already bound stays: the call reports success, and the new name and numbers are
    // ignored. Binding another one needs releaseTraceLogger first.
    if (g_traceLogger.load() != nullptr) return 0;
    if (factory == nullptr || name == nullptr) return E_FAIL;
    ITraceLoggerManager* manager = nullptr;
    HRESULT hr = factory->QueryInterface(IID_ITraceLoggerManager, reinterpret_cast<void**>(&manager));
    if (FAILED(hr)) return hr;
    if (manager == nullptr) return E_FAIL;
    ITraceLogger* logger = nullptr;
    hr = create(manager, &logger);
    // The manager is needed for the create call alone, so it is released before the result is
    // tested, on success and failure alike.
    manager->Release();
    if (FAILED(hr)) return hr;
    g_traceLogger.store(logger);
    return 0;
}

}  // namespace

HRESULT bindTraceLogger(IComponentFactory* factory, const char16_t* name, int a, int b) {
    return BindWith(factory, name,
                    [&](ITraceLoggerManager* m, ITraceLogger** out) { return m->CreateLogger(name, a, b, out); });
}

HRESULT bindTraceLoggerEx(IComponentFactory* factory, const char16_t* name, int a, int b, int c) {
    return BindWith(factory, name,
                    [&](ITraceLoggerManager* m, ITraceLogger** out) { return m->CreateLoggerEx(name, a, b, c, out); });
}

int releaseTraceLogger() {
    // The exchange hands the pointer to one caller only, so two calls at once cannot release it
    // twice.
    ITraceLogger* logger = g_traceLogger.exchange(nullptr);
    if (logger) logger->Release();
    return 0;
}

ITraceLogger* traceLogger() { return g_traceLogger.load(); }

void traceLog(const char* format, ...) {
    ITraceLogger* logger = g_traceLogger.load();
    // Messages sent while no logger is bound are dropped.
    if (logger == nullptr) return;
    va_list args;
    va_start(args, format);
    logger->WriteV(format, args);
    va_end(args);
}
