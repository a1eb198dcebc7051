// GRAINLIB::WDynamicLibrary: one loaded shared module. Only absolute paths are
// loaded, so nothing is ever picked up from the working directory or the
// loader's search path.
//
// Thread: the owner's thread.
#pragma once

namespace GRAINLIB {

class WDynamicLibrary {
public:
    WDynamicLibrary() = default;
    virtual ~WDynamicLibrary();
    WDynamicLibrary(const WDynamicLibrary&) = delete;
    WDynamicLibrary& operator=(const WDynamicLibrary&) = delete;

    // False for a null or relative path or when the module cannot be loaded.
    // A module held already is freed first.
    bool Load(const char16_t* path);
    void* GetProcAddress(const char* name) const;
    void Free();
    bool IsLoaded() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};

}  // namespace GRAINLIB
