// Small local-file helpers of the transfers: private temporary folders, text
// conversions and file sizes.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>

namespace kvreelplay {

// A new folder only this user may enter (0700) under the user's temporary
// path ($TMPDIR, else /tmp), its name starting with `prefix`; ends in "/".
// Empty when it cannot be made.
std::string MakePrivateTempFolder(const char* prefix);
// Deletes the folder and everything below it (links are removed, never
// followed).
void RemoveFolderTree(const std::string& folder);
// Creates the folder part of path (up to its last "/"); true when it exists.
bool CreateParentFolders(const std::string& path);
// Size of a plain file (links not followed); -1 when there is none.
int64_t PlainFileSize(const std::string& path);

std::u16string U16FromUtf8(const std::string& text);
std::string Utf8FromU16(const std::u16string& text);
// Lower case of the letters that have one character for each case.
std::u16string LowerU16(const std::u16string& text);
bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b);

}  // namespace kvreelplay
