// The per-user registry on Linux: keys, value names and value types as the
// Win32 registry has them, kept under the XDG config folder.
//
// Each key is a folder below the store root; its values live in one file in
// that folder, rewritten whole through a temporary file and a rename, so a
// crash leaves either the old or the new set of values. Key and value names
// compare without regard to ASCII letter case, as on Windows.
//
// Writes are visible at once to every handle of the process; they reach the
// disk when a handle of the key is closed or flushed.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace platform {

struct RegKeyHandle;
using HKEY = RegKeyHandle*;
using REGSAM = DWORD;

// The only predefined root this store keeps.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_BADKEY = 1010;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Largest data of one value, as on Windows (1 MiB).
constexpr DWORD REG_MAX_VALUE_SIZE = 1u << 20;

// Opens `subKey` (path with backslashes, "SOFTWARE\\Group\\Product\\Section")
// below `root`, creating it and every missing parent. `disposition` may be null.
LONG RegCreateKeyExW(HKEY root, const char16_t* subKey, REGSAM access, HKEY* result, DWORD* disposition);

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExW(HKEY root, const char16_t* subKey, REGSAM access, HKEY* result);

// Writes any pending values of the key to disk and releases the handle.
LONG RegCloseKey(HKEY key);

// Writes pending values of the key to disk; the handle stays open.
LONG RegFlushKey(HKEY key);

// Win32 semantics: `name` null or empty is the default value; `type` and
// `data` may be null; with data null *size receives the size; a buffer that
// is too small gives ERROR_MORE_DATA with *size set to the size needed.
LONG RegQueryValueExW(HKEY key, const char16_t* name, DWORD* type, BYTE* data, DWORD* size);

// Stores the bytes as given (a REG_SZ text includes its NUL, in UTF-16LE).
LONG RegSetValueExW(HKEY key, const char16_t* name, DWORD type, const BYTE* data, DWORD size);

// ERROR_FILE_NOT_FOUND when the value does not exist.
LONG RegDeleteValueW(HKEY key, const char16_t* name);

// Folder that holds the store: $XDG_CONFIG_HOME/Velmora/registry, or
// ~/.config/Velmora/registry, unless SetRegistryRoot chose another one.
std::string RegistryRoot();

// Moves the store to `folder` (tests); an empty text returns to the default.
// Handles opened before keep the folder they were opened in.
void SetRegistryRoot(const std::string& folder);

}  // namespace platform
