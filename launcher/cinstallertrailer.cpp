/*
 * Finds and reads the start argument near the end of an installer file. The path overload opens
 * and checks the file, wraps it in a positional reader and passes that to the overload over any
 * byte source. There findLengthTag() scans the tail and hands a distance and a length to
 * readStartArgument(), which locates the block and cuts the value out. The out string is written
 * only when a value was found.
 */
#include "cinstallertrailer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kTagSize = 38;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number at the start of text, as strtol with base 10 reads it
// (leading white space and a sign accepted, reading stops at the first other
// character); false when no digit follows. Saturates far beyond any file.
bool leadingNumber(std::string_view text, int64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t first = i;
    int64_t v = 0;
    // The cap leaves room for v * 10 + 9 within int64_t; once v passes it, further digits are read
    // over without changing v.
    constexpr int64_t kCap = (INT64_MAX - 9) / 10;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (v <= kCap) v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (i == first) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool CInstallerTrailer::getStartArgument(const std::string& path, std::string& out) const {
    int fd = -1;
    do {
        // O_NONBLOCK keeps open() from waiting for a writer when the path names a pipe, so that
        // the fstat() check below can turn it away.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    // Only a regular file: a pipe or a device would block or never end.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return false;
    }
    const ReadAt read = [fd](uint64_t offset, char* buf, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            // pread() may return less than asked, so the loop goes on until the size is reached;
            // end of file or an error leaves a short count.
            const ssize_t n = pread(fd, buf + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    };
    const bool ok = getStartArgument(static_cast<uint64_t>(st.st_size), read, out);
    close(fd);
    return ok;
}

bool CInstallerTrailer::getStartArgument(uint64_t fileSize, const ReadAt& read, std::string& out) const {
    uint64_t distance = 0;
    int64_t length = 0;
    if (!findLengthTag(fileSize, read, distance, length)) return false;
    return readStartArgument(fileSize, read, distance, length, out);
}

bool CInstallerTrailer::findLengthTag(uint64_t fileSize, const ReadAt& read, uint64_t& distance,
                                      int64_t& length) const {
    const std::size_t want = fileSize < kTailBytes ? static_cast<std::size_t>(fileSize) : kTailBytes;
    std::vector<char> block(kTailBytes, '\0');
    const std::size_t n = want == 0 ? 0 : read(fileSize - want, block.data(), want);
    if (n < kTagSize) return false;
    const std::string_view text(block.data(), n);
    bool found = false;
    for (std::size_t i = 0; i + kTagSize <= n; ++i) {
        if (std::memcmp(block.data() + i, kLengthTag, kTagSize) != 0) continue;
        // A tag at i = 900 fills 900 to 937, and its number starts at 940, after two skipped
        // bytes. A tag with no quoted number behind it does not replace an earlier match.
        const std::size_t start = i + kTagSize + 2;
        if (start >= n) continue;
        const std::size_t quote = text.find('"', start);
        if (quote == std::string_view::npos) continue;
        int64_t value = 0;
        if (!leadingNumber(text.substr(start, quote - start), value)) continue;
        // The extra one counts the byte ahead of the tag: with n = fileSize = 1000 and the tag at
        // 900, distance is 101 and readStartArgument() gets 899 as the end of the block.
        distance = n - i + 1;
        length = value;
        found = true;
    }
    return found;
}

bool CInstallerTrailer::readStartArgument(uint64_t fileSize, const ReadAt& read, uint64_t distance, int64_t length,
                                          std::string& out) const {
    // The block must lie wholly before the byte ahead of the tag: L is
    // bounded by the bytes there, never by the number alone.
    if (length <= 0 || distance > fileSize) return false;
    const uint64_t before = fileSize - distance;
    if (static_cast<uint64_t>(length) > before) return false;
    std::string block;
    try {
        block.assign(static_cast<std::size_t>(length), '\0');
    } catch (const std::bad_alloc&) {  // a block larger than memory is no trailer
        return false;
    }
    // With before = 899 and length = 50 this reads bytes 849 to 898.
    const std::size_t n = read(before - static_cast<uint64_t>(length), &block[0], block.size());
    if (n == 0 || block[0] != '{' || block[n - 1] != '}') return false;
    block.resize(n);
    const std::size_t zero = block.find('\0');
    if (zero != std::string::npos) block.resize(zero);
    const std::size_t key = block.find(kArgumentKey);
    if (key == std::string::npos) return false;
    // The key ends in its own quote, so the search starts behind it; the next two quotes enclose
    // the value, and an empty pair gives true with an empty value.
    const std::size_t open = block.find('"', key + std::strlen(kArgumentKey));
    if (open == std::string::npos) return false;
    const std::size_t close = block.find('"', open + 1);
    if (close == std::string::npos) return false;
    out = block.substr(open + 1, close - open - 1);
    return true;
}
