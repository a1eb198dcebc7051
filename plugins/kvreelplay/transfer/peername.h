// A peer's file name as a path inside the receiving folder. The name comes
// from the file-transfer server and is outside input: it is refused when it
// could leave the folder or is not a plain relative name.
//
// Threads: any.
#pragma once

#include <string>

namespace kvreelplay {

// The local relative path (UTF-8, "/" between parts) of a peer's name, with
// "\" taken as "/". Refused (false): an empty name, an empty, "." or ".."
// part, an absolute path, a drive letter ("C:"), a control character.
bool PeerNameToRelative(const char16_t* name, std::string* relative);

// folder + "/" + relative when that stays inside folder, also where parts of
// it already exist as symbolic links (each existing part, resolved, must lie
// inside the resolved folder). False when folder cannot be resolved or the
// path would leave it. relative must come from PeerNameToRelative.
bool ConfineToFolder(const std::string& folder, const std::string& relative, std::string* path);

}  // namespace kvreelplay
