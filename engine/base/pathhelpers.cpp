/*
 * Path, module and directory helpers that take and return UTF-16 but work on UTF-8 strings and
 * POSIX calls inside. Public functions convert at the border with toUtf8 and writeUtf16. Tree
 * deletion and age-based cleanup share forEachEntry and deleteEntry, so they agree on what is
 * removed and what stays. The USB search reads the mount table and asks sysfs about the device
 * behind each mount.
 */
#include "base/pathhelpers.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "base/textconv.h"

namespace {

std::string toUtf8(const char16_t* path) {
    // One UTF-16 unit needs at most 3 UTF-8 bytes. The other two hold the NUL and the spare NUL
    // that WideToUtf8 insists on.
    std::string out(3 * static_cast<size_t>(WideLength(path)) + 2, '\0');
    int n = WideToUtf8(path, &out[0], static_cast<int>(out.size()));
    // The returned count includes the NUL, which a std::string must not carry as text.
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
}

// Absolute file path of a module: the program for null, else a handle from
// dlopen.
std::string modulePath(HMODULE module) {
    struct link_map* map = nullptr;
    // The program's own handle (dlopen of null) has an empty name.
    if (module && (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)) return {};
    if (!module || !*map->l_name) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0) return {};
        return std::string(buf, static_cast<size_t>(n));
    }
    char resolved[PATH_MAX];
    // When the path cannot be resolved, the loader's own name for the module is used as it is.
    if (!realpath(map->l_name, resolved)) return map->l_name;
    return resolved;
}

bool isHiddenName(const char* name) { return name[0] == '.'; }

std::string join(const std::string& dir, const char* name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool deleteTree(const std::string& dir);

// Deletes one directory entry the way a tree deletion does: files and links
// are unlinked (never followed), plain directories go with their contents,
// hidden directories and special files stay.
void deleteEntry(const std::string& path, const char* name, const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        unlink(path.c_str());
    } else if (S_ISDIR(st.st_mode) && !isHiddenName(name)) {
        deleteTree(path);
    }
}

// Calls fn for each entry except "." and "..". lstat describes a link itself rather than its
// target, which is what lets deleteEntry unlink links without touching what they point to. A
// directory that cannot be opened is treated as having no entries.
template <class Fn>
void forEachEntry(const std::string& dir, Fn fn) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string path = join(dir, e->d_name);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        fn(path, e->d_name, st);
    }
    closedir(d);
}

// Recurses through deleteEntry. Only the final rmdir decides the result: a hidden directory or
// special file left inside keeps the directory non-empty, so rmdir fails and the answer is false.
bool deleteTree(const std::string& dir) {
    forEachEntry(dir,
                 [](const std::string& path, const char* name, const struct stat& st) { deleteEntry(path, name, st); });
    return rmdir(dir.c_str()) == 0;
}

bool createTree(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return true;
    // EEXIST covers another process creating the directory between the stat and the mkdir.
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    // Builds the missing parents, then tries again. For "/a/b/c" with only "/a" present, the first
    // mkdir fails, the recursion makes "/a/b" and the second mkdir makes "c". The recursion's
    // result can be ignored because that second mkdir fails if the parent is still missing.
    createTree(path.substr(0, slash));
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool writeUtf16(const std::string& text, char16_t* out, unsigned size) {
    // The converter takes an int, so a larger size would turn negative and be refused.
    if (size > INT_MAX) size = INT_MAX;
    return Utf8ToWide(text.c_str(), out, static_cast<int>(size)) != 0;
}

// /proc/mounts escapes blanks and backslashes as octal.
std::string unescapeMountField(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A first digit of at most 3 keeps the value within one byte. "\040" gives 0*64 + 4*8 + 0
        // = 32, a blank; anything else is copied unchanged.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// An unreadable file gives an empty line, which callers see as "not 1".
std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A block device is removable storage when it (or, for a partition, its
// disk) is marked removable, or when it hangs below a USB controller.
bool isRemovableDevice(const std::string& sysBlockDir, const std::string& name) {
    // The name becomes one component of a sysfs path, so it must not be empty, contain a slash or
    // start with a dot.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return false;
    const std::string node = sysBlockDir + "/" + name;
    if (readFirstLine(node + "/removable") == "1") return true;
    struct stat st;
    // The entry in /sys/class/block is a link into the device tree, where a partition lies inside
    // its disk's directory; ".." therefore reaches the disk's own flag.
    if (stat((node + "/partition").c_str(), &st) == 0 && readFirstLine(node + "/../removable") == "1") return true;
    char resolved[PATH_MAX];
    return realpath(node.c_str(), resolved) && std::strstr(resolved, "/usb") != nullptr;
}

// Resolves links first, since a mount may name its device through an alias while sysfs knows only
// the real name.
std::string deviceName(const std::string& device) {
    char resolved[PATH_MAX];
    std::string path = realpath(device.c_str(), resolved) ? std::string(resolved) : device;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shared by all callers: the next GetModuleDirectory call overwrites the text an earlier one
// returned.
char16_t g_moduleDirectory[MAX_PATH];
char16_t g_fileVersion[MAX_PATH];

}  // namespace

const char16_t* GetModuleDirectory(HMODULE module) {
    std::string path = modulePath(module);
    size_t slash = path.find_last_of('/');
    // Cleared first because a refused conversion leaves the buffer untouched; without this a
    // failure would return the previous module's directory.
    g_moduleDirectory[0] = 0;
    // The trailing slash is kept, so callers can append a file name directly.
    if (slash != std::string::npos) writeUtf16(path.substr(0, slash + 1), g_moduleDirectory, MAX_PATH);
    return g_moduleDirectory;
}

int GetModuleTitle(HMODULE module, char16_t* out, unsigned size) {
    if (!out) return 0;
    std::string path = modulePath(module);
    size_t slash = path.find_last_of('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "libx.so" becomes "libx", but "libx.so.1" becomes "libx.so".
    size_t dot = title.find_last_of('.');
    if (dot != std::string::npos) title.resize(dot);
    return writeUtf16(title, out, size) ? 1 : 0;
}

const char16_t* GetFileVersionString(const char16_t* /*path*/, const char16_t* /*key*/) { return g_fileVersion; }

int CreateDirectoryTree(const char16_t* path) {
    if (!path) return 0;
    return createTree(toUtf8(path)) ? 1 : 0;
}

int DeleteDirectoryTree(const char16_t* path) {
    if (!path || !*path) return 1;
    return deleteTree(toUtf8(path)) ? 1 : 0;
}

int DeleteOldFiles(const char16_t* path, int days, int64_t now) {
    if (!path || !*path) return 1;
    constexpr int64_t kDay = 86400;
    forEachEntry(toUtf8(path), [&](const std::string& entry, const char* name, const struct stat& st) {
        // Whole days of age, so that a month boundary makes no difference.
        int64_t age = now - static_cast<int64_t>(st.st_mtime);
        // A modification time in the future never counts as old.
        if (age < 0) return;
        // With days = 7, an age of 7 days 23 hours divides to 7 and is kept; 8 full days are
        // deleted. A directory is judged by its own time, not by that of its contents.
        if (age / kDay > days) deleteEntry(entry, name, st);
    });
    return 1;
}

int DeleteOldFiles(const char16_t* path, int days) {
    return DeleteOldFiles(path, days, static_cast<int64_t>(std::time(nullptr)));
}

namespace GRAINLIB {
namespace detail {

bool FindUsbDriveIn(const char* mountsFile, const char* sysBlockDir, char16_t* out, unsigned size) {
    if (!out || !mountsFile || !sysBlockDir) return false;
    std::ifstream in(mountsFile);
    std::string line;
    while (std::getline(in, line)) {
        // Splitting comes before unescaping: blanks inside a field are still escaped here, so they
        // cannot break it in two.
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        if (device.compare(0, 5, "/dev/") != 0) continue;
        if (!isRemovableDevice(sysBlockDir, deviceName(unescapeMountField(device)))) continue;
        std::string root = unescapeMountField(mountPoint);
        if (root.empty() || root.back() != '/') root += '/';
        // A root that does not fit in out is passed over and the search goes on with the next
        // mount.
        if (writeUtf16(root, out, size)) return true;
    }
    return false;
}

}  // namespace detail
}  // namespace GRAINLIB

bool FindUsbDrive(char16_t* out, unsigned size) {
    return GRAINLIB::detail::FindUsbDriveIn("/proc/mounts", "/sys/class/block", out, size);
}
