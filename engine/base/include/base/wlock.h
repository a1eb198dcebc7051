// A re-entrant lock and its scoped holder.
#pragma once

#include <mutex>

namespace GRAINLIB {

// The owning thread may lock again; it unlocks as often as it locked.
class WLock {
public:
    WLock() = default;
    virtual ~WLock() = default;
    WLock(const WLock&) = delete;
    WLock& operator=(const WLock&) = delete;

    void Lock();
    void UnLock();
    bool TryLock();

private:
    std::recursive_mutex m_mutex;
};

// Holds the lock for its scope; a null lock is ignored.
class WAutoLock {
public:
    explicit WAutoLock(WLock* lock);
    virtual ~WAutoLock();
    WAutoLock(const WAutoLock&) = delete;
    WAutoLock& operator=(const WAutoLock&) = delete;

private:
    WLock* m_lock;
};

}  // namespace GRAINLIB
