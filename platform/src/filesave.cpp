/*
 * Replaces a file's contents in one step, and reserves unused file names by creating them empty.
 */
#include "platform/filesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

bool ReplaceFileContents(const std::string& path, const std::string& contents) {
    // Placed beside the target because rename can't cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the new name doesn't come to stand for contents
    // not yet on disk.
    ok = ok && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released after a failure too.
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

std::string ClaimFreeFileName(const std::string& wanted) {
    if (wanted.empty() || wanted.back() == '/') return {};
    const size_t slash = wanted.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = wanted.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart) dot = wanted.size();
    // a/b.tar.gz splits into a/b.tar and .gz, so the second try is a/b.tar_2.gz.
    const std::string stem = wanted.substr(0, dot);
    const std::string ext = wanted.substr(dot);
    constexpr int kMaxTries = 10000;
    for (int n = 1; n <= kMaxTries; ++n) {
        const std::string candidate = n == 1 ? wanted : stem + "_" + std::to_string(n) + ext;
        // O_EXCL makes the check and the creation one step, so two callers can't claim the same
        // name.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return candidate;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace platform
