// Scratch files and folders of a test under TMPDIR (the test's own folder
// under CTest), never at a fixed place in the machine's /tmp.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A new private folder named after `prefix`; empty when none could be made.
inline std::string MakeScratchDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// A new empty file named after `prefix`; empty when none could be made.
inline std::string MakeScratchFile(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return std::string();
    ::close(fd);
    return pattern;
}

}  // namespace testsupport
