// A counting semaphore.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/wintypes.h"

namespace GRAINLIB {

class WSemaphore {
public:
    WSemaphore(long initialCount, long maximumCount);
    virtual ~WSemaphore() = default;
    WSemaphore(const WSemaphore&) = delete;
    WSemaphore& operator=(const WSemaphore&) = delete;

    // Adds `count`; FALSE (and no change) when it is not positive or would
    // take the count above the maximum.
    BOOL Release(long count);
    // Takes one count: WAIT_OBJECT_0, or WAIT_TIMEOUT after `ms` (INFINITE
    // waits without limit).
    DWORD Wait(DWORD ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_count;
    long m_maximum;
};

}  // namespace GRAINLIB
