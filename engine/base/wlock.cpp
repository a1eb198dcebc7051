#include "base/wlock.h"

namespace GRAINLIB {

void WLock::Lock() { mutex_.lock(); }

void WLock::UnLock() { mutex_.unlock(); }

bool WLock::TryLock() { return mutex_.try_lock(); }

WAutoLock::WAutoLock(WLock* lock) : lock_(lock) {
    if (lock_) lock_->Lock();
}

WAutoLock::~WAutoLock() {
    if (lock_) lock_->UnLock();
}

}  // namespace GRAINLIB
