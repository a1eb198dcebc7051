// Pool of elements that grows in chunks of a fixed count and recycles
// elements through a free list. Chunks are given back only by FreeAll (or
// destruction), so steady traffic allocates nothing. Any thread may allocate
// and free.
//
// Order of the free list: a new chunk's elements are pushed at the head in
// array order (its last element is handed out first); a freed element goes
// to the tail, so freed elements are reused in the order they were freed.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace GRAINLIB {

template <typename T>
class WElementAllocator {
public:
    explicit WElementAllocator(size_t growCount = 10) : m_growCount(growCount ? growCount : 1) {}
    ~WElementAllocator() { FreeAll(); }
    WElementAllocator(const WElementAllocator&) = delete;
    WElementAllocator& operator=(const WElementAllocator&) = delete;

    // A free element (value-initialised when new), or null when the pool was
    // empty and a new chunk could not be had.
    T* Alloc() {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_free.empty() && !Grow(m_growCount)) return nullptr;
        T* e = m_free.front();
        m_free.pop_front();
        return e;
    }

    // Gives an element back (null is ignored).
    void Free(T* e) {
        if (!e) return;
        std::lock_guard<std::mutex> lk(m_mu);
        m_free.push_back(e);
    }

    // Deletes every chunk; every element ever handed out becomes invalid.
    void FreeAll() {
        std::lock_guard<std::mutex> lk(m_mu);
        m_free.clear();
        m_chunks.clear();
        m_total = 0;
    }

    // Elements ever allocated (the sum of the chunks).
    size_t Total() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_total;
    }
    size_t FreeCount() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_free.size();
    }
    size_t ChunkCount() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_chunks.size();
    }

private:
    // Under the lock.
    bool Grow(size_t n) {
        std::unique_ptr<T[]> chunk(new (std::nothrow) T[n]());
        if (!chunk) return false;
        for (size_t i = 0; i < n; ++i) m_free.push_front(&chunk[i]);
        m_chunks.push_back(std::move(chunk));
        m_total += n;
        return true;
    }

    const size_t m_growCount;
    mutable std::mutex m_mu;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::deque<T*> m_free;
    size_t m_total = 0;
};

}  // namespace GRAINLIB
