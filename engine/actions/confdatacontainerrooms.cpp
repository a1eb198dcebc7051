/*
 * Keeps the container's room list, group room list and shared file list, searched front to back by
 * id, and moves the client between the main room and a group room. A move has two halves: a Ready
 * step that stops running media and swaps the current-room state, then a Switch step that starts
 * up on the new state. m_groupRoomMode joins them: the Ready steps flip it, and each Switch step
 * returns 0 under the wrong value. While a group room is current, the main room's state and
 * session id wait in the m_mainRoom members.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "actions/confdatacontainer.h"
#include "actions/confdatacontainerprivate.h"
#include "config/confconfig.h"
#include "kvdocstore/ifilemanager.h"
#include "kvlink/isessionmanager.h"
#include "sketchpad/iwsketchpad.h"

// The container's rooms: the room list, the sessions, the group rooms, the
// room's shared files and the file server.

// ---- rooms ----

void CConfDataContainer::AddRoomListInfo(std::list<RoomInfo>& rooms) {
    m_roomList.insert(m_roomList.end(), rooms.begin(), rooms.end());
}

int CConfDataContainer::GetRoomInfoByRoomID(DWORD roomId, RoomInfo& out) {
    // The first match wins, and `out` stays as it was when nothing matches.
    for (const RoomInfo& room : m_roomList)
        if (room.RoomID == roomId) {
            out = room;
            return 1;
        }
    return 0;
}

int CConfDataContainer::GetRoomInfoByLoginRoomNo(DWORD loginRoomNo, RoomInfo& out) {
    for (const RoomInfo& room : m_roomList)
        if (static_cast<DWORD>(room.LoginRoomNo) == loginRoomNo) {
            out = room;
            return 1;
        }
    return 0;
}

// The lookup writes straight into m_currentRoom, so an unknown id returns 0 and keeps the previous
// room. The result is a copy: later changes to it do not reach the list entry.
int CConfDataContainer::SetCurrentRoomByRoomID(DWORD roomId) { return GetRoomInfoByRoomID(roomId, m_currentRoom); }

int CConfDataContainer::DelRoom(DWORD roomId) {
    for (auto it = m_roomList.begin(); it != m_roomList.end(); ++it)
        if (it->RoomID == roomId) {
            m_roomList.erase(it);
            return 1;
        }
    return 0;
}

void CConfDataContainer::CloseLoginSession() {
    // Id 0 stands for no session. The id is cleared even without a session manager, so a second
    // call does nothing.
    if (m_loginSessionId == 0) return;
    if (m_pSessionManager) m_pSessionManager->CloseSession(m_loginSessionId);
    m_loginSessionId = 0;
}

void CConfDataContainer::CloseMainSession() {
    if (m_mainSessionId == 0) return;
    if (m_pSessionManager) m_pSessionManager->CloseSession(m_mainSessionId);
    m_mainSessionId = 0;
}

void CConfDataContainer::CloseMainRoomSessionID() {
    if (m_mainRoomSessionId == 0) return;
    if (m_pSessionManager) m_pSessionManager->CloseSession(m_mainRoomSessionId);
    m_mainRoomSessionId = 0;
}

void CConfDataContainer::SetKeyCode(const char* keyCode) {
    if (keyCode) m_keyCode = keyCode;
}

void CConfDataContainer::SetWBRoot(const WFILELISTITEM* item) {
    if (item) m_wbRoot = *item;
}

void CConfDataContainer::AddProductList(std::list<ProductInfo>& products) {
    m_productList.insert(m_productList.end(), products.begin(), products.end());
}

// ---- group rooms ----

void CConfDataContainer::AddGroupRoom(const std::list<GroupRoomInfo>& rooms) {
    m_groupRoomList.insert(m_groupRoomList.end(), rooms.begin(), rooms.end());
}

void CConfDataContainer::DelGroupRoom(std::list<DWORD>& roomIds) {
    for (DWORD id : roomIds) {
        for (auto it = m_groupRoomList.begin(); it != m_groupRoomList.end(); ++it)
            if (it->RoomID == id) {
                // The erase invalidates `it`, so the loop has to end here. One entry goes per
                // listed id, and unknown ids are passed over.
                m_groupRoomList.erase(it);
                break;
            }
    }
}

int CConfDataContainer::GetGroupRoomInfo(DWORD roomId, GroupRoomInfo& out) {
    for (const GroupRoomInfo& room : m_groupRoomList)
        if (room.RoomID == roomId) {
            out = room;
            return 1;
        }
    return 0;
}

// A known room gets only its node id, address and token replaced and keeps its other fields, such
// as Theme. An unknown room is appended whole.
void CConfDataContainer::UpdateGroupRoomInfo(const GroupRoomInfo& room) {
    for (GroupRoomInfo& known : m_groupRoomList)
        if (known.RoomID == room.RoomID) {
            known.RoomSrvNodeID = room.RoomSrvNodeID;
            known.SrvAddr = room.SrvAddr;
            known.Token = room.Token;
            return;
        }
    m_groupRoomList.push_back(room);
}

int CConfDataContainer::ReadySwitchGroupRoom(DWORD groupRoomId) {
    if (m_groupRoomMode || m_mainSessionId == 0) return 0;
    GroupRoomInfo group;
    // These checks come before the teardown, so a refusal leaves the running meeting as it is.
    if (!GetGroupRoomInfo(groupRoomId, group) || group.RoomSrvNodeID.empty() || group.SrvAddr.empty()) return 0;
    CTRACE("Starting ReadyFromGrouRoom,GroupRoomID = %d.\n", static_cast<int>(groupRoomId));
    CommonReadySwitchRoom();
    const DWORD localUser = m_userManager.GetLocalUserID();
    // The main session is parked, not closed. Zeroing m_mainSessionId keeps a later
    // CloseMainSession away from it, and the group state has to be written while the session is
    // still the current one.
    if (m_mainSessionId != 0) {
        m_msgWriter.SetSessionID(m_mainSessionId);
        m_msgWriter.WriteUserGroupState(localUser, 2);
        m_mainRoomSessionId = m_mainSessionId;
        m_mainSessionId = 0;
    }
    // The receive state is reset before the copy below, so the parked user manager carries the
    // reset state.
    m_userManager.ResetVideoRecvState();
    m_mainRoom = m_currentRoom;
    m_mainRoomUserManager = m_userManager;
    m_mainRoomSrvInfo = m_roomSrvInfo;
    m_mainRoomConfig = m_roomConfig;
    // Only the fields assigned here change; the rest of m_currentRoom keeps the main room's
    // values.
    m_currentRoom.RoomID = groupRoomId;
    m_currentRoom.Name = group.Theme;
    m_currentRoom.Token = group.Token;
    m_currentRoom.RoomSrvNodeID = group.RoomSrvNodeID;
    m_currentRoom.RoomUserID = localUser;
    m_currentRoom.Servers.clear();
    m_currentRoom.Servers.push_back(RoomServerItem{group.SrvAddr, std::u16string()});
    // Clearing must follow the copy into m_mainRoomUserManager and the reading of localUser above.
    m_userManager.Clear();
    CTRACE("Finished ReadyFromGrouRoom,GroupRoomID = %d.\n", static_cast<int>(groupRoomId));
    m_groupRoomMode = 1;
    return 1;
}

int CConfDataContainer::SwitchGroupRoom() {
    if (!m_groupRoomMode) return 0;
    CTRACE("Starting SwitchGroupRoom.\n");
    CommonSwitchRoom();
    CTRACE("Finished SwitchGroupRoom.\n");
    return 1;
}

int CConfDataContainer::ReadySwitchMainRoom() {
    if (!m_groupRoomMode) return 0;
    CTRACE("Starting ReadySwitchMainRoom,MainRoomID = %d.\n", static_cast<int>(m_mainRoom.RoomID));
    CommonReadySwitchRoom();
    // This closes the session in use now. The main room's own id sits in m_mainRoomSessionId and
    // is not touched.
    CloseMainSession();
    // The parked participants are not copied back here; they stay in m_mainRoomUserManager.
    m_userManager.Clear();
    m_roomConfig = m_mainRoomConfig;
    m_currentRoom = m_mainRoom;
    m_roomSrvInfo = m_mainRoomSrvInfo;
    CTRACE("Finished ReadySwitchMainRoom.\n");
    m_groupRoomMode = 0;
    return 1;
}

int CConfDataContainer::SwitchMainRoom() {
    if (m_groupRoomMode) return 0;
    CTRACE("Starting SwitchMainRoom.\n");
    CommonSwitchRoom();
    CTRACE("Finished SwitchMainRoom.\n");
    return 1;
}

void CConfDataContainer::CommonReadySwitchRoom() {
    LeaveRoomSession();
    if (m_extraAudioStream && m_pAudioDevice) m_pAudioDevice->ClosePlayStream(m_extraAudioStream);
    m_extraAudioStream = 0;
    m_extraAudioUser = 0;
    StopVncView();
    StopVncHost();
    StopMediaShare();
    if (m_pMultiAVMP) m_pMultiAVMP->Stop();
    if (m_pWhiteBoard) m_pWhiteBoard->Reset();
    if (m_pExplorer) m_pExplorer->Close();
}

void CConfDataContainer::CommonSwitchRoom() {
    SetMediaServer();
    StartOverlayTimers();
}

// ---- shared files ----

void CConfDataContainer::AddRoomFile(const WFILELISTITEM* item) {
    if (item) m_roomFileList.push_back(*item);
}

void CConfDataContainer::DelRoomFile(const GUID* fileId) {
    if (!fileId) return;
    for (auto it = m_roomFileList.begin(); it != m_roomFileList.end(); ++it)
        if (it->Guid == *fileId) {
            m_roomFileList.erase(it);
            return;
        }
}

void CConfDataContainer::RenameRoomFile(const GUID& fileId, const char16_t* name) {
    if (!name) return;
    for (WFILELISTITEM& item : m_roomFileList) {
        if (item.Guid != fileId) continue;
        // The name field is fixed; a longer name from the server is cut, never
        // written past the field.
        size_t n = 0;
        while (n < kNameFieldChars - 1 && name[n]) ++n;
        if (name[n]) CTRACE("RenameRoomFile: name cut to %u characters.\n", static_cast<unsigned>(n));
        // Zeroing the whole field first ends the copied name with a terminator and leaves no tail
        // of a longer old name.
        std::memset(item.FileDisplayName, 0, sizeof item.FileDisplayName);
        std::copy(name, name + n, item.FileDisplayName);
        return;
    }
}

// Only the parent link changes, not the list order. An entry whose parents no longer lead to the
// root is dropped by the next SortRoomFileList.
void CConfDataContainer::MoveFileW(const GUID& fileId, const GUID& newParent) {
    for (WFILELISTITEM& item : m_roomFileList)
        if (item.Guid == fileId) {
            item.GuidParent = newParent;
            return;
        }
}

void CConfDataContainer::BuildTree(std::list<WFILELISTITEM>& out, const std::list<WFILELISTITEM>& source,
                                   const GUID& parent) {
    // Iterative depth-first walk with a taken set: a parent cycle or a GUID
    // sent twice cannot make it loop or recurse without end. Children are
    // indexed once, in their list order, so a deep tree costs n log n.
    std::map<GUID, std::vector<const WFILELISTITEM*>> children;
    // The index holds pointers into `source`, so `source` must not change during the walk and
    // `out` must be another list.
    for (const WFILELISTITEM& item : source) children[item.GuidParent].push_back(&item);
    std::set<GUID> taken;
    struct Frame {
        const std::vector<const WFILELISTITEM*>* items;
        size_t next;
    };
    std::vector<Frame> stack;
    const auto push = [&](const GUID& guid) {
        const auto it = children.find(guid);
        if (it != children.end()) stack.push_back({&it->second, 0});
    };
    push(parent);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.items->size()) {
            stack.pop_back();
            continue;
        }
        // `next` moves on before a child frame is pushed, because the push may reallocate the
        // stack and invalidate `frame`. `item` refers to `source` and stays valid.
        const WFILELISTITEM& item = *(*frame.items)[frame.next++];
        // `taken` does not contain `parent` from the start, so the second test catches the start
        // folder turning up among its own descendants.
        if (!taken.insert(item.Guid).second || item.Guid == parent) {
            CTRACE("BuildTree: entry repeated or in a cycle, dropped.\n");
            continue;
        }
        // A folder is written before its content: folder A holding B, followed by sibling C, gives
        // A, B, C.
        out.push_back(item);
        if (IsFileListContainerType(item.FileType)) push(item.Guid);
    }
}

void CConfDataContainer::SortRoomFileList() {
    std::list<WFILELISTITEM> sorted;
    BuildTree(sorted, m_roomFileList, GUID_NULL);
    // With 10 entries of which 8 are reached, the trace reports 2 and the list keeps 8.
    if (sorted.size() != m_roomFileList.size())
        CTRACE("SortRoomFileList: %u entries without a way to the root dropped.\n",
               static_cast<unsigned>(m_roomFileList.size() - sorted.size()));
    m_roomFileList.swap(sorted);
}

// ---- file server ----

int CConfDataContainer::LoginFileServer(DWORD value) {
    if (!m_pFileManager) return 0;
    // The old login ends before the address is checked, so a room without a file server does not
    // stay on the previous one.
    m_pFileManager->Logout();
    m_fileSvrMsgProcessor.SetBeLogined(0);
    // A room without a file server has no shared files.
    if (m_roomSrvInfo.FileAddr.empty()) {
        CTRACE("No file server for this room.\n");
        return 0;
    }
    LoginParam login;
    if (m_pConfig) m_pConfig->ReadLoginParam(login);
    char16_t userName[MAX_PATH] = {};
    // The name is cut to MAX_PATH - 1 characters; the zeroed buffer supplies the terminator.
    const size_t n = std::min<size_t>(login.LastUserName.size(), MAX_PATH - 1);
    std::copy(login.LastUserName.begin(), login.LastUserName.begin() + n, userName);
    const int loginType = login.UnRegister == 0 ? login.UserLoginType : 0;
    const HRESULT hr = m_pFileManager->Login(m_roomSrvInfo.FileAppID, m_roomSrvInfo.FileAddr.c_str(), "1", value,
                                             loginType, m_localDomainInfo.LocalNodeID.c_str(), userName,
                                             login.UserPwd.c_str(), login.RoomPassword.c_str(), &m_fileSvrMsgProcessor);
    // A result of 1 means only that the Login call succeeded. The logined flag is still 0 as far
    // as this method sets it.
    return SUCCEEDED(hr) ? 1 : 0;
}

void CConfDataContainer::LogoutFileServer() {
    // Without a completed login the method returns early and leaves m_roomFileList alone.
    if (!m_pFileManager || !m_fileSvrMsgProcessor.IsFileSvrLogined()) return;
    m_pFileManager->Logout();
    m_fileSvrMsgProcessor.SetBeLogined(0);
    m_roomFileList.clear();
}
