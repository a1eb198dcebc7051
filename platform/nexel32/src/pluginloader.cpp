/*
 * Finds plug-in modules in a list of folders, binds their entry functions and makes components
 * from the classes they offer. The first CreateInstance call scans the folders; each module that
 * loads and fills in its entry is kept, and its classes go into a map that later calls look up.
 * The module list, the class map and the scanned flag share one mutex, which the methods ending in
 * Locked expect to be held. The map points into the module list, so a module's classes must leave
 * the map before the module goes.
 */
#include "pluginloader.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>

#include "logservice.h"
#include "textformat.h"

namespace nexel32 {

namespace {

// Plug-ins are modules named "<Name>.so"; ordinary libraries carry "lib" and
// the host module is not a plug-in.
bool LooksLikePlugin(const std::string& name) {
    const std::string ext = ".so";
    // The size test comes first so that the subtraction cannot wrap, and it turns away a file
    // named just ".so".
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
    if (name.compare(0, 3, "lib") == 0) return false;
    return name != "Nexel32.so";
}

}  // namespace

CPluginLoader::CPluginLoader(std::vector<std::string> folders, CLogService* log, DWORD logModule)
    : m_folders(std::move(folders)), m_log(log), m_logModule(logModule) {}

// Components still alive in a plug-in that declines to unload keep their code mapped, since
// nothing here closes its handle.
CPluginLoader::~CPluginLoader() { UnloadUnused(); }

void CPluginLoader::Log(const char* format, ...) {
    // The level is a threshold: records go out while it is at info or below.
    if (m_log == nullptr || m_log->GetLogger()->GetLevel(m_logModule) > LOG_LEVEL_INFO) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatNarrowV(format, args);
    va_end(args);
    m_log->Emit(m_logModule, LOG_LEVEL_INFO, "nexel32/pluginloader", 0, text);
}

void CPluginLoader::ScanLocked() {
    // Set before the search, so the folders are read once even when none of them opens or holds a
    // plug-in.
    m_scanned = true;
    for (std::string folder : m_folders) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder.empty()) continue;
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) continue;
        std::vector<std::string> names;
        while (dirent* e = readdir(dir)) {
            if (LooksLikePlugin(e->d_name)) names.emplace_back(e->d_name);
        }
        closedir(dir);
        // readdir gives no fixed order; sorting makes the choice between two plug-ins that offer
        // the same class come out the same on each run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string path = folder + "/" + name;
            struct stat st {};
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            LoadLocked(path);
        }
    }
}

void CPluginLoader::LoadLocked(const std::string& path) {
    for (const auto& p : m_plugins) {
        if (p->path == path) return;
    }
    // RTLD_NOW makes a module with missing symbols fail here rather than at a later call, and
    // RTLD_LOCAL keeps its symbols from satisfying other modules' references.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* err = dlerror();
        Log("Failed to load %s: %s.\n", path.c_str(), err != nullptr ? err : "");
        return;
    }
    auto kvDll = reinterpret_cast<KV_DLL_PROC>(dlsym(handle, "KvDll"));
    if (kvDll == nullptr) {
        dlclose(handle);
        return;
    }
    auto plugin = std::make_unique<Plugin>();
    plugin->path = path;
    plugin->handle = handle;
    plugin->entry.cbSize = sizeof(KvPluginEntry);
    HRESULT hr = kvDll(&plugin->entry);
    // A success code alone is not enough: these three functions are called later without a null
    // check, whereas GetVersion may be absent.
    if (FAILED(hr) || plugin->entry.GetClassTable == nullptr || plugin->entry.CreateInstance == nullptr ||
        plugin->entry.CanUnloadNow == nullptr) {
        Log("Plug-in %s refused its entry, hr = %08x.\n", path.c_str(), static_cast<unsigned>(hr));
        dlclose(handle);
        return;
    }
    DWORD version = 0, revision = 0;
    if (plugin->entry.GetVersion != nullptr) plugin->entry.GetVersion(&version, &revision, nullptr);
    const KvClassEntry* table = nullptr;
    DWORD count = 0;
    plugin->entry.GetClassTable(&table, &count);
    int added = 0;
    for (DWORD i = 0; table != nullptr && i < count; ++i) {
        if (table[i].clsid == nullptr) continue;
        // The first plug-in that offers a class keeps it.
        if (m_classes.emplace(*table[i].clsid, plugin.get()).second) ++added;
    }
    Log("Loaded plug-in %s,version = %08x,revision = %u,classes = %d.\n", path.c_str(), version, revision, added);
    // The class map already holds the raw pointer; moving the unique_ptr leaves the Plugin at the
    // same address.
    m_plugins.push_back(std::move(plugin));
}

HRESULT CPluginLoader::CreateInstance(REFCLSID clsid, REFIID iid, IUnknown* outer, IUnknown* host, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    KV_CREATEINSTANCE_PROC create = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mu);
        if (!m_scanned) ScanLocked();
        auto it = m_classes.find(clsid);
        if (it == m_classes.end()) return REGDB_E_CLASSNOTREG;
        create = it->second->entry.CreateInstance;
    }
    // Outside the lock: a component may create further components while it is
    // being made. Plug-ins are unloaded only at shutdown.
    return create(&clsid, &iid, outer, host, out);
}

void CPluginLoader::UnloadUnused() {
    std::lock_guard<std::mutex> lock(m_mu);
    for (auto it = m_plugins.begin(); it != m_plugins.end();) {
        Plugin* p = it->get();
        if (p->entry.CanUnloadNow() != S_OK) {
            ++it;
            continue;
        }
        for (auto c = m_classes.begin(); c != m_classes.end();) {
            c = c->second == p ? m_classes.erase(c) : std::next(c);
        }
        dlclose(p->handle);
        it = m_plugins.erase(it);
    }
}

std::vector<std::string> CPluginLoader::LoadedPlugins() {
    std::lock_guard<std::mutex> lock(m_mu);
    std::vector<std::string> paths;
    for (const auto& p : m_plugins) paths.push_back(p->path);
    return paths;
}

}  // namespace nexel32
