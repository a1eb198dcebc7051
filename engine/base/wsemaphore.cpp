/*
 * A counting semaphore built from a counter, a mutex and a condition variable: Release adds
 * permits and wakes waiters, Wait takes one.
 */
#include "base/wsemaphore.h"

#include <chrono>

namespace GRAINLIB {

WSemaphore::WSemaphore(long initialCount, long maximumCount)
    : m_count(initialCount < 0 ? 0 : initialCount), m_maximum(maximumCount) {
    if (m_count > m_maximum) m_count = m_maximum;
}

BOOL WSemaphore::Release(long count) {
    std::lock_guard<std::mutex> lk(m_mutex);
    // Comparing with the remaining room avoids overflow in m_count + count. A refused release adds
    // nothing.
    if (count <= 0 || count > m_maximum - m_count) return FALSE;
    m_count += count;
    if (count == 1) {
        m_cv.notify_one();
    } else {
        m_cv.notify_all();
    }
    return TRUE;
}

DWORD WSemaphore::Wait(DWORD ms) {
    std::unique_lock<std::mutex> lk(m_mutex);
    auto available = [&] { return m_count > 0; };
    if (ms == INFINITE) {
        m_cv.wait(lk, available);
    } else if (!m_cv.wait_for(lk, std::chrono::milliseconds(ms), available)) {
        return WAIT_TIMEOUT;
    }
    // The lock is held again here, so the permit just seen cannot be taken by another waiter.
    --m_count;
    return WAIT_OBJECT_0;
}

}  // namespace GRAINLIB
