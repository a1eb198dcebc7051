/*
 * Implements a plug-in's entry points on top of one stored module description. KvDll must run
 * first: it stores the description and fills in the host's function table, and the other entry
 * points read the description from there. CreateInstance binds tracing if needed, looks the class
 * up in the table, and passes a new object's first reference to the caller. CanUnloadNow drops the
 * trace binding once no objects are alive.
 */
#include "sdk/kvplugin.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>

#include "sdk/tracelog.h"

namespace FRAMEWORKSDK {

namespace {

std::atomic<const KvModuleInfo*> g_moduleInfo{nullptr};

// Path of the module this code is linked into (the plug-in, or the program).
std::string ModuleFilePath() {
    Dl_info dl{};
    // Looks up the address of a function linked into this module, so the answer names the
    // plug-in's file rather than the host program's.
    if (dladdr(reinterpret_cast<void*>(&ModuleFilePath), &dl) == 0 || dl.dli_fname == nullptr) return {};
    return dl.dli_fname;
}

}  // namespace

void SetModuleInfo(const KvModuleInfo* info) { g_moduleInfo.store(info); }

void GetModuleName(char (&name)[MAX_PATH]) {
    name[0] = '\0';
    const KvModuleInfo* info = g_moduleInfo.load();
    if (info != nullptr && info->defaultModuleName != nullptr && std::strlen(info->defaultModuleName) < MAX_PATH) {
        std::strcpy(name, info->defaultModuleName);
    }
    std::string path = ModuleFilePath();
    if (path.empty()) return;
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // Cuts at the last dot only: "/opt/libfoo.so" gives "libfoo", but "libfoo.so.1" gives
    // "libfoo.so".
    if (dot != std::string::npos) base.erase(dot);
    if (base.size() + 1 > MAX_PATH) {
        name[0] = '\0';
        return;
    }
    std::memcpy(name, base.c_str(), base.size() + 1);
}

HRESULT KvDll(KvPluginEntry* entry, const KvModuleInfo* info) {
    SetModuleInfo(info);
    if (entry == nullptr) return E_POINTER;
    // The caller must set cbSize beforehand; only an exact match shows that both sides agree on
    // the layout being filled in.
    if (entry->cbSize != sizeof(KvPluginEntry)) return E_FAIL;
    entry->GetVersion = &GetVersion;
    entry->GetClassTable = &GetClassTable;
    entry->CanUnloadNow = &CanUnloadNow;
    entry->CreateInstance = &CreateInstance;
    return S_OK;
}

HRESULT GetVersion(DWORD* version, DWORD* revision, DWORD* reserved) {
    if (version != nullptr) *version = KV_PLUGIN_VERSION;
    if (revision != nullptr) *revision = KV_PLUGIN_REVISION;
    if (reserved != nullptr) *reserved = 0;
    return S_OK;
}

HRESULT GetClassTable(const KvClassEntry** table, DWORD* count) {
    const KvModuleInfo* info = g_moduleInfo.load();
    // Without a description the call still succeeds, with a null table and a count of 0.
    if (table != nullptr) *table = info != nullptr ? info->classTable : nullptr;
    if (count != nullptr) *count = info != nullptr ? info->classCount : 0;
    return S_OK;
}

HRESULT CanUnloadNow() {
    if (LiveObjectCount() != 0) return S_FALSE;
    UnbindTraceLogger();
    return S_OK;
}

HRESULT CreateInstance(const CLSID* clsid, const IID* iid, IUnknown* outer, IUnknown* host, void** out) {
    const KvModuleInfo* info = g_moduleInfo.load();

    char moduleName[MAX_PATH];
    GetModuleName(moduleName);
    // The result is ignored, so creation goes on untraced if binding fails. When two threads both
    // get here, BindTraceLogger refuses the second under its own lock.
    if (host != nullptr && !IsTraceLoggerBound()) BindTraceLogger(host, moduleName, 1);
    if (info != nullptr && info->createLogFormat != nullptr && TraceEnabled(2)) {
        TraceWrite(2, info->createLogSource != nullptr ? info->createLogSource : "", __LINE__, info->createLogFormat,
                   info->versionText != nullptr ? info->versionText : "");
    }

    if (out == nullptr) return E_POINTER;
    // Null identifiers cannot match a class or name an interface.
    if (clsid == nullptr || iid == nullptr) return E_POINTER;
    if (info == nullptr) return E_FAIL;

    for (DWORD i = 0; i < info->classCount; ++i) {
        const KvClassEntry& row = info->classTable[i];
        if (row.clsid == nullptr || row.create == nullptr) continue;
        if (std::memcmp(row.clsid, clsid, sizeof(CLSID)) != 0) continue;

        // Starts as a failure, so a create function must set a success code, or its object is
        // deleted below.
        HRESULT hr = E_FAIL;
        INonDelegatingUnknown* object = row.create(outer, host, &hr);
        if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        // A CFrameUnknown starts at count 0. Without an outer object, this makes it 1, a
        // successful query 2, and the release leaves 1 for the caller; after a failed query the
        // release reaches 0 and deletes the object.
        object->NonDelegatingAddRef();
        hr = object->NonDelegatingQueryInterface(*iid, out);
        object->NonDelegatingRelease();
        return hr;
    }
    return E_FAIL;
}

}  // namespace FRAMEWORKSDK
