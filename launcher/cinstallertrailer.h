// CInstallerTrailer: the start argument an installer carries in a small block
// at its end (the launcher's "InstalledRun <path>" argument names the file).
// From the end backwards: the tail, a decimal length L and a double quote, 2
// bytes, the 38-byte length tag, 1 byte, then the L-byte argument block
// "{...}" holding the argument key and its value in double quotes. The tag
// must begin within the last 4096 bytes; the last tag there counts.
//
// Thread: any; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CInstallerTrailer {
public:
    static constexpr std::size_t kTailBytes = 4096;
    static constexpr const char* kLengthTag = "\"599BCED7-4FE4-40b3-BDB6-02642A7FEB38\"";
    static constexpr const char* kArgumentKey = "\"09BDA4B6-764C-4c02-976E-1197CBC981B2\"";

    // Reads `size` bytes at `offset` into buf; returns how many were read.
    using ReadAt = std::function<std::size_t(uint64_t offset, char* buf, std::size_t size)>;

    // True when the regular file at `path` holds a valid trailer; its value
    // is then stored in `out` (byte for byte, no escapes decoded).
    bool getStartArgument(const std::string& path, std::string& out) const;
    // The same over any source of `fileSize` bytes.
    bool getStartArgument(uint64_t fileSize, const ReadAt& read, std::string& out) const;

    // The last valid length tag of the file's last 4096 bytes: its distance
    // (bytes from the tag's first byte to the end, plus one) and the length L.
    bool findLengthTag(uint64_t fileSize, const ReadAt& read, uint64_t& distance, int64_t& length) const;
    // The argument block that ends one byte before the tag, and its value.
    bool readStartArgument(uint64_t fileSize, const ReadAt& read, uint64_t distance, int64_t length,
                           std::string& out) const;
};
