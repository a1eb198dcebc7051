/*
 * Finds the running program's folder by resolving a /proc link and cutting off the last path
 * component.
 */
#include "vlbasics/cfilehelper.h"

#include <limits.h>
#include <unistd.h>

namespace Velmora {

std::string CFileHelper::getExePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // readlink truncates without an error, so a completely filled buffer counts as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return std::string();
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    path.resize(slash == 0 ? 1 : slash);  // the root keeps its "/"
    return path;
}

std::string CFileHelper::pathSymbol() { return "/"; }

}  // namespace Velmora
