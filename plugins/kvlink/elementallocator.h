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
    explicit WElementAllocator(size_t growCount = 10) : growCount_(growCount ? growCount : 1) {}
    ~WElementAllocator() { FreeStorage(); }
    WElementAllocator(const WElementAllocator&) = delete;
    WElementAllocator& operator=(const WElementAllocator&) = delete;

    // An element from the free list, or null when a new block cannot be had.
    T* Get() {
        std::lock_guard<std::mutex> lk(mu_);
        if (free_.empty() && !growLocked()) return nullptr;
        T* e = free_.front();
        free_.pop_front();
        return e;
    }

    void Put(T* e) {
        if (!e) return;
        std::lock_guard<std::mutex> lk(mu_);
        free_.push_back(e);
    }

    // Destroys every element; elements handed out before are invalid after.
    void FreeStorage() {
        std::lock_guard<std::mutex> lk(mu_);
        free_.clear();
        blocks_.clear();
        total_ = 0;
    }

    size_t Total() const {
        std::lock_guard<std::mutex> lk(mu_);
        return total_;
    }
    size_t FreeCount() const {
        std::lock_guard<std::mutex> lk(mu_);
        return free_.size();
    }
    size_t BlockCount() const {
        std::lock_guard<std::mutex> lk(mu_);
        return blocks_.size();
    }

private:
    bool growLocked() {
        std::unique_ptr<T[]> block(new (std::nothrow) T[growCount_]);
        if (!block) return false;
        for (size_t i = 0; i < growCount_; ++i) free_.push_back(&block[i]);
        blocks_.push_back(std::move(block));
        total_ += growCount_;
        return true;
    }

    const size_t growCount_;
    mutable std::mutex mu_;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::deque<T*> free_;
    size_t total_ = 0;
};

}  // namespace GRAINLIB
