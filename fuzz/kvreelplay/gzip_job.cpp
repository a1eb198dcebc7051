// A received stream through the decompression job: any bytes as the gzip
// source, the output capped. Whatever the job reports must be what it wrote,
// and never more than the cap.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "gzipjob.h"

namespace {

constexpr uint64_t kCap = 1u << 20;
std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/gzipjobXXXXXX";
    if (!mkdtemp(&templ[0])) __builtin_trap();
    g_dir = templ;
    atexit([] {
        std::remove((g_dir + "/in").c_str());
        std::remove((g_dir + "/out").c_str());
        std::remove(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    const std::string in = g_dir + "/in";
    const std::string out = g_dir + "/out";
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    const uint32_t written = kvreelplay::decompressFile(in.c_str(), out.c_str(), 1, nullptr, kCap);
    if (written > kCap) __builtin_trap();
    if (written != 0) {
        struct stat st;
        if (::stat(out.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != written) __builtin_trap();
    }
    return 0;
}
