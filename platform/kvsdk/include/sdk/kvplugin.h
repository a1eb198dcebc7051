// The plug-in entry: KvDll fills a KvPluginEntry with the module's four entry
// points; the host reads the class table and creates components through
// CreateInstance. The SDK implements the entry points once; a plug-in supplies
// its class table, default module name and creation record with
// KV_PLUGIN_MODULE in one of its sources:
//
//   static const KvClassEntry kClasses[] = {{u"SessionManager2", &CLSID_SessionManager2, nullptr, &Create}};
//   static const FRAMEWORKSDK::KvModuleInfo kModule = {kClasses, 1, "Kvlink", "sessionmanager/sessionmanager",
//                                                      "Create SessionManager Component,Version = %s.\n",
//                                                      "03.08.05.03"};
//   KV_PLUGIN_MODULE(kModule)
#pragma once

#include "nexel32/kvpluginentry.h"
#include "platform/wintypes.h"
#include "sdk/frameunknown.h"

namespace FRAMEWORKSDK {

constexpr DWORD KV_PLUGIN_VERSION = 0x01000001;
constexpr DWORD KV_PLUGIN_REVISION = 1;

// What differs between plug-ins.
struct KvModuleInfo {
    const KvClassEntry* classTable;
    DWORD classCount;
    const char* defaultModuleName;  // used when the module file's name cannot be had
    const char* createLogSource;    // source of the creation record
    const char* createLogFormat;    // creation record, one %s for versionText
    const char* versionText;
};

// Makes info the module's description (done by KvDll; tests may call it).
void SetModuleInfo(const KvModuleInfo* info);

// The entry points.
HRESULT KvDll(KvPluginEntry* entry, const KvModuleInfo* info);
HRESULT GetVersion(DWORD* version, DWORD* revision, DWORD* reserved);
HRESULT GetClassTable(const KvClassEntry** table, DWORD* count);
HRESULT CanUnloadNow();
HRESULT CreateInstance(const CLSID* clsid, const IID* iid, IUnknown* outer, IUnknown* host, void** out);

// The module name CreateInstance binds under: the module file's name without
// folder and extension, the default name when the file is unknown, empty when
// the name needs 260 bytes or more.
void GetModuleName(char (&name)[MAX_PATH]);

}  // namespace FRAMEWORKSDK

#define KV_PLUGIN_MODULE(info)                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT KvDll(KvPluginEntry* entry) { \
        return ::FRAMEWORKSDK::KvDll(entry, &(info));                                       \
    }
