// The wave file reader on any bytes: a file it accepts has a playable
// format, and every byte Read hands out is a byte of the data chunk, in
// order, never past the file's end (the rest of a last block is silence).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "soundport/soundfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSoundFile file;
    if (!file.OpenMemory(data, size)) return 0;
    if (!soundport::IsPlayableFormat(*file.GetFormat())) std::abort();
    const uint64_t offset = file.DataOffset();
    const uint64_t length = file.DataLength();
    if (offset > size || length > size - offset) std::abort();
    const uint32_t block = 1 + (size ? data[size - 1] : 0) * 7u;
    std::vector<uint8_t> buffer(block);
    uint64_t read = 0;
    while (file.Read(buffer.data(), block)) {
        const uint64_t n = length - read < block ? length - read : block;
        if (n == 0 || std::memcmp(buffer.data(), data + offset + read, static_cast<size_t>(n)) != 0) std::abort();
        read += n;
        if (read > length) std::abort();
    }
    if (read != length) std::abort();
    return 0;
}
