/*
 * Wraps a mutex, with a scope guard that holds it for its lifetime and ignores a null lock.
 */
#include "base/wlock.h"

namespace GRAINLIB {

void WLock::Lock() { m_mutex.lock(); }

void WLock::UnLock() { m_mutex.unlock(); }

bool WLock::TryLock() { return m_mutex.try_lock(); }

WAutoLock::WAutoLock(WLock* lock) : m_lock(lock) {
    if (m_lock) m_lock->Lock();
}

WAutoLock::~WAutoLock() {
    if (m_lock) m_lock->UnLock();
}

}  // namespace GRAINLIB
