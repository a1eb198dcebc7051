#include "base/wsemaphore.h"

#include <chrono>

namespace GRAINLIB {

WSemaphore::WSemaphore(long initialCount, long maximumCount)
    : count_(initialCount < 0 ? 0 : initialCount), maximum_(maximumCount) {
    if (count_ > maximum_) count_ = maximum_;
}

BOOL WSemaphore::Release(long count) {
    std::lock_guard<std::mutex> lk(mutex_);
    if (count <= 0 || count > maximum_ - count_) return FALSE;
    count_ += count;
    if (count == 1) {
        cv_.notify_one();
    } else {
        cv_.notify_all();
    }
    return TRUE;
}

DWORD WSemaphore::Wait(DWORD ms) {
    std::unique_lock<std::mutex> lk(mutex_);
    auto available = [&] { return count_ > 0; };
    if (ms == INFINITE) {
        cv_.wait(lk, available);
    } else if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), available)) {
        return WAIT_TIMEOUT;
    }
    --count_;
    return WAIT_OBJECT_0;
}

}  // namespace GRAINLIB
