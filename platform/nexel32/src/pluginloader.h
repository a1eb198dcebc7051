// CPluginLoader: finds the framework plug-ins in the host's folders, loads
// them, reads their class tables and creates components by class.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nexel32/kvpluginentry.h"
#include "platform/wintypes.h"

namespace nexel32 {

class CLogService;

class CPluginLoader {
public:
    // log (not owned, may be null) and logModule receive the loader's records.
    CPluginLoader(std::vector<std::string> folders, CLogService* log, DWORD logModule);
    ~CPluginLoader();
    CPluginLoader(const CPluginLoader&) = delete;
    CPluginLoader& operator=(const CPluginLoader&) = delete;

    // The folders are searched on first use. REGDB_E_CLASSNOTREG when no
    // plug-in offers the class.
    HRESULT CreateInstance(REFCLSID clsid, REFIID iid, IUnknown* outer, IUnknown* host, void** out);
    // Unloads every plug-in whose CanUnloadNow agrees; the others stay loaded.
    void UnloadUnused();
    // Paths of the loaded plug-ins, in load order.
    std::vector<std::string> LoadedPlugins();

private:
    struct Plugin {
        std::string path;
        void* handle = nullptr;
        KvPluginEntry entry{};
    };

    void ScanLocked();
    void LoadLocked(const std::string& path);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::mutex m_mu;
    std::vector<std::string> m_folders;
    CLogService* m_log;
    DWORD m_logModule;
    bool m_scanned = false;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    std::map<CLSID, Plugin*> m_classes;
};

}  // namespace nexel32
