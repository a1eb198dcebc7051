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

    explicit SimpleMsgQueue(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}
    SimpleMsgQueue(const SimpleMsgQueue&) = delete;
    SimpleMsgQueue& operator=(const SimpleMsgQueue&) = delete;

    size_t Capacity() const { return m_capacity; }
    size_t Count() const { return m_count.load(std::memory_order_acquire); }

    void Open(void* owner) {
        std::lock_guard<std::mutex> lk(m_mu);
        m_owner = owner;
        m_closed = false;
        m_paused.store(false, std::memory_order_release);
    }

    // Fails when closed or full.
    bool Push(T* e) {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_closed || m_items.size() >= m_capacity) return false;
        m_items.push_back(e);
        m_count.store(m_items.size(), std::memory_order_release);
        return true;
    }

    // Ignores the capacity: for data that the peer already holds as delivered
    // (acknowledged), which must not be dropped, and for state changes, which
    // the consumer waits for. The caller pauses reading so the overshoot stays
    // bounded by what the host had read already.
    bool PushOverCapacity(T* e) {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_closed) return false;
        m_items.push_back(e);
        m_count.store(m_items.size(), std::memory_order_release);
        return true;
    }

    // Null when closed or empty.
    T* Pop() {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_closed || m_items.empty()) return nullptr;
        T* e = m_items.front();
        m_items.pop_front();
        m_count.store(m_items.size(), std::memory_order_release);
        return e;
    }

    // Takes every queued element regardless of the closed flag.
    template <typename F>
    void Drain(F&& each) {
        std::deque<T*> items;
        {
            std::lock_guard<std::mutex> lk(m_mu);
            items.swap(m_items);
            m_count.store(0, std::memory_order_release);
        }
        for (T* e : items) each(e);
    }

    // Marks the queue closed and forgets its owner and paused state.
    void Close() {
        std::lock_guard<std::mutex> lk(m_mu);
        m_closed = true;
        m_paused.store(false, std::memory_order_release);
        m_owner = nullptr;
    }

    bool IsClosed() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_closed;
    }
    void* Owner() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_owner;
    }
    void SetOwner(void* owner) {
        std::lock_guard<std::mutex> lk(m_mu);
        m_owner = owner;
    }
    bool IsPaused() const { return m_paused.load(std::memory_order_acquire); }
    void SetPaused(bool on) { m_paused.store(on, std::memory_order_release); }

private:
    const size_t m_capacity;
    std::atomic<size_t> m_count{0};
    mutable std::mutex m_mu;
    std::deque<T*> m_items;
    void* m_owner = nullptr;
    std::atomic<bool> m_paused{false};
    bool m_closed = true;
};

}  // namespace GRAINLIB
