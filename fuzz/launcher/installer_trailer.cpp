// The installer trailer reader on arbitrary file contents: whatever the
// bytes, it stays within them and a value it finds holds no double quote.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cinstallertrailer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CInstallerTrailer::ReadAt read = [&](uint64_t offset, char* buf, std::size_t n) -> std::size_t {
        if (offset > size) std::abort();
        const std::size_t take = std::min<std::size_t>(n, size - static_cast<std::size_t>(offset));
        std::memcpy(buf, data + offset, take);
        return take;
    };
    std::string value;
    if (CInstallerTrailer().getStartArgument(size, read, value)) {
        if (value.find('"') != std::string::npos || value.size() > size) std::abort();
    }
    return 0;
}
