// Bounded queue of element pointers with a blocking take: any thread may
// push, one consumer pops. A push never blocks and never grows the queue; a
// closed queue refuses every push and every pop returns null at once. The
// queue does not own what it holds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace GRAINLIB {

template <typename T>
class WMsgQueue {
public:
    explicit WMsgQueue(uint32_t capacity) : m_capacity(capacity), m_ring(static_cast<size_t>(capacity) + 1) {}
    ~WMsgQueue() { Close(); }
    WMsgQueue(const WMsgQueue&) = delete;
    WMsgQueue& operator=(const WMsgQueue&) = delete;

    // True when accepted; `countAfter` receives the number of entries after.
    bool Push(T* e, uint32_t* countAfter = nullptr) {
        {
            std::lock_guard<std::mutex> lk(m_mu);
            if (m_closed || m_count >= m_capacity) return false;
            m_ring[m_write] = e;
            m_write = (m_write + 1) % m_ring.size();
            ++m_count;
            if (countAfter) *countAfter = m_count;
        }
        m_cv.notify_one();
        return true;
    }

    // The oldest entry, or null after `ms` milliseconds without one or once
    // the queue is closed (entries left in it stay there); `countAfter`
    // receives the number left.
    T* Pop(uint32_t ms, uint32_t* countAfter = nullptr) {
        std::unique_lock<std::mutex> lk(m_mu);
        if (!m_cv.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_closed || m_count > 0; }))
            return nullptr;
        if (m_closed) return nullptr;
        T* e = m_ring[m_read];
        m_ring[m_read] = nullptr;
        m_read = (m_read + 1) % m_ring.size();
        --m_count;
        if (countAfter) *countAfter = m_count;
        return e;
    }

    // Wakes the waiting consumer; every later call is refused.
    void Close() {
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_closed = true;
        }
        m_cv.notify_all();
    }

    bool IsClosed() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_closed;
    }
    uint32_t Count() const {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_count;
    }

    // Takes the entries left after a close, oldest first, for the owner to
    // give back to their pool.
    std::vector<T*> TakeRemaining() {
        std::lock_guard<std::mutex> lk(m_mu);
        std::vector<T*> out;
        while (m_count > 0) {
            out.push_back(m_ring[m_read]);
            m_read = (m_read + 1) % m_ring.size();
            --m_count;
        }
        return out;
    }

private:
    const uint32_t m_capacity;
    mutable std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_closed = false;
    uint32_t m_count = 0;
    std::vector<T*> m_ring;  // capacity + 1 slots
    size_t m_read = 0;
    size_t m_write = 0;
};

}  // namespace GRAINLIB
