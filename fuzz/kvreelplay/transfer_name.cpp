// A peer's file name: any UTF-16 text (pairs of input bytes, little-endian).
// An accepted name must be a plain relative path, and confining it to a
// folder that holds a link out of it must keep it inside or refuse it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "peername.h"

namespace {

std::string g_top;

// Compares whole slash-separated parts, so "a..b" has no part "..". An empty part matches a
// leading, doubled or trailing slash: in "a/" the second round starts at 2, the end of the string,
// and finds a part of length 0.
bool HasPart(const std::string& path, const std::string& part) {
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, part) == 0 &&
            (end == std::string::npos ? path.size() - start : end - start) == part.size())
            return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/transfernameXXXXXX";
    if (!mkdtemp(&templ[0])) __builtin_trap();
    g_top = templ;
    ::mkdir((g_top + "/dest").c_str(), 0700);
    ::mkdir((g_top + "/dest/sub").c_str(), 0700);
    // Gives names such as "out/x" a way to the file system root.
    if (::symlink("/", (g_top + "/dest/out").c_str()) != 0) __builtin_trap();
    // rmdir only removes empty folders, so the link and "sub" go before "dest", and the top folder
    // goes last.
    atexit([] {
        ::unlink((g_top + "/dest/out").c_str());
        ::rmdir((g_top + "/dest/sub").c_str());
        ::rmdir((g_top + "/dest").c_str());
        ::rmdir(g_top.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_top.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    if (size > 4096) return 0;
    std::u16string name;
    // An odd last byte is dropped: 41 00 42 gives the single unit 0x0041.
    for (size_t i = 0; i + 1 < size; i += 2) name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    std::string relative;
    if (!kvreelplay::PeerNameToRelative(name.c_str(), &relative)) return 0;
    if (relative.empty() || relative[0] == '/' || relative.find('\\') != std::string::npos) __builtin_trap();
    if (HasPart(relative, "..") || HasPart(relative, ".") || HasPart(relative, "")) __builtin_trap();
    // Unsigned, because as signed chars the UTF-8 bytes from 0x80 up would be negative and count
    // as control characters.
    for (unsigned char c : relative)
        if (c < 0x20 || c == 0x7F) __builtin_trap();
    std::string path;
    if (kvreelplay::ConfineToFolder(g_top + "/dest", relative, &path)) {
        // 6 is the length of "/dest/".
        if (path.compare(0, g_top.size() + 6, g_top + "/dest/") != 0) __builtin_trap();
        // "outer" may pass, since its first four characters are not "out/".
        if (relative == "out" || relative.compare(0, 4, "out/") == 0) __builtin_trap();
    }
    return 0;
}
