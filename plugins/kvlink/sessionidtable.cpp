#include "kvlink/sessionidtable.h"

CSessionIdTable::CSessionIdTable() : used_(kCount, 0) {}

void CSessionIdTable::Reset(DWORD cursor) {
    std::lock_guard<std::mutex> lk(mu_);
    std::fill(used_.begin(), used_.end(), 0);
    cursor_ = cursor % kCount;
}

WORD CSessionIdTable::Alloc() {
    std::lock_guard<std::mutex> lk(mu_);
    for (DWORD tries = 0; tries < kCount && used_[cursor_]; ++tries) cursor_ = (cursor_ + 1) % kCount;
    if (used_[cursor_]) return 0;
    used_[cursor_] = 1;
    const WORD id = static_cast<WORD>(cursor_ + 1);
    cursor_ = (cursor_ + 1) % kCount;
    return id;
}

bool CSessionIdTable::Take(WORD id) {
    if (id == 0) return false;
    std::lock_guard<std::mutex> lk(mu_);
    if (used_[id - 1]) return false;
    used_[id - 1] = 1;
    return true;
}

void CSessionIdTable::Free(WORD id) {
    if (id == 0) return;
    std::lock_guard<std::mutex> lk(mu_);
    used_[id - 1] = 0;
}

bool CSessionIdTable::InUse(WORD id) const {
    if (id == 0) return false;
    std::lock_guard<std::mutex> lk(mu_);
    return used_[id - 1] != 0;
}

DWORD CSessionIdTable::Cursor() const {
    std::lock_guard<std::mutex> lk(mu_);
    return cursor_;
}
