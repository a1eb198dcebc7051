// CConfMsgProcessor: the front server messages (30000-30015): user login and
// logout, the room list, room login and the meeting number lookup.
#include <tinyxml.h>

#include "conference/confmsgprocessor.h"
#include "conference/confxml.h"
#include "sdk/tracelog.h"

using namespace confxml;

namespace {
// Shared by requests 30000 and 30014, so a field added here appears in both. UserType is the
// inverse of UnRegister: set gives 0, clear gives 1.
void AddUserLogin(TiXmlElement& cmd, const OldClientConfig& config, const LoginParam& login) {
    AddInt(&cmd, "ClientType", config.ClientType);
    AddInt(&cmd, "TerminalType", config.TerminalType);
    AddInt(&cmd, "UserType", login.UnRegister ? 0 : 1);
    AddInt(&cmd, "AppType", config.RoomAppID);
    AddInt(&cmd, "UserLoginType", login.UserLoginType);
    AddWide(&cmd, "UserName", login.LastUserName);
    // The value sent under the name ProductName is the configured ProductID.
    AddWide(&cmd, "ProductName", config.ProductID);
    AddText(&cmd, "UserPassword", login.UserPwd);
}
}  // namespace

// The return value covers sending only. The server's answer comes later as 30001 and is reported
// through OnFrontUserLoginRep.
HRESULT CConfMsgProcessor::WriteFrontUserLoginReq(OldClientConfig& config, LoginParam& login) {
    TiXmlElement cmd = MakeCmd(30000, true);
    AddUserLogin(cmd, config, login);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteFrontUserLogoutReq() {
    TiXmlElement cmd = MakeCmd(30010);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteFrontRoomListReq(MCUROOMLISTTYPE listType) {
    TiXmlElement cmd = MakeCmd(30002, true);
    AddInt(&cmd, "IsGetAllList", static_cast<int>(listType));
    // Descriptions are not requested, and ParseFrontRoomListRep reads none from the reply.
    AddInt(&cmd, "IsGetRoomDesc", 0);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteFrontRoomLoginReq(const char* roomNodeId, DWORD roomId, int roomAppId) {
    TiXmlElement cmd = MakeCmd(30004, true);
    AddInt(&cmd, "RoomID", roomId);
    AddText(&cmd, "RoomNodeID", roomNodeId);
    AddInt(&cmd, "RoomAppID", roomAppId);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteFrontRoomLoginOutReq(const char* roomNodeId, DWORD roomId) {
    TiXmlElement cmd = MakeCmd(30008, true);
    AddInt(&cmd, "RoomID", roomId);
    AddText(&cmd, "RoomNodeID", roomNodeId);
    return Write(cmd);
}

// Asks which room belongs to a meeting number; the answer, 30013, reaches the callback as
// OnTransferRoomIDRep.
HRESULT CConfMsgProcessor::WriteTransferRoomIDReq(int meetingNumber) {
    TiXmlElement cmd = MakeCmd(30012, true);
    AddInt(&cmd, "LoginRoomId", meetingNumber);
    return Write(cmd);
}

// Sends the user login fields and the meeting number in one request, so the caller needs neither
// the room ID nor the node ID that WriteFrontRoomLoginReq takes.
HRESULT CConfMsgProcessor::WriteFrontRoomLoginReq2(int meetingNumber, OldClientConfig& config, LoginParam& login) {
    // The values sent, the password left out.
    FRAMEWORKSDK::TraceLog(
        u"WriteFrontRoomLoginReq2 ClientType:%d,TerminalType:%d,UserType:%d,AppType:%d,UserLoginType:%d,"
        u"UserName:%s,ProductName:%s,LoginRoomId:%d\n",
        config.ClientType, config.TerminalType, login.UnRegister ? 0 : 1, static_cast<int>(config.RoomAppID),
        login.UserLoginType, login.LastUserName.c_str(), config.ProductID.c_str(), meetingNumber);
    TiXmlElement cmd = MakeCmd(30014, true);
    AddUserLogin(cmd, config, login);
    AddInt(&cmd, "LoginRoomId", meetingNumber);
    return Write(cmd);
}

void CConfMsgProcessor::ParseFrontUserLoginRep(const TiXmlElement& cmd) {
    // A reply without a Result counts as -1, so it is reported as a failure and never taken for
    // success.
    int result = IntOr(&cmd, "Result", -1);
    LocalDoMainInfo info;
    if (result == 0) {
        const char* node = GetText(&cmd, "LocalNodeID");
        // A success reply without LocalNodeID is dropped and the callback is not called, so a
        // caller waiting for it cannot rely on always getting an answer.
        if (!node) return;
        info.LocalNodeID = node;
        info.LocalUserID = DwordOr(&cmd, "LocalUserID", kNone);
    }
    // On failure info is passed on as constructed, so its fields mean something only when result
    // is 0.
    m_callback->OnFrontUserLoginRep(result, info);
}

void CConfMsgProcessor::ParseFrontRoomListRep(const TiXmlElement& cmd) {
    int result = IntOr(&cmd, "Result", -1);
    std::list<RoomInfo> rooms;
    if (result == 0) {
        const char* node = GetText(&cmd, "RoomNodeID");
        // As with the user login, a success reply that lacks its node ID produces no callback. A
        // reply with the ID but no RoomInfo children does, with an empty list.
        if (!node) return;
        int topNode = IntOr(&cmd, "IsTopNode", 1);
        for (const TiXmlElement* item = Child(&cmd, "RoomInfo"); item; item = Next(item, "RoomInfo")) {
            RoomInfo room;
            // The node ID and the top-node flag appear once for the whole reply, so they are
            // copied into each room.
            room.RoomNodeID = node;
            room.TopNode = topNode;
            room.RoomUserID = 0;
            room.Name = WideOr(item, "Name", 512);
            room.RoomAppID = static_cast<WORD>(IntOr(item, "RoomAppID", 0));
            room.MaxUserCount = IntOr(item, "MaxUserCount", 0);
            room.CurUserCount = IntOr(item, "CurUserCount", 0);
            room.RoomID = DwordOr(item, "RoomID", 0);
            rooms.push_back(room);
        }
    }
    m_callback->OnFrontRoomListRep(result, rooms);
}

// Handles both 30005 and 30015. Unlike the room list, a missing RoomNodeID does not stop the
// callback here; the field just takes TextOr's default.
void CConfMsgProcessor::ParseFrontRoomLoginRep(const TiXmlElement& cmd) {
    RoomInfo room;
    // Set before the result is known, so the room passed along with a failure has it too.
    room.TopNode = 1;
    int result = IntOr(&cmd, "Result", -1);
    if (result == 0) {
        room.RoomNodeID = TextOr(&cmd, "RoomNodeID");
        room.RoomID = DwordOr(&cmd, "RoomID", kNone);
        room.UserRight = Byte(IntOr(&cmd, "UserRight", 0));
        room.VerifyMode = IntOr(&cmd, "RoomVerifyMode", 1);
        room.RoomUserID = DwordOr(&cmd, "RoomUserID", 0);
        room.RoomSrvNodeID = TextOr(&cmd, "RoomSrvNodeID");
        room.Token = TextOr(&cmd, "Token");
        room.RoomDesc = TextOr(&cmd, "RoomDesc");
        for (const TiXmlElement* server = Child(&cmd, "Server"); server; server = Next(server, "Server")) {
            const char* address = GetText(server, "SrvAddr");
            // An entry needs both an address and a name. One that lacks either is skipped and the
            // rest are kept, so three entries with one unnamed give two servers, and a successful
            // login may end with none.
            if (!address || !GetText(server, "SrvName")) continue;
            RoomServerItem item;
            item.SrvAddr = address;
            item.SrvName = WideOr(server, "SrvName", 512);
            room.Servers.push_back(item);
        }
    }
    m_callback->OnFrontRoomLoginRep(result, room);
}

// Both login replies end in OnFrontRoomLoginRep, so the receiver cannot tell from the call which
// request was answered.
void CConfMsgProcessor::ParseFrontRoomLoginRep2(const TiXmlElement& cmd) { ParseFrontRoomLoginRep(cmd); }

void CConfMsgProcessor::ParseFrontRoomLoginOutRep(const TiXmlElement& cmd) {
    IntOr(&cmd, "Result", -1);
    // The callback takes no result; it says that a reply came, whatever its Result was.
    m_callback->OnFrontRoomLoginOutRep();
}

void CConfMsgProcessor::ParseFrontUserLoginOutRep(const TiXmlElement& cmd) {
    IntOr(&cmd, "Result", -1);
    m_callback->OnFrontUserLoginOutRep();
}

void CConfMsgProcessor::ParseTransferRoomIDRep(const TiXmlElement& cmd) {
    int result = IntOr(&cmd, "Result", -1);
    // kNone remains when the lookup fails and also when a success reply has no RoomId, so the
    // receiver must check the ID as well as the result.
    DWORD roomId = kNone;
    if (result == 0) roomId = DwordOr(&cmd, "RoomId", kNone);
    m_callback->OnTransferRoomIDRep(result, roomId);
}
