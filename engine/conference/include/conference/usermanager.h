// The participants of one room, keyed by user id, with the access-id and
// bound-terminal indexes and the organisation trees. UI thread only; no lock.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "conference/iusermanager.h"

// Stores one room's participants as whole records by user id and answers lookups with copies. The
// two index maps hold only ids, so a search by access id or terminal needs a second lookup in the
// record map. Adding, changing or removing a participant therefore has to keep the indexes in
// step. Clear keeps indexes and ids, so an index hit does not prove that the record still exists.
class CUserManager : public IUserManager {
public:
    CUserManager() = default;
    // All members are held by value, so a copy has its own records, indexes and trees. Declaring
    // the copy operations suppresses implicit moves, so std::move copies as well.
    CUserManager(const CUserManager&) = default;
    CUserManager& operator=(const CUserManager&) = default;

    int CompareUser(const RoomUserInfo& a, const RoomUserInfo& b) const override;
    int CompareUser(DWORD idA, DWORD idB) const override;
    void SortUserList(std::vector<RoomUserInfo>& users) const override;
    void SetNodeList(const std::list<DeptNodeInfo>& nodes) override;
    void SetDeptList(const std::list<DeptNodeInfo>& departments) override;
    int GetNodeList(std::list<DeptNodeInfo>& out) const override;
    int GetDeptList(std::list<DeptNodeInfo>& out) const override;
    void SetShowUserTree(int show) override;
    int GetShowUserTree() const override;
    int GetUserTreeNodeList(std::list<DeptNodeInfo>& out) const override;
    std::u16string GetUserTreeParentNodeID(const RoomUserInfo& info) const override;
    int GetLocalUser(RoomUserInfo& out) const override;
    int GetUserByUserName(const char16_t* name, RoomUserInfo& out) const override;
    int GetUser(DWORD userId, RoomUserInfo& out) const override;
    int GetAccessUser(DWORD accessId, RoomUserInfo& out) const override;
    int GetBindUser(DWORD userId, RoomUserInfo& out) const override;
    int ModifyUser(DWORD userId, RoomUserInfo& info) override;
    void RemoveUser(DWORD userId) override;
    void AddUser(RoomUserInfo& info) override;
    void UserOffline(DWORD userId) override;
    DWORD GetHostUserID() const override;
    DWORD GetLocalUserID() const override;
    void SetLocalUserID(DWORD userId) override;
    void SetLocalHostID(DWORD hostId) override;
    DWORD GetLocalHostID() const override;
    DWORD GetDataUserID() const override;
    DWORD GetPresenterID() const override;
    DWORD GetUserCount() const override;
    DWORD GetOnlineUserCount() const override;
    void GetUserList(std::vector<RoomUserInfo>& out, DWORD flags) const override;
    void GetUserRightList(std::vector<RoomUserInfo>& out, int right, DWORD flags) const override;
    void SearchUser(const char16_t* text, std::vector<RoomUserInfo>& out) const override;
    int GetDataUser(RoomUserInfo& out) const override;
    int HasDataUser() const override;
    void Clear() override;

    // Delete through a CUserManager pointer; the interface's destructor is protected.
    virtual ~CUserManager();
    // Clears the receiving flag of every video channel of every participant.
    virtual void ResetVideoRecvState();

    // Always 2 (department tree).
    int GetTreeKind() const { return m_treeKind; }

private:
    int m_showUserTree = 0;
    int m_treeKind = 2;
    // Iteration runs in ascending user id, which is not the participant order of CompareUser, so
    // lists need sorting.
    std::map<DWORD, RoomUserInfo> m_users;
    std::map<DWORD, DWORD> m_accessIndex;  // access id -> user id
    // If terminal 12 is bound to participant 7, the entry is 12 -> 7 and GetBindUser(12) looks for
    // record 7.
    std::map<DWORD, DWORD> m_boundIndex;   // terminal's user id -> participant's user id
    std::list<DeptNodeInfo> m_nodeList;
    std::list<DeptNodeInfo> m_deptList;
    DWORD m_localUserId = 0;
    DWORD m_dataUserId = 0;
    DWORD m_localHostId = 0;
    // Has no setter in the interface, unlike m_localHostId, which SetLocalHostID supplies.
    DWORD m_hostUserId = 0;
};
