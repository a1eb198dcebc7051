/*
 * Builds the XML messages that a conference server sends, and returns each one by value as a
 * finished "cmd" element. Every builder starts with Cmd for the message number and then appends
 * its fields in a fixed order through small helpers, with Group opening the nested elements. The
 * login, list and room-number replies put Result first and stop there when it is not 0. Chat,
 * Relay and Reissue work differently: they copy children out of a client's request. Nothing is
 * kept between calls, so the caller supplies all state and does the sending.
 */
#include "conferencepeerwriter.h"

#include "base/textconv.h"
#include "base/xmlhelpers.h"

namespace conferencepeer {

namespace {

// Only LoginRep asks for the version; the other messages go out without one.
TiXmlElement Cmd(WORD id, bool version = false) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, id);
    if (version) XmlSetCmdVer(&cmd, "1.2");
    return cmd;
}

// Narrows to int, so a DWORD above 2147483647 is written as the negative number with the same 32
// bits: 4294967295 becomes -1. A reader that stores the field in a DWORD gets the original value
// back.
void Int(TiXmlElement* e, const char* name, long long value) { XmlAddValueInt(e, name, static_cast<int>(value)); }
// This helper and Wide pass c_str(), so a value ends at its first NUL character.
void Text(TiXmlElement* e, const char* name, const std::string& value) { XmlAddValue(e, name, value.c_str()); }
void Wide(TiXmlElement* e, const char* name, const std::u16string& value) { XmlAddValueW(e, name, value.c_str()); }

// InsertEndChild stores a copy of the local element and returns that copy, so fields have to be
// added through the returned pointer. The parent owns the element: the pointer is good only while
// the parent lives and must not be deleted.
TiXmlElement* Group(TiXmlElement* parent, const char* name) {
    TiXmlElement group(name);
    return parent->InsertEndChild(group)->ToElement();
}

// Shared by LoginRep and UsersEntered, so a field added or renamed here changes both messages.
void AddUserContact(TiXmlElement* e, const RoomUserInfo& u) {
    Wide(e, "UserNodeID", u.UserNodeID);
    Wide(e, "DeptID", u.DeptID);
    Text(e, "UserIP", u.UserIP);
    Int(e, "Sex", u.Sex);
    Wide(e, "Tel", u.Tel);
    Wide(e, "Mobile", u.Mobile);
    Wide(e, "EMail", u.EMail);
}

// Serves two messages that describe a channel differently. UsersEntered passes operation 0 and a
// state pointer, which gives ID, Name and State. UserAVInfo passes the channel's operation and a
// null state, which gives Operation, ID and Name. A state of 0 is still written, because the test
// is on the pointer and not on the value.
void AddChannel(TiXmlElement* parent, const char* name, int operation, BYTE id, const std::u16string& channelName,
                const BYTE* state) {
    TiXmlElement* g = Group(parent, name);
    if (operation) Int(g, "Operation", operation);
    Int(g, "ID", id);
    Wide(g, "Name", channelName);
    if (state) Int(g, "State", *state);
}

}  // namespace

// The node and user ids are ignored when the login is refused.
TiXmlElement ConferencePeerWriter::FrontUserLoginRep(int result, const std::string& localNodeId, DWORD localUserId) {
    TiXmlElement cmd = Cmd(30001);
    Int(&cmd, "Result", result);
    if (result == 0) {
        Text(&cmd, "LocalNodeID", localNodeId);
        Int(&cmd, "LocalUserID", localUserId);
    }
    return cmd;
}

// A failure returns before the rooms are looked at. An empty list with result 0 still carries
// RoomNodeID and IsTopNode but no RoomInfo, so having no rooms looks different from a refusal.
TiXmlElement ConferencePeerWriter::FrontRoomListRep(int result, const std::string& roomNodeId,
                                                    const std::list<RoomInfo>& rooms) {
    TiXmlElement cmd = Cmd(30003);
    Int(&cmd, "Result", result);
    if (result != 0) return cmd;
    Text(&cmd, "RoomNodeID", roomNodeId);
    Int(&cmd, "IsTopNode", 1);
    for (const RoomInfo& r : rooms) {
        TiXmlElement* g = Group(&cmd, "RoomInfo");
        Wide(g, "Name", r.Name);
        Int(g, "RoomAppID", r.RoomAppID);
        Int(g, "MaxUserCount", r.MaxUserCount);
        Int(g, "CurUserCount", r.CurUserCount);
        Int(g, "RoomID", r.RoomID);
    }
    return cmd;
}

TiXmlElement ConferencePeerWriter::FrontRoomLoginRep(WORD id, int result, const RoomGrant& grant) {
    TiXmlElement cmd = Cmd(id);
    Int(&cmd, "Result", result);
    if (result != 0) return cmd;
    Text(&cmd, "RoomNodeID", grant.roomNodeId);
    Int(&cmd, "RoomID", grant.roomId);
    Int(&cmd, "UserRight", grant.userRight);
    Int(&cmd, "RoomVerifyMode", grant.verifyMode);
    Int(&cmd, "RoomUserID", grant.roomUserId);
    Text(&cmd, "RoomSrvNodeID", grant.roomSrvNodeId);
    Text(&cmd, "Token", grant.token);
    Text(&cmd, "RoomDesc", grant.description);
    // One Server element goes out per address, in the grant's order; an empty list adds none.
    for (const RoomServerItem& s : grant.servers) {
        TiXmlElement* g = Group(&cmd, "Server");
        Text(g, "SrvAddr", s.SrvAddr);
        Wide(g, "SrvName", s.SrvName);
    }
    return cmd;
}

// The child is spelled RoomId here, while other messages write RoomID. XML names are
// case-sensitive, so these are two different names, and changing the spelling on one side alone
// would lose the value.
TiXmlElement ConferencePeerWriter::TransferRoomIDRep(int result, DWORD roomId) {
    TiXmlElement cmd = Cmd(30013);
    Int(&cmd, "Result", result);
    if (result == 0) Int(&cmd, "RoomId", roomId);
    return cmd;
}

TiXmlElement ConferencePeerWriter::ResultOnly(WORD id, int result) {
    TiXmlElement cmd = Cmd(id);
    Int(&cmd, "Result", result);
    return cmd;
}

// The reply is put together in sequence: the room with its nested configuration, AVSetting, the
// user's own record, then the optional servers. The records are read only when the result is 0, so
// a caller that refuses a login can pass default ones.
TiXmlElement ConferencePeerWriter::LoginRep(int result, const RoomInfo& room, const RoomConfig& config,
                                            const RoomUserInfo& user, int64_t startTime, int64_t now,
                                            const RoomSrvInfo* servers) {
    TiXmlElement cmd = Cmd(6601, true);
    Int(&cmd, "Result", result);
    if (result != 0) return cmd;

    TiXmlElement* info = Group(&cmd, "RoomInfo");
    Wide(info, "Name", room.Name);
    Int(info, "Mode", room.Mode);
    Int(info, "Lock", room.Lock);
    Int(info, "EnableRecord", room.EnableRecord);
    Int(info, "EnableChat", room.EnableChat);
    Int(info, "EnableP2PChat", room.EnableP2PChat);
    Int(info, "EnablePubChat", room.EnablePubChat);
    Int(info, "EnableSendFile", room.EnableSendFile);
    // The client takes the difference only, as a signed 32-bit number.
    Int(info, "StartTime", static_cast<int32_t>(static_cast<uint32_t>(startTime)));
    // Both times lose their upper 32 bits in the same way, so the difference survives even where
    // the values wrap. A start of 4294967290 is sent as -6 and a current time of 4294967300 as 4,
    // which still gives 10 seconds.
    Int(info, "CurTime", static_cast<int32_t>(static_cast<uint32_t>(now)));
    Int(info, "RemainTime", room.RemainTime);
    Wide(info, "AttendUrl", room.AttendUrl);
    Int(info, "ChairID", room.ChairID);
    Text(info, "RoomDesc", room.RoomDesc);
    // RoomConfig sits inside RoomInfo, not beside it. Both hold an EnableChat: the outer one comes
    // from the room record, this one from the configuration, and they can differ.
    TiXmlElement* rc = Group(info, "RoomConfig");
    Int(rc, "EnableWB", config.EnableWB);
    Int(rc, "EnableWeb", config.EnableWeb);
    Int(rc, "EnableApp", config.EnableApp);
    Int(rc, "EnableMedia", config.EnableMedia);
    Int(rc, "EnableChat", config.EnableChat);
    Int(rc, "EnableFile", config.EnableFile);
    Int(rc, "EnableVote", config.EnableVote);
    Int(rc, "EnableAudio", config.EnableAudio);
    Int(rc, "EnableVideo", config.EnableVideo);
    Int(rc, "EnableMultiVideo", config.EnableMultiVideo);
    Int(rc, "EnableDualDisp", config.EnableDualDisp);
    Int(rc, "EnableAVMix", config.EnableAVMix);
    Int(rc, "WndMode", config.WndMode);
    Int(rc, "AudioBrdCount", config.AudioBrdCount);
    Int(rc, "VideoBrdCount", config.VideoBrdCount);
    Int(rc, "VideoRcvCountChair", config.VideoRcvCountChair);
    Int(rc, "VideoRcvCountAttender", config.VideoRcvCountAttender);
    Int(rc, "VideoWidth", config.VideoWidth);
    Int(rc, "VideoHeight", config.VideoHeight);
    Int(rc, "VideoBitrate", config.VideoBitrate);
    Int(rc, "VideoFrameRate", config.VideoFrameRate);

    TiXmlElement* av = Group(&cmd, "AVSetting");
    Int(av, "UseSetting", room.UseAVSetting);

    // Unlike the entries of UsersEntered, this record has no UserID, no Name and no state or
    // channel fields.
    TiXmlElement* u = Group(&cmd, "UserInfo");
    Int(u, "AccessID", user.AccessID);
    Int(u, "BindAccessID", user.BindAccessID);
    Int(u, "Right", user.Right);
    Wide(u, "DisplayName", user.DisplayName);
    Int(u, "UserLevel", user.UserLevel);
    Int(u, "SeatList", user.SeatList);
    AddUserContact(u, user);
    // The address decides whether a server is announced, here and in the three blocks below; a
    // null pointer skips all four. With only WBAddr filled in, the reply gets a WBDoc element and
    // none of the others. The application ids are not tested, so an id of 0 would be sent as it
    // is.
    if (servers && !servers->AVAddr.empty()) {
        TiXmlElement* av = Group(&cmd, "AVServer");
        Int(av, "AppID", servers->AVAppID);
        Int(av, "CheckCode", servers->AVCheckCode);
        Text(av, "Addr", servers->AVAddr);
    }
    if (servers && !servers->VNCAddr.empty()) {
        TiXmlElement* vnc = Group(&cmd, "VNCServer");
        Int(vnc, "AppID", servers->VNCAppID);
        Int(vnc, "CheckCode", servers->VNCCheckCode);
        Text(vnc, "Addr", servers->VNCAddr);
    }
    if (servers && !servers->WBAddr.empty()) {
        TiXmlElement* wb = Group(&cmd, "WBDoc");
        Int(wb, "AppID", servers->WBAppID);
        Int(wb, "CheckCode", servers->WBCheckCode);
        Text(wb, "Addr", servers->WBAddr);
        XmlAddValueGuid(wb, "Guid", &servers->WBGuid);
    }
    if (servers && !servers->FileAddr.empty()) {
        // This block carries no check code, unlike the three before it.
        TiXmlElement* files = Group(&cmd, "FilesServer");
        Int(files, "AppID", servers->FileAppID);
        Text(files, "Addr", servers->FileAddr);
    }
    return cmd;
}

// One message can carry many users, each with the full current state, so the same builder serves a
// single arrival and a whole list. An empty vector gives a bare command.
TiXmlElement ConferencePeerWriter::UsersEntered(const std::vector<RoomUserInfo>& users) {
    TiXmlElement cmd = Cmd(6602);
    for (const RoomUserInfo& u : users) {
        TiXmlElement* g = Group(&cmd, "User");
        Int(g, "UserID", u.UserID);
        Int(g, "AccessID", u.AccessID);
        Int(g, "BindAccessID", u.BindAccessID);
        Int(g, "Right", u.Right);
        Int(g, "UserLevel", u.UserLevel);
        Int(g, "SeatList", u.SeatList);
        Wide(g, "Name", u.Name);
        Wide(g, "DisplayName", u.DisplayName);
        Int(g, "DataState", u.DataState);
        Int(g, "VNCState", u.VNCState);
        Int(g, "GroupState", u.GroupState);
        Int(g, "WBMarkState", u.WBMarkState);
        AddUserContact(g, u);
        Int(g, "UserType", u.UserType);
        // The audio channel is a single record that exists even without a device, so HasAudio
        // decides whether it is sent. Video channels get one element per map entry, in the map's
        // order.
        if (u.Audio.HasAudio) AddChannel(g, "Audio", 0, u.Audio.MediaID, u.Audio.Name, &u.Audio.State);
        for (const auto& entry : u.VideoChannels.GetChannelMap())
            AddChannel(g, "Video", 0, entry.second.MediaID, entry.second.Name, &entry.second.State);
        // One nonzero value is enough: a user with peer 1002 and state 0 still gets the element.
        // It is left out only when both are 0.
        if (u.PrivateTalkState || u.PrivateTalkPeer) {
            TiXmlElement* talk = Group(g, "PrivateTalk");
            Int(talk, "DstUserID", u.PrivateTalkPeer);
            Int(talk, "State", u.PrivateTalkState);
        }
        Int(g, "AudioShareID", u.AudioShareID);
        Int(g, "VideoShareID", u.VideoShareID);
        Int(g, "AudioOutMute", u.AudioOutMute);
        Int(g, "TerminalType", u.TerminalType);
        Int(g, "EnableChat", u.EnableChat);
    }
    return cmd;
}

TiXmlElement ConferencePeerWriter::UserLeave(DWORD userId) {
    TiXmlElement cmd = Cmd(6605);
    Int(&cmd, "UserID", userId);
    return cmd;
}

TiXmlElement ConferencePeerWriter::UserDataState(DWORD userId, BYTE state) {
    TiXmlElement cmd = Cmd(6609);
    Int(&cmd, "UserID", userId);
    Int(&cmd, "DataState", state);
    return cmd;
}

// Both ids have the same type, so swapped arguments would compile without a warning; KickID comes
// first.
TiXmlElement ConferencePeerWriter::UserKicked(DWORD kickId, DWORD userId) {
    TiXmlElement cmd = Cmd(6606);
    Int(&cmd, "KickID", kickId);
    Int(&cmd, "UserID", userId);
    return cmd;
}

TiXmlElement ConferencePeerWriter::CloseRoom(int reason) {
    TiXmlElement cmd = Cmd(6607);
    Int(&cmd, "Reason", reason);
    return cmd;
}

// Reports what happens to channels, so it sends each one's Operation and no State. A channel whose
// Operation is 0 goes out without that field. The caller chooses the videos to report by what it
// puts in the map.
TiXmlElement ConferencePeerWriter::UserAVInfo(DWORD userId, const AudioChannel& audio,
                                              const CVideoChannelManager::ChannelMap& videos) {
    TiXmlElement cmd = Cmd(6608);
    Int(&cmd, "UserID", userId);
    if (audio.HasAudio) AddChannel(&cmd, "Audio", audio.Operation, audio.MediaID, audio.Name, nullptr);
    for (const auto& entry : videos)
        AddChannel(&cmd, "Video", entry.second.Operation, entry.second.MediaID, entry.second.Name, nullptr);
    return cmd;
}

TiXmlElement ConferencePeerWriter::ChairRightRet(BYTE right, int result) {
    TiXmlElement cmd = Cmd(6611);
    Int(&cmd, "ChairRight", right);
    Int(&cmd, "Result", result);
    return cmd;
}

TiXmlElement ConferencePeerWriter::SysMsg(int id, int type, const std::string& text) {
    TiXmlElement cmd = Cmd(6618);
    Int(&cmd, "ID", id);
    Int(&cmd, "Type", type);
    Text(&cmd, "Msg", text);
    return cmd;
}

TiXmlElement ConferencePeerWriter::KnockUser(DWORD userId, const std::string& displayName, bool online) {
    TiXmlElement cmd = Cmd(6604);
    Int(&cmd, "UserID", userId);
    Text(&cmd, "DisplayName", displayName);
    Int(&cmd, "Online", online ? 1 : 0);
    return cmd;
}

TiXmlElement ConferencePeerWriter::RoomLockedWaiting() { return Cmd(6617); }

TiXmlElement ConferencePeerWriter::MeetingVoting(DWORD voteId, DWORD userId) {
    TiXmlElement cmd = Cmd(6629);
    Int(&cmd, "VoteID", voteId);
    Int(&cmd, "UserID", userId);
    return cmd;
}

// Only child elements are carried over; the request's own number stays behind because Cmd makes a
// new root. No sender is added, so a message in which the server has to name the sender needs Chat
// or Relay instead.
TiXmlElement ConferencePeerWriter::Reissue(const TiXmlElement& request, WORD id,
                                           std::initializer_list<const char*> keep) {
    TiXmlElement cmd = Cmd(id);
    for (const TiXmlElement* child = request.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // With an empty list this starts true and the loop over the names does not run. Otherwise
        // it starts false, and one matching name is enough to turn it on.
        bool kept = keep.size() == 0;
        for (const char* name : keep) kept = kept || child->ValueStr() == name;
        // The child is cloned with everything below it, so the request stays unchanged and can be
        // freed afterwards.
        if (kept) cmd.InsertEndChild(*child);
    }
    return cmd;
}

TiXmlElement ConferencePeerWriter::LiveUserChat(DWORD virtualUserId, DWORD liveUserId, const std::string& liveUserName,
                                                DWORD dstUserId, const std::string& text) {
    TiXmlElement cmd = Cmd(6612);
    Int(&cmd, "SrcUserID", virtualUserId);
    Int(&cmd, "SrcUserType", 7);
    Int(&cmd, "SrcLiveUserId", liveUserId);
    Text(&cmd, "SrcLiveUserName", liveUserName);
    Int(&cmd, "DstUserID", dstUserId);
    // The colour is fixed, since none of the parameters gives one; it is passed on as the integer
    // 3355443.
    Int(&cmd, "Color", 0x333333);
    Text(&cmd, "Text", text);
    return cmd;
}

TiXmlElement ConferencePeerWriter::Chat(const TiXmlElement& request, DWORD sender) {
    TiXmlElement cmd = Cmd(6612);
    // A SrcUserID inside the request is not among the names copied below, so it is dropped. If the
    // request claims 1002 and the sender is 1001, the message holds the single SrcUserID 1001.
    Int(&cmd, "SrcUserID", sender);
    for (const TiXmlElement* child = request.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Only the server names the sender; the rest is what a chat carries.
        const std::string name = child->ValueStr();
        // A new chat field has to be added here before it reaches other clients; an unlisted child
        // is left out without notice. The order follows the request.
        if (name == "DstUserID" || name == "DstUserType" || name == "DstLiveUserId" || name == "Color" ||
            name == "Text" || name == "Font")
            cmd.InsertEndChild(*child);
    }
    return cmd;
}

TiXmlElement ConferencePeerWriter::Relay(const TiXmlElement& request, DWORD sender) {
    TiXmlElement cmd = Cmd(6700);
    Int(&cmd, "SrcUserID", sender);
    for (const TiXmlElement* child = request.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        // Names are matched exactly, and "msg" is lower case. Its whole subtree is copied without
        // being looked at.
        if (name == "DstUserID" || name == "DstUserList" || name == "msg") cmd.InsertEndChild(*child);
    }
    return cmd;
}

// The entries leave out the token, server node and address, which go out in EnterGroupRoom.
TiXmlElement ConferencePeerWriter::GroupRoomsCreated(const std::list<GroupRoomInfo>& rooms) {
    TiXmlElement cmd = Cmd(6623);
    for (const GroupRoomInfo& r : rooms) {
        TiXmlElement* g = Group(&cmd, "RoomInfo");
        Int(g, "RoomID", r.RoomID);
        Wide(g, "Theme", r.Theme);
        Int(g, "Creator", r.Creator);
        Int(g, "Duration", r.Duration);
        Int(g, "EnableJoin", r.EnableJoin);
        Int(g, "EnableLeave", r.EnableLeave);
        Int(g, "MaxUserCount", r.MaxUserCount);
    }
    return cmd;
}

// The right is a parameter of its own and is not read from the room record. Token, node and
// address are taken as they stand, so the caller has to fill them in first.
TiXmlElement ConferencePeerWriter::EnterGroupRoom(DWORD src, const GroupRoomInfo& room, BYTE right) {
    TiXmlElement cmd = Cmd(6624);
    Int(&cmd, "RoomID", room.RoomID);
    Int(&cmd, "SrcUserID", src);
    Wide(&cmd, "Theme", room.Theme);
    Int(&cmd, "Creator", room.Creator);
    Text(&cmd, "RoomSrvNodeID", room.RoomSrvNodeID);
    Int(&cmd, "Right", right);
    Text(&cmd, "Token", room.Token);
    Text(&cmd, "SrvAddr", room.SrvAddr);
    return cmd;
}

TiXmlElement ConferencePeerWriter::GroupRoomsClosed(const std::list<DWORD>& roomIds) {
    TiXmlElement cmd = Cmd(6625);
    // The ids are repeated children directly under the command, with no group around them: closing
    // rooms 7 and 9 gives two RoomID elements, and a reader has to go through them all.
    for (DWORD id : roomIds) Int(&cmd, "RoomID", id);
    return cmd;
}

TiXmlElement ConferencePeerWriter::EnterMainRoom(DWORD src) {
    TiXmlElement cmd = Cmd(6626);
    Int(&cmd, "SrcUserID", src);
    return cmd;
}

}  // namespace conferencepeer
