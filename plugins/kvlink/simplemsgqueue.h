// One session's event queue: a bounded FIFO of element pointers with an
// atomic count that readers may test without the lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>

namespace GRAINLIB {

template <typename T>
class SimpleMsgQueue {
public:
    static constexpr size_t kDefaultCapacity = 1000;

    explicit SimpleMsgQueue(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
    SimpleMsgQueue(const SimpleMsgQueue&) = delete;
    SimpleMsgQueue& operator=(const SimpleMsgQueue&) = delete;

    size_t Capacity() const { return capacity_; }
    size_t Count() const { return count_.load(std::memory_order_acquire); }

    void Open(void* owner) {
        std::lock_guard<std::mutex> lk(mu_);
        owner_ = owner;
        closed_ = false;
        paused_.store(false, std::memory_order_release);
    }

    // Fails when closed or full.
    bool Push(T* e) {
        std::lock_guard<std::mutex> lk(mu_);
        if (closed_ || items_.size() >= capacity_) return false;
        items_.push_back(e);
        count_.store(items_.size(), std::memory_order_release);
        return true;
    }

    // Ignores the capacity: for data that the peer already holds as delivered
    // (acknowledged), which must not be dropped. The caller pauses reading so
    // the overshoot stays bounded by what the host had read already.
    bool PushOverCapacity(T* e) {
        std::lock_guard<std::mutex> lk(mu_);
        if (closed_) return false;
        items_.push_back(e);
        count_.store(items_.size(), std::memory_order_release);
        return true;
    }

    // Null when closed or empty.
    T* Pop() {
        std::lock_guard<std::mutex> lk(mu_);
        if (closed_ || items_.empty()) return nullptr;
        T* e = items_.front();
        items_.pop_front();
        count_.store(items_.size(), std::memory_order_release);
        return e;
    }

    // Takes every queued element regardless of the closed flag.
    template <typename F>
    void Drain(F&& each) {
        std::deque<T*> items;
        {
            std::lock_guard<std::mutex> lk(mu_);
            items.swap(items_);
            count_.store(0, std::memory_order_release);
        }
        for (T* e : items) each(e);
    }

    // Marks the queue closed and forgets its owner and paused state.
    void Close() {
        std::lock_guard<std::mutex> lk(mu_);
        closed_ = true;
        paused_.store(false, std::memory_order_release);
        owner_ = nullptr;
    }

    bool IsClosed() const {
        std::lock_guard<std::mutex> lk(mu_);
        return closed_;
    }
    void* Owner() const {
        std::lock_guard<std::mutex> lk(mu_);
        return owner_;
    }
    void SetOwner(void* owner) {
        std::lock_guard<std::mutex> lk(mu_);
        owner_ = owner;
    }
    bool IsPaused() const { return paused_.load(std::memory_order_acquire); }
    void SetPaused(bool on) { paused_.store(on, std::memory_order_release); }

private:
    const size_t capacity_;
    std::atomic<size_t> count_{0};
    mutable std::mutex mu_;
    std::deque<T*> items_;
    void* owner_ = nullptr;
    std::atomic<bool> paused_{false};
    bool closed_ = true;
};

}  // namespace GRAINLIB
