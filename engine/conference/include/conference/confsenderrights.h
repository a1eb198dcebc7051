// Who may make this client act on a relayed message that controls its screen
// sharing, camera or devices. The room server stamps the sender of every relay
// ("SrcUserID"); the sender's role is what the same server said about that
// user in the room messages read before: its right (3: host) from the users
// lists and state changes, its screen-sharing state, and the room's chair.
#pragma once

#include <map>

#include "platform/wintypes.h"

class CConfSenderRights {
public:
    static constexpr BYTE kHostRight = 3;

    // Forgets every user and the chair (a new room login).
    void Reset();
    void SetChairID(DWORD userId);
    void SetUserRight(DWORD userId, BYTE right);
    void SetUserVNCState(DWORD userId, BYTE state);
    void RemoveUser(DWORD userId);

    // Relayed sub-numbers that act on the receiving client's devices.
    static bool IsControlMessage(int subId);
    // Whether a relay `subId` from `src` may be acted on. `state` is the
    // remote-control state of 6701 and is not used for other numbers.
    // 6702, 6705, 6707, 6710, 6735: the host or the chair only.
    // 6701: the host or the chair; besides, any participant in the room may
    // ask for or give back control (1, 0), and one who shares its screen
    // may grant it (2) - the local user still decides on each request.
    bool MayAct(DWORD src, int subId, int state) const;

    bool IsHostOrChair(DWORD userId) const;

private:
    struct Role {
        BYTE right = 0;
        BYTE vncState = 0;
    };
    std::map<DWORD, Role> m_users;
    DWORD m_chairId = 0;
};
