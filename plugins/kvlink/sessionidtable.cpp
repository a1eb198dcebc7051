/*
 * Hands out, reserves and takes back session ids under one mutex. Id n lives in slot n - 1, and
 * the checks for 0 keep that index from going below the vector.
 */
#include "sessionidtable.h"

CSessionIdTable::CSessionIdTable() : m_used(kCount, 0) {}

void CSessionIdTable::Reset(DWORD cursor) {
    std::lock_guard<std::mutex> lk(m_mu);
    std::fill(m_used.begin(), m_used.end(), 0);
    m_cursor = cursor % kCount;
}

WORD CSessionIdTable::Alloc() {
    std::lock_guard<std::mutex> lk(m_mu);
    // After 65535 steps the cursor is back where it began, so a slot still used here means the
    // table is full.
    for (DWORD tries = 0; tries < kCount && m_used[m_cursor]; ++tries) m_cursor = (m_cursor + 1) % kCount;
    if (m_used[m_cursor]) return 0;
    m_used[m_cursor] = 1;
    const WORD id = static_cast<WORD>(m_cursor + 1);
    // Cursor 65534 yields id 65535 and wraps to 0.
    m_cursor = (m_cursor + 1) % kCount;
    return id;
}

bool CSessionIdTable::Take(WORD id) {
    if (id == 0) return false;
    std::lock_guard<std::mutex> lk(m_mu);
    if (m_used[id - 1]) return false;
    m_used[id - 1] = 1;
    return true;
}

void CSessionIdTable::Free(WORD id) {
    if (id == 0) return;
    std::lock_guard<std::mutex> lk(m_mu);
    m_used[id - 1] = 0;
}

bool CSessionIdTable::InUse(WORD id) const {
    if (id == 0) return false;
    std::lock_guard<std::mutex> lk(m_mu);
    return m_used[id - 1] != 0;
}

DWORD CSessionIdTable::Cursor() const {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_cursor;
}
