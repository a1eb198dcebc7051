/*
 * Keeps a Windows-style registry on the file system: a key is a folder under a root folder, and
 * its values sit in one text file inside it. Opening or creating turns a key path into a folder
 * path, loads the values file when no other handle shares the key, and hands out a number.
 * Queries, sets and deletes then work on values in memory shared by the handles of that key, and
 * changes reach the disk only on flush or close. One mutex guards the root override and both
 * tables; the helpers that touch them expect their caller to hold it.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/filesave.h"
#include "platform/utf16.h"

namespace platform {

namespace {

constexpr char kValuesFile[] = ".values";
// Has to match the first line of a values file exactly, or LoadValues yields no values; changing
// this text makes existing files read as empty.
constexpr char kHeader[] = "VELMORA-REGISTRY 1";
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
// A values file larger than this is not ours to read.
constexpr std::streamoff kMaxValuesFileBytes = 64 << 20;

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The values of one key, shared by every open handle of that key.
struct KeyData {
    std::vector<Value> values;
    // Set by RegSetValueExW and RegDeleteValueW, cleared only by a successful save. While it is
    // set the entry must stay in g_keys, as memory then holds the only copy of the change.
    bool dirty = false;
    int handles = 0;
};

struct Handle {
    std::string folder;
    REGSAM access = 0;
    std::shared_ptr<KeyData> data;
};

std::mutex g_mutex;
std::string g_rootOverride;
// Keyed by folder path, so spellings that fold to the same folder meet in one KeyData and do not
// overwrite each other's changes.
std::map<std::string, std::shared_ptr<KeyData>> g_keys;
std::unordered_map<uintptr_t, Handle> g_handles;
// Numbers only go up, so a closed handle's number is not given to a later key and a stale handle
// is reported as unknown.
uintptr_t g_nextHandle = 0x1000;

// Only A to Z are folded, whatever the locale; É and é stay different in both key names and value
// names.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// UTF-8 to UTF-16; false for malformed input.
bool FromUtf8(const std::string& in, std::u16string& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        uint32_t c = 0;
        size_t n = 0;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            return false;
        }
        if (i + n > in.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto cb = static_cast<unsigned char>(in[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to c = 0 with
        // n = 2, and 0 < 0x80 fails the test.
        if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return true;
}

const char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A key name as one folder name: lower-case ASCII letters, digits, '_' and
// '-' stay, every other byte of the UTF-8 form becomes %XX, so no name can
// climb out of its parent, hide or collide with the values file.
bool KeyFolderName(const std::u16string& name, std::string& out) {
    // This limit counts UTF-16 units before escaping; the test at the end counts bytes after it. A
    // space grows to %20, so a name within the first limit can still fail the second.
    if (name.empty() || name.size() > kMaxKeyNameChars) return false;
    std::u16string folded;
    // Folding comes before escaping, so "Sound FX" and "SOUND fx" both become sound%20fx.
    for (char16_t c : name) folded += FoldAscii(c);
    std::string utf8;
    if (!Utf16ToUtf8(folded, utf8)) return false;
    out.clear();
    for (unsigned char b : utf8) {
        if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '-') {
            out += static_cast<char>(b);
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out.size() <= 255;
}

// Value names in the values file: UTF-8 with tab, line ends, '%' and other
// control bytes as %XX.
std::string EncodeValueName(const std::string& utf8) {
    std::string out;
    for (unsigned char b : utf8) {
        if (b < 0x20 || b == 0x7F || b == '%') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

bool DecodeValueName(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Tries XDG_CONFIG_HOME, then HOME, then the home folder from the user database, and /tmp when
// there is no such entry. With HOME=/home/u and no XDG_CONFIG_HOME the base is /home/u/.config.
std::string DefaultRoot() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // The XDG rule: a relative path in the variable is to be ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* pw = getpwuid(getuid());
            home = (pw != nullptr) ? pw->pw_dir : nullptr;
        }
        base = std::string(home != nullptr ? home : "/tmp") + "/.config";
    }
    return base + "/Velmora/registry";
}

std::string RootLocked() { return g_rootOverride.empty() ? DefaultRoot() : g_rootOverride; }

// mkdir runs first and EEXIST is examined afterwards, so two processes creating the same folder
// both succeed. created is true only for the call that made it. A link to a folder counts as one,
// since stat follows links.
bool MakeFolder(const std::string& path, bool& created) {
    created = false;
    if (mkdir(path.c_str(), 0700) == 0) {
        created = true;
        return true;
    }
    if (errno != EEXIST) return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates `path` and its missing parents with owner-only rights.
bool MakeFolderTree(const std::string& path) {
    bool created = false;
    // Starts at 1 so that the leading slash does not produce an empty prefix; /a/b gives /a and
    // then /a/b.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            if (!MakeFolder(path.substr(0, pos), created)) return false;
        }
    }
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing, oversized or foreign file leaves the key with no values and reports nothing. What the
// key held before is dropped, so AddHandle calls this only when nothing is unsaved.
void LoadValues(const std::string& folder, KeyData& key) {
    key.values.clear();
    std::ifstream in(folder + "/" + kValuesFile, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxValuesFileBytes) return;
    in.seekg(0);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = text.find('\n');
    if (pos == std::string::npos || text.compare(0, pos, kHeader) != 0) return;
    ++pos;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // name TAB type TAB hex; a damaged line is passed over.
        const size_t t1 = line.find('\t');
        const size_t t2 = (t1 == std::string::npos) ? std::string::npos : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        std::string nameUtf8;
        Value v;
        if (!DecodeValueName(line.substr(0, t1), nameUtf8) || !FromUtf8(nameUtf8, v.name) ||
            v.name.size() > kMaxValueNameChars) {
            continue;
        }
        const std::string typeText = line.substr(t1 + 1, t2 - t1 - 1);
        // Ten digits is the length of 4294967295, so strtoull cannot overflow and the range test
        // below is exact.
        if (typeText.empty() || typeText.size() > 10 || typeText.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const unsigned long long type = std::strtoull(typeText.c_str(), nullptr, 10);
        if (type > 0xFFFFFFFFull) continue;
        v.type = static_cast<DWORD>(type);
        const std::string hex = line.substr(t2 + 1);
        if (hex.size() % 2 != 0 || hex.size() / 2 > REG_MAX_VALUE_SIZE) continue;
        bool ok = true;
        v.data.reserve(hex.size() / 2);
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]);
            const int lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) {
                ok = false;
                break;
            }
            v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
        }
        if (!ok) continue;
        bool replaced = false;
        // Names stay unique without regard to ASCII case: a later line wins but keeps the earlier
        // one's place.
        for (auto& old : key.values) {
            if (SameName(old.name, v.name)) {
                old = std::move(v);
                replaced = true;
                break;
            }
        }
        if (!replaced) key.values.push_back(std::move(v));
    }
}

// Writes the whole key anew. dirty is cleared only after ReplaceFileContents succeeds, so a failed
// write can be repeated by a later flush or close. A value named "a%b" of type 4 with bytes 01 FF
// becomes a%25b, tab, 4, tab, 01ff.
LONG SaveValues(const std::string& folder, KeyData& key) {
    std::string text = kHeader;
    text += '\n';
    for (const auto& v : key.values) {
        std::string nameUtf8;
        if (!Utf16ToUtf8(v.name, nameUtf8)) continue;
        text += EncodeValueName(nameUtf8);
        text += '\t';
        text += std::to_string(v.type);
        text += '\t';
        for (BYTE b : v.data) {
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
        text += '\n';
    }
    if (!ReplaceFileContents(folder + "/" + kValuesFile, text)) return ERROR_WRITE_FAULT;
    key.dirty = false;
    return ERROR_SUCCESS;
}

Handle* FindHandle(HKEY key) {
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(key));
    return it == g_handles.end() ? nullptr : &it->second;
}

// Folder of a root handle; empty when the handle is unknown.
std::string RootFolder(HKEY root) {
    if (root == HKEY_CURRENT_USER) return RootLocked() + "/HKEY_CURRENT_USER";
    const Handle* h = FindHandle(root);
    return h != nullptr ? h->folder : std::string();
}

bool SplitKeyPath(const char16_t* subKey, std::vector<std::string>& folders) {
    folders.clear();
    if (subKey == nullptr || subKey[0] == 0) return true;
    const std::u16string path(subKey);
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos) end = path.size();
        // Empty names are refused; only a trailing backslash is tolerated.
        if (end == start) return false;
        std::string folder;
        if (!KeyFolderName(path.substr(start, end - start), folder)) return false;
        folders.push_back(folder);
        start = end + 1;
    }
    return true;
}

HKEY AddHandle(const std::string& folder, REGSAM access) {
    auto& data = g_keys[folder];
    if (!data) data = std::make_shared<KeyData>();
    // Reads the disk only when no handle shares the data and nothing is unsaved; loading otherwise
    // would discard changes in memory.
    if (data->handles == 0 && !data->dirty) LoadValues(folder, *data);
    ++data->handles;
    const uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_handles[id] = Handle{folder, access, data};
    return reinterpret_cast<HKEY>(id);
}

// Shared by create and open. *result is cleared before the other checks, so a failure leaves the
// caller no stale handle to use or close.
LONG OpenOrCreate(HKEY root, const char16_t* subKey, REGSAM access, HKEY* result, DWORD* disposition, bool create) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string folder = RootFolder(root);
    if (folder.empty()) return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    if (create) {
        // Only the predefined root may still lack its folder; other roots come from handles whose
        // folder was there when they were opened.
        if (root == HKEY_CURRENT_USER && !MakeFolderTree(folder)) return ERROR_ACCESS_DENIED;
        bool created = false;
        for (const auto& p : parts) {
            folder += "/" + p;
            // MakeFolder resets created each time, so disposition speaks for the last part only:
            // with a present and b new, a\b reports REG_CREATED_NEW_KEY. Without parts it stays
            // false and the key counts as existing.
            if (!MakeFolder(folder, created)) return ERROR_ACCESS_DENIED;
        }
        if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    } else {
        for (const auto& p : parts) folder += "/" + p;
        if (!IsFolder(folder)) return ERROR_FILE_NOT_FOUND;
    }
    *result = AddHandle(folder, access);
    return ERROR_SUCCESS;
}

Value* FindValue(KeyData& key, const std::u16string& name) {
    for (auto& v : key.values) {
        if (SameName(v.name, name)) return &v;
    }
    return nullptr;
}

}  // namespace

LONG RegCreateKeyExW(HKEY root, const char16_t* subKey, REGSAM access, HKEY* result, DWORD* disposition) {
    return OpenOrCreate(root, subKey, access, result, disposition, true);
}

LONG RegOpenKeyExW(HKEY root, const char16_t* subKey, REGSAM access, HKEY* result) {
    return OpenOrCreate(root, subKey, access, result, nullptr, false);
}

LONG RegFlushKey(HKEY key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    Handle* h = FindHandle(key);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    return h->data->dirty ? SaveValues(h->folder, *h->data) : ERROR_SUCCESS;
}

// Saves when dirty even if other handles remain open. The handle is gone whatever the result, so
// after a write error a retry needs the key to be opened again.
LONG RegCloseKey(HKEY key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    Handle* h = FindHandle(key);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    // Copied before the erase, which destroys the Handle that h points to.
    const std::string folder = h->folder;
    std::shared_ptr<KeyData> data = h->data;
    g_handles.erase(reinterpret_cast<uintptr_t>(key));
    LONG rc = ERROR_SUCCESS;
    if (data->dirty) rc = SaveValues(folder, *data);
    // Unsaved values stay in memory so a later close can retry.
    if (--data->handles == 0 && !data->dirty) g_keys.erase(folder);
    return rc;
}

// With data null, *size just receives the length. With 10 bytes stored and *size of 4, nothing is
// copied, *size becomes 10 and ERROR_MORE_DATA is returned; *type has been filled in by then. A
// null name means the value with the empty name.
LONG RegQueryValueExW(HKEY key, const char16_t* name, DWORD* type, BYTE* data, DWORD* size) {
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_mutex);
    Handle* h = FindHandle(key);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    if ((h->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    const Value* v = FindValue(*h->data, name != nullptr ? std::u16string(name) : std::u16string());
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = v->type;
    const auto needed = static_cast<DWORD>(v->data.size());
    if (size == nullptr) return ERROR_SUCCESS;
    if (data == nullptr) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed != 0) std::memcpy(data, v->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Changes memory only; RegFlushKey or RegCloseKey writes the file. An existing value keeps the
// spelling of its name, and only type and data change.
LONG RegSetValueExW(HKEY key, const char16_t* name, DWORD type, const BYTE* data, DWORD size) {
    if ((data == nullptr && size != 0) || size > REG_MAX_VALUE_SIZE) return ERROR_INVALID_PARAMETER;
    const std::u16string valueName = name != nullptr ? std::u16string(name) : std::u16string();
    if (valueName.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
    // The converted text is thrown away; it matters only that the name converts, since SaveValues
    // passes over a name that does not.
    std::string probe;
    if (!Utf16ToUtf8(valueName, probe)) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_mutex);
    Handle* h = FindHandle(key);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    if ((h->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    Value* v = FindValue(*h->data, valueName);
    if (v == nullptr) {
        h->data->values.push_back(Value{valueName, type, {}});
        v = &h->data->values.back();
    }
    v->type = type;
    v->data.assign(data, data + size);
    h->data->dirty = true;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, const char16_t* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Handle* h = FindHandle(key);
    if (h == nullptr) return ERROR_INVALID_HANDLE;
    if ((h->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    const std::u16string valueName = name != nullptr ? std::u16string(name) : std::u16string();
    auto& values = h->data->values;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (SameName(it->name, valueName)) {
            values.erase(it);
            h->data->dirty = true;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

std::string RegistryRoot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return RootLocked();
}

// Applies to later opens through HKEY_CURRENT_USER; open handles keep the folder they were given.
// An empty string returns to the default root.
void SetRegistryRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_rootOverride = folder;
}

}  // namespace platform
