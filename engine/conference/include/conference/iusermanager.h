// The participants of one room as the rest of the system sees them: lookups
// hand out copies, lists come in one fixed participant order. Used on the UI
// thread only; no lock.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "conference/confrecords.h"
#include "platform/wintypes.h"

// Flags of GetUserList and GetUserRightList.
constexpr DWORD kUserListWithOffline = 1;  // offline participants included
constexpr DWORD kUserListWithGrouped = 2;  // participants in a breakout room included
constexpr DWORD kUserListWithLocal = 4;    // the local user included

class IUserManager {
public:
    // Participant order: negative when a comes first, 0 when neither does.
    virtual int CompareUser(const RoomUserInfo& a, const RoomUserInfo& b) const = 0;
    // The stored records: -1 when only idA is unknown, 1 when only idB is,
    // 0 when both are; else as above.
    virtual int CompareUser(DWORD idA, DWORD idB) const = 0;
    virtual void SortUserList(std::vector<RoomUserInfo>& users) const = 0;

    // Organisation trees from the room log-in; each entry's Level is computed.
    virtual void SetNodeList(const std::list<DeptNodeInfo>& nodes) = 0;
    virtual void SetDeptList(const std::list<DeptNodeInfo>& departments) = 0;
    virtual int GetNodeList(std::list<DeptNodeInfo>& out) const = 0;
    virtual int GetDeptList(std::list<DeptNodeInfo>& out) const = 0;
    virtual void SetShowUserTree(int show) = 0;
    virtual int GetShowUserTree() const = 0;
    // The tree the user list is grouped by (the department tree).
    virtual int GetUserTreeNodeList(std::list<DeptNodeInfo>& out) const = 0;
    // The participant's department id in that tree.
    virtual std::u16string GetUserTreeParentNodeID(const RoomUserInfo& info) const = 0;

    // Lookups copy into out and return 1; 0 (out untouched) when not found.
    virtual int GetLocalUser(RoomUserInfo& out) const = 0;
    virtual int GetUserByUserName(const char16_t* name, RoomUserInfo& out) const = 0;
    virtual int GetUser(DWORD userId, RoomUserInfo& out) const = 0;
    virtual int GetAccessUser(DWORD accessId, RoomUserInfo& out) const = 0;
    // The participant that the terminal with this user id is bound to.
    virtual int GetBindUser(DWORD userId, RoomUserInfo& out) const = 0;

    // Changes. AddUser and ModifyUser rewrite a "first/second" display name in
    // info as "first second" before storing it.
    virtual int ModifyUser(DWORD userId, RoomUserInfo& info) = 0;
    virtual void RemoveUser(DWORD userId) = 0;
    virtual void AddUser(RoomUserInfo& info) = 0;
    virtual void UserOffline(DWORD userId) = 0;

    virtual DWORD GetHostUserID() const = 0;
    virtual DWORD GetLocalUserID() const = 0;
    virtual void SetLocalUserID(DWORD userId) = 0;
    virtual void SetLocalHostID(DWORD hostId) = 0;
    virtual DWORD GetLocalHostID() const = 0;
    virtual DWORD GetDataUserID() const = 0;
    virtual DWORD GetPresenterID() const = 0;
    // All participants, offline ones included.
    virtual DWORD GetUserCount() const = 0;
    // Participants online and not bound terminals.
    virtual DWORD GetOnlineUserCount() const = 0;

    // Append matching participants to out, then sort out as a whole.
    virtual void GetUserList(std::vector<RoomUserInfo>& out, DWORD flags) const = 0;
    // As GetUserList, limited to one right (0: any right).
    virtual void GetUserRightList(std::vector<RoomUserInfo>& out, int right, DWORD flags) const = 0;
    // Online participants (right 1 left out) whose display name contains text;
    // appended in ascending user id, not sorted.
    virtual void SearchUser(const char16_t* text, std::vector<RoomUserInfo>& out) const = 0;
    virtual int GetDataUser(RoomUserInfo& out) const = 0;
    virtual int HasDataUser() const = 0;
    // Forgets the participants and trees; the indexes and ids are kept.
    virtual void Clear() = 0;

protected:
    ~IUserManager() = default;
};
