/*
 * Opens a codec plug-in, asks it for its codecs and keeps each one's table and info at the same
 * index in two vectors. Load drops the former plug-in first, and a failure at a later step leaves
 * nothing loaded, with the reason in m_error. The destructor unloads too.
 */
#include "medley/codecmodule.h"

#include <dlfcn.h>

namespace medley {

CodecModule::~CodecModule() { Unload(); }

bool CodecModule::Load(const std::string& path) {
    Unload();
    if (path.empty() || path[0] != '/') {
        m_error = "not an absolute path: " + path;
        return false;
    }
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char* e = dlerror();
        m_error = e ? e : "cannot load " + path;
        return false;
    }
    m_getCount = reinterpret_cast<PFN_KvVCodecGetCountEx>(dlsym(m_library, kVCodecGetCountExport));
    m_getInfo = reinterpret_cast<PFN_KvVCodecGetInfoEx>(dlsym(m_library, kVCodecGetInfoExport));
    if (!m_getCount || !m_getInfo) {
        // Unload leaves m_error alone, so the reason set here outlives it.
        m_error = "missing codec exports in " + path;
        Unload();
        return false;
    }
    int32_t n = 0;
    // A count of 0 passes: the module stays loaded with no codecs.
    if (m_getCount(&n) != 0 || n < 0 || n > 64) {
        m_error = "codec count failed";
        Unload();
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        VCodecTable t{};
        if (m_getInfo(static_cast<uint32_t>(i), &t) != 0 || !t._DllGetInfo) {
            m_error = "codec table " + std::to_string(i) + " failed";
            Unload();
            return false;
        }
        VCodecInfo info{};
        t._DllGetInfo(&info);
        m_tables.push_back(t);
        m_infos.push_back(info);
    }
    m_error.clear();
    return true;
}

void CodecModule::Unload() {
    // The tables hold function pointers into the library, so they go before dlclose.
    m_tables.clear();
    m_infos.clear();
    m_getCount = nullptr;
    m_getInfo = nullptr;
    if (m_library) dlclose(m_library);
    m_library = nullptr;
}

int CodecModule::Find(int32_t codecId) const {
    for (size_t i = 0; i < m_infos.size(); ++i)
        if (m_infos[i].codecId == codecId) return static_cast<int>(i);
    return -1;
}

}  // namespace medley
