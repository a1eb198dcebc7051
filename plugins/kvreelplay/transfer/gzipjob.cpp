/*
 * Copies, gzips or unpacks one file into another, block by block, so memory use does not grow with
 * the file. Mode 0 is a plain copy in both public routines and mode 1 is gzip; other modes are
 * refused. The cancel flag is polled before each block. The result is a size in 32 bits, with 0
 * for a failure or a cancel, and the destination may then hold part of the data, so callers have
 * to go by the result.
 */
#include "gzipjob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include "sdk/tracelog.h"

namespace kvreelplay {

namespace {

const char kSource[] = "kvreelplay/fileencrypt";

// A file descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // Not copyable, since two owners would close the same descriptor twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    // 0, or the error of closing.
    int close() {
        // Closing by hand lets the caller see an error, such as a late write failure, that the
        // destructor would drop.
        const int r = m_fd >= 0 ? ::close(m_fd) : 0;
        // Keeps the destructor from closing the number again, when it may already belong to
        // another file.
        m_fd = -1;
        return r;
    }

private:
    int m_fd;
};

// A null flag means the job cannot be cancelled. Relaxed order is enough, as no other data is read
// on the strength of the flag.
bool Cancelled(const std::atomic<uint32_t>* cancel) { return cancel && cancel->load(std::memory_order_relaxed) != 0; }

// Reads up to `size` bytes, retrying interruptions; -1 on a read error.
ssize_t ReadSome(int fd, uint8_t* buffer, size_t size) {
    // Goes on after short reads, so a result below the requested size means the end of the file;
    // compressFile relies on that.
    size_t got = 0;
    while (got < size) {
        const ssize_t r = ::read(fd, buffer + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    // Goes on after partial writes: of 100 bytes with 60 taken, the next call gets the other 40. A
    // size of 0 succeeds without a write, which CopyFile uses on its last turn.
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        size -= static_cast<size_t>(w);
    }
    return true;
}

int OpenSource(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // Only regular files are accepted. The check is made on the open descriptor, so it concerns
    // the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An existing file is emptied and keeps its permissions; 0600 applies only to a newly created one.
int CreateDestination(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); }

// Low 32 bits of the file's size, or 0 when it cannot be had.
uint32_t SizeOf(const char* path) {
    struct stat st;
    if (::stat(path, &st) != 0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(st.st_size));
}

// Mode 0 of both routines: the source's size, or 0.
uint32_t CopyFile(const char* source, const char* destination, const std::atomic<uint32_t>* cancel) {
    Fd in(OpenSource(source));
    if (!in.ok()) return 0;
    Fd out(CreateDestination(destination));
    if (!out.ok()) return 0;
    uint8_t buffer[kGzipBlockBytes];
    for (;;) {
        if (Cancelled(cancel)) return 0;
        const ssize_t n = ReadSome(in.get(), buffer, sizeof buffer);
        if (n < 0 || !WriteAll(out.get(), buffer, static_cast<size_t>(n))) return 0;
        if (n == 0) break;
    }
    if (out.close() != 0) return 0;
    return SizeOf(source);
}

}  // namespace

// Returns the size of the packed file, not of the source.
uint32_t compressFile(const char* source, const char* destination, int mode, const std::atomic<uint32_t>* cancel) {
    if (!source || !destination) return 0;
    if (mode == 0) return CopyFile(source, destination, cancel);
    if (mode != 1) return 0;
    Fd in(OpenSource(source));
    if (!in.ok()) return 0;
    gzFile gz = gzopen(destination, "wb");
    if (!gz) return 0;
    // Level 1 is zlib's fastest, trading some size for speed.
    gzsetparams(gz, 1, Z_DEFAULT_STRATEGY);
    uint8_t buffer[kGzipBlockBytes];
    bool ok = true;
    for (;;) {
        if (Cancelled(cancel)) {
            ok = false;
            break;
        }
        const ssize_t n = ReadSome(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A short file must not travel as if it were whole.
            ok = false;
            break;
        }
        if (n == 0) break;
        if (gzwrite(gz, buffer, static_cast<unsigned>(n)) != static_cast<int>(n)) {
            ok = false;
            break;
        }
        // A block that is not full was the last one, so another read is not needed.
        if (static_cast<size_t>(n) < sizeof buffer) break;
    }
    // Closing writes out what zlib still holds and the gzip trailer, so its error counts as a
    // failed write, and the size below may be taken only after it.
    if (gzclose(gz) != Z_OK) ok = false;
    return ok ? SizeOf(destination) : 0;
}

uint32_t decompressFile(const char* source, const char* destination, int mode, const std::atomic<uint32_t>* cancel,
                        uint64_t limit) {
    if (!source || !destination) return 0;
    if (mode == 0) return CopyFile(source, destination, cancel);
    if (mode != 1) {
        KV_TRACE(2, kSource, "DecryptFile::Invalid Encrypt Flag %d.\n", mode);
        return 0;
    }
    // The caller may lower the ceiling on unpacked bytes but not raise it.
    if (limit > kMaxDecompressedBytes) limit = kMaxDecompressedBytes;
    Fd out(CreateDestination(destination));
    if (!out.ok()) {
        KV_TRACE(2, kSource, "DecryptFile::Create output file failed,File path = %s.\n", destination);
        return 0;
    }
    gzFile gz = gzopen(source, "rb");
    if (!gz) {
        KV_TRACE(2, kSource, "DecryptFile::gzopen input file failed,File path = %s.\n", source);
        return 0;
    }
    uint8_t buffer[kGzipBlockBytes];
    uint64_t total = 0;
    bool ok = true;
    while (!gzeof(gz)) {
        if (Cancelled(cancel)) {
            ok = false;
            break;
        }
        const int n = gzread(gz, buffer, sizeof buffer);
        if (n < 0) {
            KV_TRACE(2, kSource, "DecryptFile::gzread input file failed,File path = %s.\n", source);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Tested before the block is written, so the output never passes the limit: with a limit
        // of 1000 and 900 written, a block of 200 ends the job at 900.
        if (total + static_cast<uint64_t>(n) > limit) {
            KV_TRACE(2, kSource, "DecryptFile::output too large,File path = %s.\n", destination);
            ok = false;
            break;
        }
        if (!WriteAll(out.get(), buffer, static_cast<size_t>(n))) {
            KV_TRACE(2, kSource, "DecryptFile::write output file failed,File path = %s.\n", destination);
            ok = false;
            break;
        }
        total += static_cast<uint64_t>(n);
    }
    // A stream that ends in its middle reads as a short end: gzclose tells.
    if (gzclose(gz) != Z_OK) {
        // Traced only when nothing failed before, so one failure is not reported twice.
        if (ok) KV_TRACE(2, kSource, "DecryptFile::gzread input file failed,File path = %s.\n", source);
        ok = false;
    }
    if (out.close() != 0) ok = false;
    return ok ? static_cast<uint32_t>(total) : 0;
}

}  // namespace kvreelplay
