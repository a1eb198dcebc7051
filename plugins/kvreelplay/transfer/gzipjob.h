// The compression jobs' two routines: a file into a gzip stream (level 1) and
// a gzip stream back into a file, each in 32768-byte blocks, stoppable
// between blocks through a cancel flag. Paths are local (UTF-8, "/").
//
// Threads: any; they keep no state. The transfer runs them on its job thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace kvreelplay {

// Block size of both routines.
constexpr uint32_t kGzipBlockBytes = 0x8000;
// Largest output a decompression may write.
constexpr uint64_t kMaxDecompressedBytes = 0xFFFFFFFFull;

// Mode 0 copies source to destination; mode 1 compresses. The result is the
// destination's size in bytes (low 32 bits) and 0 on any failure: a missing
// path, another mode, a source that cannot be opened or read to its end, a
// destination that cannot be written in full, or a raised cancel flag (the
// destination is then incomplete).
uint32_t compressFile(const char* source, const char* destination, int mode, const std::atomic<uint32_t>* cancel);

// Mode 0 copies as compressFile does; mode 1 decompresses. The result is the
// number of bytes written, and 0 on any failure: as above, a stream that does
// not read to its end, output past `limit` bytes (at most
// kMaxDecompressedBytes), or a stream that decompresses to nothing.
uint32_t decompressFile(const char* source, const char* destination, int mode, const std::atomic<uint32_t>* cancel,
                        uint64_t limit = kMaxDecompressedBytes);

}  // namespace kvreelplay
