#include "conference/confsenderrights.h"

void CConfSenderRights::Reset() {
    m_users.clear();
    m_chairId = 0;
}

void CConfSenderRights::SetChairID(DWORD userId) { m_chairId = userId; }

void CConfSenderRights::SetUserRight(DWORD userId, BYTE right) { m_users[userId].right = right; }

void CConfSenderRights::SetUserVNCState(DWORD userId, BYTE state) { m_users[userId].vncState = state; }

void CConfSenderRights::RemoveUser(DWORD userId) { m_users.erase(userId); }

bool CConfSenderRights::IsControlMessage(int subId) {
    switch (subId) {
        case 6701:  // remote control of a shared screen
        case 6702:  // camera control
        case 6705:  // video parameters
        case 6707:  // virtual video device
        case 6710:  // camera-control parameters
        case 6735:  // audio parameters
            return true;
        default:
            return false;
    }
}

bool CConfSenderRights::IsHostOrChair(DWORD userId) const {
    if (userId == 0) return false;
    if (m_chairId != 0 && userId == m_chairId) return true;
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second.right == kHostRight;
}

bool CConfSenderRights::MayAct(DWORD src, int subId, int state) const {
    if (!IsControlMessage(subId)) return true;
    if (IsHostOrChair(src)) return true;
    if (subId != 6701) return false;
    auto it = m_users.find(src);
    if (it == m_users.end()) return false;
    switch (state) {
        case 0:  // released, refused or withdrawn
        case 1:  // asked for; the local user answers
            return true;
        case 2:  // granted: only the one who shares
            return it->second.vncState != 0;
        default:
            return false;
    }
}
