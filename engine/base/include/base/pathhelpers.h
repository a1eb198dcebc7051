// Module, file and directory paths. Paths are UTF-16 with '/' separators.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// Directory of the module's file with a trailing '/', in a static buffer of
// MAX_PATH units overwritten by each call; a null module means the program.
// Empty when the directory does not fit.
const char16_t* GetModuleDirectory(HMODULE module);

// The module's file name without directory and without its last extension;
// 1, or 0 when that name does not fit `size` with its NUL.
int GetModuleTitle(HMODULE module, char16_t* out, unsigned size);

// A value of the file's version resource, in a static buffer of MAX_PATH
// units written only on success. Executables carry no version resource on
// this platform, so the buffer comes back as it was.
const char16_t* GetFileVersionString(const char16_t* path, const char16_t* key);

// Creates the directory and any missing parents; 1 when it exists afterwards.
int CreateDirectoryTree(const char16_t* path);

// Deletes the directory with its files and plain sub-directories (hidden
// dot-directories and special files are left, and then the directory stays);
// 1 when the directory is gone, 1 for a null or empty path.
int DeleteDirectoryTree(const char16_t* path);

// Deletes the entries of a folder whose modification time lies more than
// `days` whole days before now (files, and plain sub-directories with their
// contents). Always 1.
int DeleteOldFiles(const char16_t* path, int days);
// The same with the current time given (seconds since 1970).
int DeleteOldFiles(const char16_t* path, int days, int64_t now);

// Looks for a mounted removable (or USB) storage volume and writes its mount
// point with a trailing '/' into `out`; true when found.
bool FindUsbDrive(char16_t* out, unsigned size = MAX_PATH);

namespace GRAINLIB {
namespace detail {
// FindUsbDrive over a given mount table and sysfs block-class folder.
bool FindUsbDriveIn(const char* mountsFile, const char* sysBlockDir, char16_t* out, unsigned size);
}  // namespace detail
}  // namespace GRAINLIB
