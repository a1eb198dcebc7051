/*
 * Keeps the records of the conference's users by user id, together with two indexes: access id to
 * user id, and bound terminal to its owner. AddUser, ModifyUser, UserOffline and RemoveUser also
 * maintain m_dataUserId, the user whose DataState is 2, so the data user can be found without a
 * scan. Lists are made by filtering the records and sorting copies with CompareUser, which puts
 * the local user first; SetLocalUserID therefore affects both order and filtering. Lookups return
 * 1 with a copy, or 0 with the output untouched.
 */
#include "conference/usermanager.h"

#include <algorithm>

#include "sdk/tracelog.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Code-unit comparison, as wcscmp does it on UTF-16.
int CompareText(const std::u16string& a, const std::u16string& b) { return Sign(a.compare(b)); }

// "first/second" becomes "first second", the parts kept apart; a name without
// a slash, or ending in one, stays as it is.
void FormatName(RoomUserInfo& info) {
    std::u16string& name = info.DisplayName;
    if (name.empty()) return;
    // The last slash splits the name: "a/b/c" gives the parts "a/b" and "c" and is shown as "a/b
    // c".
    const size_t slash = name.rfind(u'/');
    if (slash == std::u16string::npos || slash + 1 == name.size()) return;
    info.NamePart1 = name.substr(0, slash);
    info.NamePart2 = name.substr(slash + 1);
    name = info.NamePart1 + u" " + info.NamePart2;
}

// Each entry's level: one more than its parent's when the parent comes
// earlier in the list, else 1.
void ComputeLevels(std::list<DeptNodeInfo>& tree) {
    // The inner loop ends at the entry itself, so a parent listed later is not seen and a circular
    // list still terminates. In the order A, B under A, C under B the levels are 1, 2, 3; with C
    // placed before B, C gets 1.
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        it->Level = 1;
        for (auto parent = tree.begin(); parent != it; ++parent) {
            if (parent->ID == it->ParentID) {
                it->Level = parent->Level + 1;
                break;
            }
        }
    }
}

}  // namespace

CUserManager::~CUserManager() { Clear(); }

// A negative result puts a first. The keys are tried in turn and a later one counts only when all
// earlier ones are equal: local user, online before offline, SeatList, higher UserLevel, higher
// Right, then name.
int CUserManager::CompareUser(const RoomUserInfo& a, const RoomUserInfo& b) const {
    // The local user first. Two records of the local user are equal, so the
    // order stays a strict weak ordering.
    const bool aLocal = a.UserID == m_localUserId;
    const bool bLocal = b.UserID == m_localUserId;
    if (aLocal || bLocal) return aLocal == bLocal ? 0 : (aLocal ? -1 : 1);

    if (a.Offline != b.Offline) return a.Offline < b.Offline ? -1 : 1;

    // A SeatList of 0 goes behind all other values. The rest compare as signed numbers, so
    // 0xFFFFFFFF counts as -1 and comes before 1.
    if (a.SeatList != b.SeatList) {
        if (a.SeatList == 0) return 1;
        if (b.SeatList == 0) return -1;
        return static_cast<int32_t>(a.SeatList) < static_cast<int32_t>(b.SeatList) ? -1 : 1;
    }

    if (a.UserLevel != b.UserLevel) return a.UserLevel > b.UserLevel ? -1 : 1;
    if (a.Right != b.Right) return a.Right > b.Right ? -1 : 1;
    return CompareText(a.DisplayName, b.DisplayName);
}

// An unknown id sorts before a known one, and two unknown ids are equal.
int CUserManager::CompareUser(DWORD idA, DWORD idB) const {
    auto a = m_users.find(idA);
    auto b = m_users.find(idB);
    if (a == m_users.end()) return b == m_users.end() ? 0 : -1;
    if (b == m_users.end()) return 1;
    return CompareUser(a->second, b->second);
}

// std::sort needs CompareUser to stay a strict weak ordering: a new key must return 0 for equal
// values. The sort is not stable, so records equal in all keys may come out in either order.
void CUserManager::SortUserList(std::vector<RoomUserInfo>& users) const {
    std::sort(users.begin(), users.end(),
              [this](const RoomUserInfo& a, const RoomUserInfo& b) { return CompareUser(a, b) < 0; });
}

// Levels are computed on the stored copy, so those in the argument are overwritten and the
// caller's list stays as it was.
void CUserManager::SetNodeList(const std::list<DeptNodeInfo>& nodes) {
    m_nodeList = nodes;
    ComputeLevels(m_nodeList);
}

void CUserManager::SetDeptList(const std::list<DeptNodeInfo>& departments) {
    m_deptList = departments;
    ComputeLevels(m_deptList);
}

int CUserManager::GetNodeList(std::list<DeptNodeInfo>& out) const {
    out = m_nodeList;
    return 1;
}

int CUserManager::GetDeptList(std::list<DeptNodeInfo>& out) const {
    out = m_deptList;
    return 1;
}

void CUserManager::SetShowUserTree(int show) { m_showUserTree = show; }

int CUserManager::GetShowUserTree() const { return m_showUserTree; }

// The tree is made of departments, which matches GetUserTreeParentNodeID naming a user's
// department as the parent.
int CUserManager::GetUserTreeNodeList(std::list<DeptNodeInfo>& out) const { return GetDeptList(out); }

std::u16string CUserManager::GetUserTreeParentNodeID(const RoomUserInfo& info) const { return info.DeptID; }

int CUserManager::GetLocalUser(RoomUserInfo& out) const { return GetUser(m_localUserId, out); }

int CUserManager::GetUserByUserName(const char16_t* name, RoomUserInfo& out) const {
    if (name == nullptr) return 0;
    for (const auto& entry : m_users) {
        if (entry.second.Name == name) {
            out = entry.second;
            return 1;
        }
    }
    return 0;
}

int CUserManager::GetUser(DWORD userId, RoomUserInfo& out) const {
    auto it = m_users.find(userId);
    if (it == m_users.end()) return 0;
    out = it->second;
    return 1;
}

int CUserManager::GetAccessUser(DWORD accessId, RoomUserInfo& out) const {
    auto it = m_accessIndex.find(accessId);
    return it != m_accessIndex.end() ? GetUser(it->second, out) : 0;
}

// Takes the id of a bound terminal and returns its owner, in the direction in which AddUser fills
// m_boundIndex.
int CUserManager::GetBindUser(DWORD userId, RoomUserInfo& out) const {
    auto it = m_boundIndex.find(userId);
    return it != m_boundIndex.end() ? GetUser(it->second, out) : 0;
}

// The caller's record changes too, since FormatName rewrites its names before it is copied.
int CUserManager::ModifyUser(DWORD userId, RoomUserInfo& info) {
    auto it = m_users.find(userId);
    if (it == m_users.end()) {
        FRAMEWORKSDK::TraceLog(u"<CUserManager::ModifyUser> unknown dwUserID=%u, ignored\n", userId);
        return 0;
    }
    FormatName(info);
    it->second = info;
    // A user who leaves DataState 2 gives up the data role only if he holds it; a user who enters
    // state 2 takes it from whoever had it. Another user's change to a different state leaves the
    // holder alone.
    if (info.UserID == m_dataUserId && info.DataState != 2) m_dataUserId = 0;
    if (info.DataState == 2) m_dataUserId = info.UserID;
    return 1;
}

void CUserManager::RemoveUser(DWORD userId) {
    auto it = m_users.find(userId);
    if (it != m_users.end()) {
        // When a bound terminal leaves, its owner's BindTerminal mark is taken back. The owner may
        // have left earlier, hence the second lookup.
        auto bound = m_boundIndex.find(userId);
        if (bound != m_boundIndex.end()) {
            auto owner = m_users.find(bound->second);
            if (owner != m_users.end()) owner->second.BindTerminal = 0;
            m_boundIndex.erase(bound);
        }
        // Must come before the record is erased, because the access id is read from it.
        m_accessIndex.erase(it->second.AccessID);
        m_users.erase(it);
    } else {
        FRAMEWORKSDK::TraceLog(u"<CUserManager::RemoveUser> unknown dwUserID=%u, ignored\n", userId);
    }
    if (userId == m_dataUserId) m_dataUserId = 0;
}

void CUserManager::AddUser(RoomUserInfo& info) {
    FormatName(info);
    m_users.emplace(info.UserID, info);  // an existing record is kept
    m_accessIndex[info.AccessID] = info.UserID;

    // The owner has to be added before its terminal, since the link is made here and not when the
    // owner arrives. With owner 10 under access id 500, adding terminal 20 with BindAccessID 500
    // sets m_boundIndex[20] to 10 and marks user 10.
    if (info.TerminalType == 8 && info.BindAccessID != 0) {
        auto owner = m_accessIndex.find(info.BindAccessID);
        if (owner != m_accessIndex.end()) {
            m_boundIndex[info.UserID] = owner->second;
            auto stored = m_users.find(owner->second);
            if (stored != m_users.end()) stored->second.BindTerminal = 1;
        }
    }

    if (info.DataState == 2) m_dataUserId = info.UserID;
    if (info.Right == 3) m_hostUserId = info.UserID;
}

// The record stays, so the name and rights of someone who left can still be looked up and listed;
// only the live states are reset.
void CUserManager::UserOffline(DWORD userId) {
    auto it = m_users.find(userId);
    if (it != m_users.end()) {
        RoomUserInfo& user = it->second;
        user.Offline = 1;
        user.DataState = 0;
        user.VNCState = 0;
        user.GroupState = 0;
        user.WBMarkState = 0;
        user.Audio.HasAudio = 0;
        user.Audio.State = 0;
    } else {
        FRAMEWORKSDK::TraceLog(u"<CUserManager::UserOffline> unknown dwUserID=%u, ignored\n", userId);
    }
    if (userId == m_dataUserId) m_dataUserId = 0;
}

DWORD CUserManager::GetHostUserID() const { return m_hostUserId; }

DWORD CUserManager::GetLocalUserID() const { return m_localUserId; }

void CUserManager::SetLocalUserID(DWORD userId) { m_localUserId = userId; }

void CUserManager::SetLocalHostID(DWORD hostId) { m_localHostId = hostId; }

DWORD CUserManager::GetLocalHostID() const { return m_localHostId; }

DWORD CUserManager::GetDataUserID() const { return m_dataUserId; }

// Works from the records themselves and not from m_dataUserId.
DWORD CUserManager::GetPresenterID() const {
    for (const auto& entry : m_users) {
        if (entry.second.DataState == 2) return entry.first;
    }
    return 0;
}

DWORD CUserManager::GetUserCount() const { return static_cast<DWORD>(m_users.size()); }

// Terminals of type 8 are left out, so a user with a bound terminal counts once.
DWORD CUserManager::GetOnlineUserCount() const {
    DWORD count = 0;
    for (const auto& entry : m_users) {
        if (entry.second.Offline == 0 && entry.second.TerminalType != 8) ++count;
    }
    return count;
}

void CUserManager::GetUserList(std::vector<RoomUserInfo>& out, DWORD flags) const { GetUserRightList(out, 0, flags); }

// Each flag lets in a group that is otherwise left out, and a right of 0 means any right. Results
// are appended, and the sort then covers the whole vector, including what the caller already had
// in it.
void CUserManager::GetUserRightList(std::vector<RoomUserInfo>& out, int right, DWORD flags) const {
    for (const auto& entry : m_users) {
        const RoomUserInfo& user = entry.second;
        if (!(flags & kUserListWithOffline) && user.Offline != 0) continue;
        if (!(flags & kUserListWithGrouped) && user.GroupState != 0) continue;
        if (!(flags & kUserListWithLocal) && user.UserID == m_localUserId) continue;
        if (right != 0 && user.Right != right) continue;
        out.push_back(user);
    }
    SortUserList(out);
}

// Matches part of the display name, case included. An empty text matches every online user whose
// Right is not 1; the results are not sorted.
void CUserManager::SearchUser(const char16_t* text, std::vector<RoomUserInfo>& out) const {
    if (text == nullptr) return;
    for (const auto& entry : m_users) {
        const RoomUserInfo& user = entry.second;
        if (user.Offline != 0 || user.Right == 1) continue;
        if (user.DisplayName.find(text) != std::u16string::npos) out.push_back(user);
    }
}

int CUserManager::GetDataUser(RoomUserInfo& out) const { return m_dataUserId != 0 ? GetUser(m_dataUserId, out) : 0; }

int CUserManager::HasDataUser() const { return m_dataUserId != 0 ? 1 : 0; }

void CUserManager::Clear() {
    m_users.clear();
    m_deptList.clear();
    m_nodeList.clear();
    m_dataUserId = 0;
}

// Clears only the receive mark, through the reference to each user's channel map; the channels and
// their states stay.
void CUserManager::ResetVideoRecvState() {
    for (auto& entry : m_users) {
        for (auto& channel : entry.second.VideoChannels.GetChannelMap()) channel.second.Receiving = 0;
    }
}
