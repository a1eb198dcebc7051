// MeetingeeTable: the cached invitee addresses. The database issue keeps them.
#pragma once

class MeetingeeTable {
public:
    static void save() {}
};
