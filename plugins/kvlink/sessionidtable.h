// The 16-bit session identifiers 1 to 65535 (0 means none): a used flag per
// identifier and a cursor that walks forward, so a freed identifier is not
// handed out again at once.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/wintypes.h"

class CSessionIdTable {
public:
    static constexpr DWORD kCount = 65535;

    CSessionIdTable();

    // Clears every flag and puts the cursor at `cursor` (0 to 65534).
    void Reset(DWORD cursor);
    // A free identifier, now marked used, or 0 when all are in use.
    WORD Alloc();
    // Marks `id` used; false when it already was (or is 0).
    bool Take(WORD id);
    void Free(WORD id);
    bool InUse(WORD id) const;
    DWORD Cursor() const;

private:
    mutable std::mutex m_mu;
    std::vector<BYTE> m_used;
    DWORD m_cursor = 0;
};
