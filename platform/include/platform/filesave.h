// Replacing a file whole: the new contents go to a temporary file beside it
// (owner-only), reach the disk and are renamed over the old file, so a crash
// leaves either the old or the new contents and never a mix.
#pragma once

#include <string>

namespace platform {

// False when any step fails; the temporary file is then removed and the old
// file left as it was.
bool ReplaceFileContents(const std::string& path, const std::string& contents);

}  // namespace platform
