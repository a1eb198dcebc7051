// Deciphers arbitrary bytes as an enciphered data file with the client's key.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fileencrypt.h"

namespace {

// mkstemp writes the chosen name over the six X's, so this must be a writable array, not a pointer
// to a literal.
char g_scratch[] = "/tmp/filecipher_decode_XXXXXX";

const char* ScratchPath() {
    // The static initializer runs once per process, so all inputs reuse one file, and a failed
    // creation is remembered: each later input then returns at once.
    static const bool made = [] {
        const int fd = ::mkstemp(g_scratch);
        if (fd < 0) return false;
        ::close(fd);
        std::atexit([] { std::remove(g_scratch); });
        return true;
    }();
    return made ? g_scratch : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* scratch = ScratchPath();
    if (scratch == nullptr) return 0;
    const std::string path = scratch;
    std::FILE* f = std::fopen(scratch, "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    const std::u16string wide(path.begin(), path.end());
    GRAINLIB::CFileEncrypt cipher;
    char* out = nullptr;
    const unsigned n = cipher.DecryptToMemory(wide.c_str(), &out, nullptr, 0);
    if (out != nullptr) {
        // The block holds the plaintext and a NUL.
        if (out[n] != 0) std::abort();
        std::free(out);
    }
    static const char kCheck[] = "check";
    // The first block is already freed; clearing the pointer keeps the free below from releasing
    // it twice if the call leaves out unset, since freeing null does nothing.
    out = nullptr;
    cipher.DecryptToMemory(wide.c_str(), &out, kCheck, sizeof(kCheck));
    std::free(out);
    return 0;
}
