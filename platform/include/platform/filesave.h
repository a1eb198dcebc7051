// Replacing a file whole: the new contents go to a temporary file beside it
// (owner-only), reach the disk and are renamed over the old file, so a crash
// leaves either the old or the new contents and never a mix.
#pragma once

#include <string>

namespace platform {

// False when any step fails; the temporary file is then removed and the old
// file left as it was.
bool ReplaceFileContents(const std::string& path, const std::string& contents);

// Claims a name for a new file: `wanted` itself when no file has it, else the
// first free of "stem_2.ext", "stem_3.ext", ... (the suffix goes before the
// last extension of the file name, or at the end when it has none). The name
// is claimed by creating an empty file exclusively, so two saves racing in
// the same second, or two processes, never get the same name. Empty when the
// folder cannot be written or no name is free.
std::string ClaimFreeFileName(const std::string& wanted);

}  // namespace platform
