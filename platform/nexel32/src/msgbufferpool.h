// CMsgBufferPool: storage of message buffers kept for reuse, by size class.
// Buffers of one size come and go at the rate of the traffic; keeping their
// storage spares the system allocator, which would otherwise give large
// blocks back to the system and fault them in again on the next packet.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/wintypes.h"

namespace nexel32 {

class CMsgBufferPool {
public:
    // Storage of at least `capacity` bytes (at least one), or null; `*size`
    // receives the size to hand back with Put.
    std::unique_ptr<BYTE[]> Get(DWORD capacity, size_t* size);
    // Takes storage back; storage of no class, or beyond what is kept, is freed.
    void Put(std::unique_ptr<BYTE[]> storage, size_t size);

private:
    static constexpr size_t kMinShift = 6;   // 64 bytes
    static constexpr size_t kMaxShift = 17;  // 128 KiB
    static constexpr size_t kClasses = kMaxShift - kMinShift + 1;
    // Bytes kept per class at most.
    static constexpr size_t kKeepBytes = 4 * 1024 * 1024;

    struct SizeClass {
        std::mutex mu;
        std::vector<std::unique_ptr<BYTE[]>> free;
    };
    static int ClassOf(size_t size);

    SizeClass m_classes[kClasses];
};

}  // namespace nexel32
