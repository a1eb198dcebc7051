// Pool of elements that grows in blocks and recycles elements through a free
// list; storage is given back only by FreeStorage (at Stop), so the steady
// state of the receive path allocates nothing.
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
    ~WElementAllocator() { FreeStorage(); }
    WElementAllocator(const WElementAllocator&) = delete;
    WElementAllocator& operator=(const WElementAllocator&) = delete;

    // An element from the free list, or null when a new block cannot be had.
    T* Get() {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_free.empty() && !growLocked()) return nullptr;
        T* e = m_free.front();
        m_free.pop_front();
        return e;
    }

    void Put(T* e) {
        if (!e) return;
        std::lock_guard<std::mutex> lk(m_mu);
        m_free.push_back(e);
    }

    // Destroys every element; elements handed out before are invalid after.
    void FreeStorage() {
        std::lock_guard<std::mutex> lk(m_mu);
        m_free.clear();
        m_blocks.clear();
        m_total = 0;
    }

    size_t Total() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_total;
    }
    size_t FreeCount() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_free.size();
    }
    size_t BlockCount() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_blocks.size();
    }

private:
    bool growLocked() {
        std::unique_ptr<T[]> block(new (std::nothrow) T[m_growCount]);
        if (!block) return false;
        for (size_t i = 0; i < m_growCount; ++i) m_free.push_back(&block[i]);
        m_blocks.push_back(std::move(block));
        m_total += m_growCount;
        return true;
    }

    const size_t m_growCount;
    mutable std::mutex m_mu;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::deque<T*> m_free;
    size_t m_total = 0;
};

}  // namespace GRAINLIB
