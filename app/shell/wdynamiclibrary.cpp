/*
 * Wraps dlopen, dlsym and dlclose around one handle, which is null while no module is held.
 */
#include "shell/wdynamiclibrary.h"

#include <dlfcn.h>

#include <QString>

namespace GRAINLIB {

WDynamicLibrary::~WDynamicLibrary() { Free(); }

bool WDynamicLibrary::Load(const char16_t* path) {
    if (path == nullptr || path[0] != u'/') return false;
    // A rejected path has returned above and keeps the held module; from here on a failed dlopen
    // leaves none.
    Free();
    const QByteArray file = QString::fromUtf16(path).toUtf8();
    m_handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* WDynamicLibrary::GetProcAddress(const char* name) const {
    if (m_handle == nullptr || name == nullptr) return nullptr;
    return dlsym(m_handle, name);
}

void WDynamicLibrary::Free() {
    if (m_handle == nullptr) return;
    dlclose(m_handle);
    m_handle = nullptr;
}

}  // namespace GRAINLIB
