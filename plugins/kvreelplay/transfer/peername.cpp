#include "peername.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "base/textconv.h"

namespace kvreelplay {

namespace {

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The resolved form of an existing path, or empty.
std::string Resolve(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : std::string();
}

bool Inside(const std::string& root, const std::string& path) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

}  // namespace

bool PeerNameToRelative(const char16_t* name, std::string* relative) {
    if (!name || !relative || name[0] == 0) return false;
    std::u16string local;
    for (const char16_t* p = name; *p; ++p) {
        if (IsControl(*p)) return false;
        local.push_back(*p == u'\\' ? u'/' : *p);
    }
    if (local.size() >= 2 && IsAsciiLetter(local[0]) && local[1] == u':') return false;
    // Every part between "/" must be a plain name; a leading "/" gives an
    // empty first part.
    size_t start = 0;
    for (;;) {
        const size_t end = local.find(u'/', start);
        const std::u16string part = local.substr(start, end == std::u16string::npos ? end : end - start);
        if (part.empty() || part == u"." || part == u"..") return false;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    std::string utf8(local.size() * 3 + 2, '\0');
    const int n = WideToUtf8(local.c_str(), &utf8[0], static_cast<int>(utf8.size()));
    if (n <= 1) return false;
    utf8.resize(static_cast<size_t>(n - 1));
    *relative = utf8;
    return true;
}

bool ConfineToFolder(const std::string& folder, const std::string& relative, std::string* path) {
    if (!path || relative.empty() || relative[0] == '/') return false;
    const std::string root = Resolve(folder);
    if (root.empty()) return false;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Each part that already exists (a folder, a file or a link) must resolve
    // inside the folder; a link whose target is missing cannot be checked and
    // is refused.
    size_t start = 0;
    for (;;) {
        const size_t end = relative.find('/', start);
        const std::string prefix = base + "/" + relative.substr(0, end);
        struct stat st;
        if (::lstat(prefix.c_str(), &st) == 0) {
            if (!Inside(root, Resolve(prefix))) return false;
        } else {
            break;  // nothing of it exists below here
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    *path = base + "/" + relative;
    return true;
}

}  // namespace kvreelplay
