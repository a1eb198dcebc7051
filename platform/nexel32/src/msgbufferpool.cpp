/*
 * Recycles buffer storage in size classes that are powers of two, each with its own lock and free
 * list, while sizes above the largest class go straight to the heap.
 */
#include "msgbufferpool.h"

#include <new>

namespace nexel32 {

// Rounds up: 100 bytes need the class of 128, unless the smallest class is already larger; -1
// means too large for pooling.
int CMsgBufferPool::ClassOf(size_t size) {
    size_t shift = kMinShift;
    while (shift <= kMaxShift && (size_t{1} << shift) < size) ++shift;
    return shift <= kMaxShift ? static_cast<int>(shift - kMinShift) : -1;
}

std::unique_ptr<BYTE[]> CMsgBufferPool::Get(DWORD capacity, size_t* size) {
    const size_t want = capacity > 0 ? capacity : 1;
    const int c = ClassOf(want);
    if (c < 0) {
        *size = want;
        return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[want]);
    }
    *size = size_t{1} << (kMinShift + static_cast<size_t>(c));
    {
        SizeClass& sc = m_classes[c];
        std::lock_guard<std::mutex> lock(sc.mu);
        if (!sc.free.empty()) {
            std::unique_ptr<BYTE[]> p = std::move(sc.free.back());
            sc.free.pop_back();
            return p;
        }
    }
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[*size]);
}

void CMsgBufferPool::Put(std::unique_ptr<BYTE[]> storage, size_t size) {
    if (!storage) return;
    const int c = ClassOf(size);
    // Only exact class sizes are kept, since Get reports the full class size for a reused block;
    // other storage is freed on return.
    if (c < 0 || (size_t{1} << (kMinShift + static_cast<size_t>(c))) != size) return;
    SizeClass& sc = m_classes[c];
    std::lock_guard<std::mutex> lock(sc.mu);
    // kKeepBytes limits the idle bytes per class, not in total.
    if ((sc.free.size() + 1) * size <= kKeepBytes) sc.free.push_back(std::move(storage));
}

}  // namespace nexel32
