// CConfMsgProcessor: room login (6501, 6601) and the participant messages:
// users entering and leaving, knocking, kicking, user state and chair rights.
#include <tinyxml.h>

#include "conference/confmsgprocessor.h"
#include "conference/confxml.h"
#include "sdk/tracelog.h"

using namespace confxml;

namespace {

// The contact details every user record carries, each optional.
void ReadUserContact(const TiXmlElement* e, RoomUserInfo& user) {
    // Each text here goes through WideOr with a limit of 512, or through TextOr. A record without
    // contact details is therefore still a complete user, and neither caller has a failure to
    // check.
    user.UserNodeID = WideOr(e, "UserNodeID", 512);
    user.DeptID = WideOr(e, "DeptID", 512);
    user.UserIP = TextOr(e, "UserIP");
    user.Sex = Byte(IntOr(e, "Sex", 0));
    user.Tel = WideOr(e, "Tel", 512);
    user.Mobile = WideOr(e, "Mobile", 512);
    user.EMail = WideOr(e, "EMail", 512);
}

// The nodes (kind 1) or departments (kind 2) of the room login reply: list
// "<Kind>Info" of "<Kind>" entries with "<Kind>ID", "<Kind>Name" and
// "Parent<Kind>ID".
void ReadDeptNodes(const TiXmlElement& cmd, const std::string& kindName, int kind, std::list<DeptNodeInfo>& out) {
    // The four element names are built from the kind: "Node" gives the entries "Node" with
    // "NodeID", "NodeName" and "ParentNodeID", inside the list "NodeInfo". They are kept in local
    // strings so that the c_str() pointers stay valid through the loop.
    const std::string item = kindName;
    const std::string id = kindName + "ID";
    const std::string name = kindName + "Name";
    const std::string parent = "Parent" + kindName + "ID";
    // The list is not tested before the loop, so a reply without this group relies on Child
    // accepting a null parent. Entries keep the order of the reply, and a parent may come after
    // its children.
    const TiXmlElement* list = Child(&cmd, (kindName + "Info").c_str());
    for (const TiXmlElement* e = Child(list, item.c_str()); e; e = Next(e, item.c_str())) {
        DeptNodeInfo entry;
        entry.Kind = kind;
        entry.ID = WideOr(e, id.c_str(), 512);
        entry.Name = WideOr(e, name.c_str(), 512);
        entry.ParentID = WideOr(e, parent.c_str(), 512);
        out.push_back(entry);
    }
}

// One server of the room login reply.
void ReadRoomServer(const TiXmlElement* s, WORD& appId, int& checkCode, std::string& address, GUID& guid) {
    // The id is narrowed to 16 bits, so a value of 65537 would arrive as 1.
    appId = static_cast<WORD>(IntOr(s, "AppID", 0));
    checkCode = IntOr(s, "CheckCode", 0);
    address = TextOr(s, "Addr");
    // The result of GetGuid is not looked at: a server entry without a readable Guid is still
    // reported with its other fields.
    GetGuid(s, "Guid", guid);
}

}  // namespace

// Sends the room login as 6501. Nothing is remembered here about the request; the outcome comes
// back separately through ParseLoginRep, which tells success from failure by the reply's "Result"
// alone.
HRESULT CConfMsgProcessor::WriteLoginReq(CLIENTTYPE clientType, TERMINALTYPE terminalType, const char* roomSrvNodeId,
                                         DWORD roomId, DWORD userId, const char16_t* userName, BYTE userType,
                                         const char* token, int verifyMode, std::string roomPassword,
                                         ClientCapability& capability, int languageCode, const std::string& productId,
                                         const std::string& clientVersion, const std::string& userEmail,
                                         DWORD localUserId, bool sendBroadcastArgs, bool noAutoBroadcastAudio,
                                         bool noBroadcastOwnAudio) {
    TiXmlElement cmd = MakeCmd(6501, true);
    AddInt(&cmd, "ClientType", static_cast<int>(clientType));
    AddInt(&cmd, "TerminalType", static_cast<int>(terminalType));
    AddText(&cmd, "RoomSrvNodeID", roomSrvNodeId);
    AddInt(&cmd, "RoomID", roomId);
    AddInt(&cmd, "UserID", userId);
    AddWide(&cmd, "UserName", userName);
    AddInt(&cmd, "UserType", userType);
    AddText(&cmd, "Token", token);
    AddInt(&cmd, "VerifyMode", verifyMode);
    AddText(&cmd, "RoomPassword", roomPassword);
    AddInt(&cmd, "LanCode", languageCode);
    AddText(&cmd, "ProductID", productId);
    AddText(&cmd, "ClientVersion", clientVersion);
    AddText(&cmd, "UserEmail", userEmail);
    AddInt(&cmd, "LocalUserID", localUserId);
    // The two flags are phrased as "no..." in the parameters but as "enable" on the wire, so they
    // are inverted: noAutoBroadcastAudio true is sent as AutoBrdAudio 0. Without sendBroadcastArgs
    // neither element is written, which leaves the choice to the receiver instead of sending a 0
    // or 1.
    if (sendBroadcastArgs) {
        AddInt(&cmd, "AutoBrdAudio", noAutoBroadcastAudio ? 0 : 1);
        AddInt(&cmd, "EnableBrdSelfAudio", noBroadcastOwnAudio ? 0 : 1);
    }
    // The capability values sit in a group of their own. If the group cannot be added, the login
    // is still sent without it.
    TiXmlElement* group = AddGroup(&cmd, "Capability");
    if (group) {
        AddInt(group, "Mode", capability.Mode);
        AddInt(group, "DownBitrate", capability.DownBitrate);
    }
    return Write(cmd);
}

// Sends the bare command number. No user or room is named, so the receiver has to know them from
// the session.
HRESULT CConfMsgProcessor::WriteReqOfflines() {
    TiXmlElement cmd = MakeCmd(6503);
    return Write(cmd);
}

// The value of allow goes out unchanged, under the same two element names that
// ParseAllowKnockNotify reads on the other side.
HRESULT CConfMsgProcessor::WriteAllowKnockNotify(DWORD userId, int allow) {
    TiXmlElement cmd = MakeCmd(6504);
    AddInt(&cmd, "UserID", userId);
    AddInt(&cmd, "Allow", allow);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteLogoutReq(DWORD userId, DWORD roomId, const char* roomSrvNodeId) {
    TiXmlElement cmd = MakeCmd(6505);
    AddInt(&cmd, "UserID", userId);
    AddInt(&cmd, "RoomID", roomId);
    AddText(&cmd, "RoomSrvNodeID", roomSrvNodeId);
    return Write(cmd);
}

// The local user's id is accepted but not sent: the command names only the user to remove. The
// notice that ParseUserKicked reads differs in this, as it carries two ids.
HRESULT CConfMsgProcessor::WriteKickUser(DWORD /*localUserId*/, DWORD userId) {
    TiXmlElement cmd = MakeCmd(6506);
    AddInt(&cmd, "UserID", userId);
    return Write(cmd);
}

// A null description is replaced by an empty text, so AddText is not handed a null pointer.
// ParseCloseRoom reads only the reason.
HRESULT CConfMsgProcessor::WriteCloseRoom(int reason, const char* description) {
    TiXmlElement cmd = MakeCmd(6507);
    AddInt(&cmd, "Reason", reason);
    AddText(&cmd, "Description", description ? description : "");
    return Write(cmd);
}

// Announces which channels a user has, with an "Operation" for each. The channel state is not part
// of this message; ParseUserAVInfo sets it to 0 on arrival, and changes of state travel in 6509.
// With no audio and an empty map, the command still goes out with the user id alone.
HRESULT CConfMsgProcessor::WriteUserAvInfo(DWORD userId, AudioChannel& audio, std::map<DWORD, VideoChannel>& videos) {
    TiXmlElement cmd = MakeCmd(6508);
    AddInt(&cmd, "UserID", userId);
    if (audio.HasAudio) {
        TiXmlElement* group = AddGroup(&cmd, "Audio");
        if (group) {
            AddInt(group, "Operation", audio.Operation);
            AddInt(group, "ID", audio.MediaID);
            AddWide(group, "Name", audio.Name);
        }
    }
    // One "Video" element is written per map entry. The map key is not sent: the receiver rebuilds
    // its keys from "ID", so MediaID has to be right in the value itself.
    for (const auto& entry : videos) {
        TiXmlElement* group = AddGroup(&cmd, "Video");
        if (!group) continue;
        AddInt(group, "Operation", entry.second.Operation);
        AddInt(group, "ID", entry.second.MediaID);
        AddWide(group, "Name", entry.second.Name);
    }
    return Write(cmd);
}

namespace {
// Common start of the 6509 commands. The element is returned by value, so the caller owns it and
// adds its own fields before writing.
TiXmlElement UserStateCmd(DWORD userId) {
    TiXmlElement cmd = MakeCmd(6509);
    AddInt(&cmd, "UserID", userId);
    return cmd;
}

// A 6509 that sets one value of the user.
HRESULT SendUserValue(CConfMsgProcessor& processor, DWORD userId, const char* name, BYTE value) {
    // This is a free function, so it works through the processor's Write and needs that method to
    // be callable from outside the class. The element name passed in has to match one that
    // ParseUserState looks up.
    TiXmlElement cmd = UserStateCmd(userId);
    AddInt(&cmd, name, value);
    return processor.Write(cmd);
}

// A 6509 that sets the state of one of the user's channels ("Audio" or "Video").
HRESULT SendUserChannelState(CConfMsgProcessor& processor, DWORD userId, const char* channel, BYTE mediaId,
                             BYTE state) {
    TiXmlElement cmd = UserStateCmd(userId);
    // The channel is named by its "ID" inside the group, because a user can have several videos.
    // If the group cannot be added, a 6509 with only the user id is sent, and ParseUserState finds
    // nothing in it to apply.
    if (TiXmlElement* group = AddGroup(&cmd, channel)) {
        AddInt(group, "ID", mediaId);
        AddInt(group, "State", state);
    }
    return processor.Write(cmd);
}
}  // namespace

HRESULT CConfMsgProcessor::WriteUserDataState(DWORD userId, BYTE state) {
    return SendUserValue(*this, userId, "DataState", state);
}

HRESULT CConfMsgProcessor::WriteUserVNCState(DWORD userId, BYTE state) {
    return SendUserValue(*this, userId, "VNCState", state);
}

// Both share ids go into one command because ParseUserState reports a media share only when it
// finds the two together. Sending them in separate messages would have no effect there.
HRESULT CConfMsgProcessor::WriteUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) {
    TiXmlElement cmd = UserStateCmd(userId);
    AddInt(&cmd, "AudioShareID", audioShareId);
    AddInt(&cmd, "VideoShareID", videoShareId);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteUserAudioOutMute(DWORD userId, BYTE mute) {
    return SendUserValue(*this, userId, "AudioOutMute", mute);
}

HRESULT CConfMsgProcessor::WriteUserPrivateTalkState(DWORD userId, DWORD peerId, BYTE state) {
    // The casts to int match the %d in the format string. An id above 2147483647 therefore shows
    // up as a negative number in the log, while the message below carries the original value.
    FRAMEWORKSDK::TraceLog(
        u"<CConfMsgProcessor::WriteUserPrivateTalkState> dwUserID=%d, dwDstUserID=%d, bState=%d \r\n",
        static_cast<int>(userId), static_cast<int>(peerId), static_cast<int>(state));
    TiXmlElement cmd = UserStateCmd(userId);
    // The group names the other party and the state. ParseUserState also expects an "OptUserID" in
    // the group before it reports a private talk, and that element is not written here.
    TiXmlElement* group = AddGroup(&cmd, "PrivateTalk");
    if (group) {
        AddInt(group, "DstUserID", peerId);
        AddInt(group, "State", state);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteUserVideoState(DWORD userId, BYTE mediaId, BYTE state) {
    return SendUserChannelState(*this, userId, "Video", mediaId, state);
}

HRESULT CConfMsgProcessor::WriteUserAudioState(DWORD userId, BYTE mediaId, BYTE state) {
    return SendUserChannelState(*this, userId, "Audio", mediaId, state);
}

// Sends the five editable details together. The reader starts from a fresh record and fills in
// what it finds, so info has to hold the current value of every one of them, not just the changed
// one. The reader also takes these texts with a limit of 260, not the 512 used for the user lists.
HRESULT CConfMsgProcessor::WriteUserUpdateInfo(const RoomUserInfo& info) {
    TiXmlElement cmd = UserStateCmd(info.UserID);
    TiXmlElement* group = AddGroup(&cmd, "Info");
    if (group) {
        AddInt(group, "Sex", info.Sex);
        AddWide(group, "DisplayName", info.DisplayName);
        AddWide(group, "Tel", info.Tel);
        AddWide(group, "Mobile", info.Mobile);
        AddWide(group, "EMail", info.EMail);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteUserWBMarkState(DWORD userId, BYTE state) {
    return SendUserValue(*this, userId, "WBMarkState", state);
}

HRESULT CConfMsgProcessor::WriteUserEnableChat(DWORD userId, BYTE enable) {
    return SendUserValue(*this, userId, "EnableChat", enable);
}

HRESULT CConfMsgProcessor::WriteUserGroupState(DWORD userId, BYTE state) {
    return SendUserValue(*this, userId, "GroupState", state);
}

// Asks for a chair right. A null password is sent as an empty text. The answer is read by
// ParseChairRightRet, which gets the right back in "ChairRight" beside a "Result", so the request
// does not have to be remembered here.
HRESULT CConfMsgProcessor::WriteReqChairRight(BYTE right, const char16_t* password) {
    TiXmlElement cmd = MakeCmd(6511);
    AddInt(&cmd, "ChairRight", right);
    AddWide(&cmd, "ChairPwd", password ? password : u"");
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteInitComplete() {
    TiXmlElement cmd = MakeCmd(6517);
    return Write(cmd);
}

// Reads the reply to the room login. The records are first given their defaults, then filled only
// if "Result" is 0, and the callback runs in both cases. A reply without a "Result" counts as -1,
// a failure.
void CConfMsgProcessor::ParseLoginRep(const TiXmlElement& cmd) {
    RoomSrvInfo server;
    // The version string of the command is what ends up in ServerNode. It can be null, in which
    // case the field stays as constructed.
    const char* version = XmlGetCmdVer(&cmd);
    if (version) server.ServerNode = version;
    GetText(&cmd, "UserSrvNodeID");  // read and not kept

    std::list<DeptNodeInfo> nodes;
    std::list<DeptNodeInfo> departments;
    RoomInfo room;
    // The chat and file switches are turned on before parsing, so a failed login or a reply
    // without "RoomInfo" reports them as allowed. The defaults of the reads below repeat the same
    // 1 for a group that lacks single fields.
    room.EnableChat = 1;
    room.EnableP2PChat = 1;
    room.EnablePubChat = 1;
    room.EnableSendFile = 1;
    RoomConfig config;
    RoomUserInfo user;
    VideoParam video;

    int result = IntOr(&cmd, "Result", -1);
    if (result == 0) {
        ReadDeptNodes(cmd, "Node", 1, nodes);
        ReadDeptNodes(cmd, "Dept", 2, departments);
        if (const TiXmlElement* info = Child(&cmd, "RoomInfo")) {
            room.Name = WideOr(info, "Name", 512);
            room.Mode = Byte(IntOr(info, "Mode", 0));
            room.Lock = Byte(IntOr(info, "Lock", 0));
            room.EnableRecord = IntOr(info, "EnableRecord", 0);
            room.EnableChat = IntOr(info, "EnableChat", 1);
            room.EnableP2PChat = IntOr(info, "EnableP2PChat", 1);
            room.EnablePubChat = IntOr(info, "EnablePubChat", 1);
            room.EnableSendFile = IntOr(info, "EnableSendFile", 1);
            // The start time is converted to the local clock. The server sends its own start and
            // current time, and only their difference is used: with StartTime 1000 and CurTime
            // 1600 the room began 600 before Now(), however far the two clocks are apart. If one
            // of the two is missing, the room counts as starting now.
            int start = 0;
            int current = 0;
            room.StartTime = Now();
            // The subtraction is done unsigned and then read as a signed 32-bit value, which
            // avoids signed overflow. A start later than the current time still works: 1000 minus
            // 1600 gives -600, and StartTime moves 600 past Now().
            if (GetInt(info, "StartTime", start) && GetInt(info, "CurTime", current))
                room.StartTime -= static_cast<int32_t>(static_cast<uint32_t>(current) - static_cast<uint32_t>(start));
            // A missing remaining time is -1, so it can be told from a real 0.
            room.RemainTime = IntOr(info, "RemainTime", -1);
            room.AttendUrl = WideOr(info, "AttendUrl", 1024);
            room.ChairID = DwordOr(info, "ChairID", 0);
            room.RoomDesc = TextOr(info, "RoomDesc");

            // The group's pointer is used without a test, so a reply without "RoomConfig" relies
            // on the readers accepting null and giving their defaults. Those defaults are the
            // room's behaviour when the server says nothing: the basic functions are on, while
            // multiple video, dual display and AV mixing are off.
            const TiXmlElement* rc = Child(info, "RoomConfig");
            config.EnableWB = Byte(IntOr(rc, "EnableWB", 1));
            config.EnableWeb = Byte(IntOr(rc, "EnableWeb", 1));
            config.EnableApp = Byte(IntOr(rc, "EnableApp", 1));
            config.EnableMedia = Byte(IntOr(rc, "EnableMedia", 1));
            config.EnableChat = Byte(IntOr(rc, "EnableChat", 1));
            config.EnableFile = Byte(IntOr(rc, "EnableFile", 1));
            config.EnableVote = IntOr(rc, "EnableVote", 1);
            config.EnableAudio = Byte(IntOr(rc, "EnableAudio", 1));
            config.EnableVideo = Byte(IntOr(rc, "EnableVideo", 1));
            config.EnableMultiVideo = Byte(IntOr(rc, "EnableMultiVideo", 0));
            config.EnableDualDisp = Byte(IntOr(rc, "EnableDualDisp", 0));
            config.EnableAVMix = Byte(IntOr(rc, "EnableAVMix", 0));
            config.WndMode = Byte(IntOr(rc, "WndMode", 0));
            config.AudioBrdCount = IntOr(rc, "AudioBrdCount", 16);
            config.VideoBrdCount = IntOr(rc, "VideoBrdCount", 16);
            config.VideoRcvCountChair = IntOr(rc, "VideoRcvCountChair", 16);
            config.VideoRcvCountAttender = IntOr(rc, "VideoRcvCountAttender", 16);
            config.VideoWidth = IntOr(rc, "VideoWidth", 720);
            config.VideoHeight = IntOr(rc, "VideoHeight", 576);
            config.VideoBitrate = IntOr(rc, "VideoBitrate", 1000);
            config.VideoFrameRate = IntOr(rc, "VideoFrameRate", 30);
            // There is no element for the media bitrate. It follows the video bitrate, so both are
            // 1000 when the server sends none, and this line has to stay after the read of
            // VideoBitrate.
            config.MediaBitrate = config.VideoBitrate;
        }
        if (const TiXmlElement* av = Child(&cmd, "AVSetting")) {
            room.UseAVSetting = Byte(IntOr(av, "UseSetting", 0));
            // The remaining settings are read only if the room imposes its own. Otherwise video
            // reaches the callback as constructed, and UseAVSetting tells the receiver that its
            // values mean nothing.
            if (room.UseAVSetting) {
                video.VideoEncoder = DwordOr(av, "VideoCodec", 0);
                // "VideoSize" is an index into the table, not a size: 0 is 160x120, 4 is 640x480
                // and 8 is 1920x1080. An index outside 0 to 8, such as 9 or -1, falls back to
                // 640x480. Without the element, width and height are left alone. The bound 8 has
                // to change along with the number of rows.
                int size = -1;
                if (GetInt(av, "VideoSize", size)) {
                    static const DWORD kSizes[][2] = {{160, 120}, {176, 144}, {320, 240},  {352, 288},  {640, 480},
                                                      {704, 576}, {720, 576}, {1280, 720}, {1920, 1080}};
                    const DWORD* wh = (size >= 0 && size <= 8) ? kSizes[size] : kSizes[4];
                    video.VideoWidth = wh[0];
                    video.VideoHeight = wh[1];
                }
                video.EncoderMode = DwordOr(av, "VideoEncoderMode", 0);
                video.VBRQuality = DwordOr(av, "VideoQuality", 0);
                video.Bitrate = DwordOr(av, "VideoBitrate", 0);
            }
        }
        // The reply's user record has neither an id nor a login name read from it, so the receiver
        // of the callback has to supply those itself. The right is passed on here but not entered
        // in m_rights.
        if (const TiXmlElement* info = Child(&cmd, "UserInfo")) {
            user.AccessID = DwordOr(info, "AccessID", 0);
            user.BindAccessID = DwordOr(info, "BindAccessID", 0);
            user.Right = Byte(IntOr(info, "Right", 0));
            user.DisplayName = WideOr(info, "DisplayName", 512);
            user.UserLevel = Byte(IntOr(info, "UserLevel", 0));
            user.SeatList = DwordOr(info, "SeatList", 0);
            ReadUserContact(info, user);
        }
        // Each server is optional. One that is missing leaves its members as constructed, and the
        // login still counts as successful.
        if (const TiXmlElement* s = Child(&cmd, "AVServer"))
            ReadRoomServer(s, server.AVAppID, server.AVCheckCode, server.AVAddr, server.AVGuid);
        if (const TiXmlElement* s = Child(&cmd, "VNCServer"))
            ReadRoomServer(s, server.VNCAppID, server.VNCCheckCode, server.VNCAddr, server.VNCGuid);
        if (const TiXmlElement* s = Child(&cmd, "WBDoc"))
            ReadRoomServer(s, server.WBAppID, server.WBCheckCode, server.WBAddr, server.WBGuid);
        if (const TiXmlElement* s = Child(&cmd, "WebDoc"))
            ReadRoomServer(s, server.WebAppID, server.WebCheckCode, server.WebAddr, server.WebGuid);
        // The file server has only an id and an address here, with no check code or Guid, so
        // ReadRoomServer does not fit.
        if (const TiXmlElement* s = Child(&cmd, "FilesServer")) {
            server.FileAppID = static_cast<WORD>(IntOr(s, "AppID", 0));
            server.FileAddr = TextOr(s, "Addr");
        }
        // A new room: its users' roles come with the users lists that follow.
        m_rights.Reset();
        // The chair is set after the reset so that it belongs to the new room, and before the
        // callback so that m_rights is up to date when the callback runs. ChairID is 0 if the
        // reply had no "RoomInfo" or no chair. A failed login does not reach this point and leaves
        // the earlier rights as they were.
        m_rights.SetChairID(room.ChairID);
    }
    // Reports success and failure alike. With a result other than 0, the records hold only the
    // defaults, apart from the version in server.
    m_callback->OnEnterRoomRep(result, nodes, departments, room, config, user, video, server);
}

namespace {

// Reads one "User" of 6602; false ends the list.
bool ReadEnteredUser(const TiXmlElement* e, RoomUserInfo& user) {
    // One scratch variable serves the required numbers, so each has to be copied out before the
    // next read. Fields read with GetInt or GetWide and a return are required; those read with an
    // "Or" function have a default.
    int value = 0;
    if (!GetInt(e, "UserID", value)) return false;
    user.UserID = static_cast<DWORD>(value);
    user.AccessID = DwordOr(e, "AccessID", 0);
    user.BindAccessID = DwordOr(e, "BindAccessID", 0);
    // The right and, further down, the VNC state have no default: ParseUserEnter records both in
    // m_rights, and a user whose rights are unknown is refused rather than given a guessed value.
    if (!GetInt(e, "Right", value)) return false;
    user.Right = Byte(value);
    if (!GetInt(e, "UserLevel", value)) return false;
    user.UserLevel = Byte(value);
    user.SeatList = DwordOr(e, "SeatList", 0);
    if (!GetWide(e, "Name", 512, user.Name)) return false;
    if (!GetWide(e, "DisplayName", 512, user.DisplayName)) return false;
    if (!GetInt(e, "DataState", value)) return false;
    user.DataState = Byte(value);
    if (!GetInt(e, "VNCState", value)) return false;
    user.VNCState = Byte(value);
    user.GroupState = Byte(IntOr(e, "GroupState", 0));
    user.WBMarkState = Byte(IntOr(e, "WBMarkState", 0));
    ReadUserContact(e, user);
    user.UserType = Byte(IntOr(e, "UserType", 0));
    // The user has room for one audio channel, so a later "Audio" element overwrites an earlier
    // one. HasAudio is set last, which means that a single entry lacking its ID, name or state is
    // not reported as audio. A bad entry ends this loop but does not reject the user.
    for (const TiXmlElement* a = Child(e, "Audio"); a; a = Next(a, "Audio")) {
        if (!GetInt(a, "ID", value)) break;
        user.Audio.MediaID = Byte(value);
        if (!GetWide(a, "Name", 512, user.Audio.Name)) break;
        if (!GetInt(a, "State", value)) break;
        user.Audio.State = Byte(value);
        user.Audio.HasAudio = 1;
    }
    // A channel is added only once it is complete, and the first bad one ends the list. If the
    // second of three videos has no "State", the user enters with the first video only.
    for (const TiXmlElement* v = Child(e, "Video"); v; v = Next(v, "Video")) {
        VideoChannel channel;
        if (!GetInt(v, "ID", value)) break;
        channel.MediaID = Byte(value);
        if (!GetWide(v, "Name", 512, channel.Name)) break;
        if (!GetInt(v, "State", value)) break;
        channel.State = Byte(value);
        user.VideoChannels.AddChannel(channel);
    }
    // Private talk is optional, but a group that is present has to have both fields. If one is
    // missing, the whole user is refused, and with it the rest of the list.
    if (const TiXmlElement* talk = Child(e, "PrivateTalk")) {
        int peer = 0;
        int state = 0;
        if (!GetInt(talk, "DstUserID", peer) || !GetInt(talk, "State", state)) return false;
        user.PrivateTalkPeer = static_cast<DWORD>(peer);
        user.PrivateTalkState = Byte(state);
    }
    user.AudioShareID = Byte(IntOr(e, "AudioShareID", 0));
    user.VideoShareID = Byte(IntOr(e, "VideoShareID", 0));
    user.AudioOutMute = Byte(IntOr(e, "AudioOutMute", 0));
    user.TerminalType = IntOr(e, "TerminalType", 1);
    user.EnableChat = IntOr(e, "EnableChat", 1);
    // Entered and offline users reach the same callback, OnUserEnter, and this flag is what tells
    // them apart.
    user.Offline = 0;
    return true;
}

// Reads one "User" of 6603; false ends the list.
bool ReadOfflineUser(const TiXmlElement* e, RoomUserInfo& user) {
    // An offline user needs fewer fields than one who has entered: the id, right, level and both
    // names. Channels and the data and VNC states are not read and stay as constructed.
    int value = 0;
    if (!GetInt(e, "UserID", value)) return false;
    user.UserID = static_cast<DWORD>(value);
    if (!GetInt(e, "Right", value)) return false;
    user.Right = Byte(value);
    if (!GetInt(e, "UserLevel", value)) return false;
    user.UserLevel = Byte(value);
    // Both names must be there; one too long is kept empty.
    if (!GetText(e, "Name") || !GetText(e, "DisplayName")) return false;
    user.Name = WideOr(e, "Name", 512);
    user.DisplayName = WideOr(e, "DisplayName", 512);
    user.SeatList = DwordOr(e, "SeatList", 0);
    ReadUserContact(e, user);
    user.Offline = 1;
    return true;
}

}  // namespace

// Takes users up to the first bad record and reports those. If the third of five lacks its
// "VNCState", two users are delivered and the last three are dropped. The callback also runs with
// an empty list.
void CConfMsgProcessor::ParseUserEnter(const TiXmlElement& cmd) {
    std::vector<RoomUserInfo> users;
    users.reserve(CountChildren(&cmd, "User"));
    for (const TiXmlElement* e = Child(&cmd, "User"); e; e = Next(e, "User")) {
        RoomUserInfo user;
        if (!ReadEnteredUser(e, user)) break;
        // The rights are entered before the callback, so code that reacts to the new users already
        // finds them in m_rights. An offline user gets no such entry.
        m_rights.SetUserRight(user.UserID, user.Right);
        m_rights.SetUserVNCState(user.UserID, user.VNCState);
        users.push_back(std::move(user));
    }
    m_callback->OnUserEnter(users);
}

// Follows the same pattern as ParseUserEnter and ends in the same callback, but leaves m_rights
// alone, since these users are not in the room.
void CConfMsgProcessor::ParseUserOutLine(const TiXmlElement& cmd) {
    std::vector<RoomUserInfo> users;
    users.reserve(CountChildren(&cmd, "User"));
    for (const TiXmlElement* e = Child(&cmd, "User"); e; e = Next(e, "User")) {
        RoomUserInfo user;
        if (!ReadOfflineUser(e, user)) break;
        users.push_back(std::move(user));
    }
    m_callback->OnUserEnter(users);
}

// The callback runs even for an incomplete message: a missing user is passed as kNone, and a
// missing "Allow" as 0.
void CConfMsgProcessor::ParseAllowKnockNotify(const TiXmlElement& cmd) {
    DWORD userId = DwordOr(&cmd, "UserID", kNone);
    int allow = IntOr(&cmd, "Allow", 0);
    m_callback->OnAllowKnockUserNotify(userId, allow);
}

// "DisplayName" and "Online" have to be there, or the notice is dropped. The presence of the name
// is tested separately from its length, so a name over the limit of 260 is reported as empty
// instead of losing the notice.
void CConfMsgProcessor::ParseKnockUserNotify(const TiXmlElement& cmd) {
    DWORD userId = DwordOr(&cmd, "UserID", kNone);
    if (!GetText(&cmd, "DisplayName")) return;
    std::u16string name = WideOr(&cmd, "DisplayName", 260);
    int online = 0;
    if (!GetInt(&cmd, "Online", online)) return;
    // The name points into a local string that is gone when this method returns, so a receiver
    // that wants to keep it has to copy it.
    m_callback->OnKnockUserNotify(userId, name.c_str(), online);
}

void CConfMsgProcessor::ParseUserLeave(const TiXmlElement& cmd) {
    int userId = 0;
    if (!GetInt(&cmd, "UserID", userId)) return;
    FRAMEWORKSDK::TraceLog(u"%s recive userleave msg msgid=%d, userid=%u \r\n", u"CConfMsgProcessor::ProcessMsg", 6605,
                           static_cast<unsigned>(userId));
    // The rights are removed before the callback, so a user who has left no longer has an entry
    // when the rest of the program hears of it. A message without an id has already returned and
    // removes nobody.
    m_rights.RemoveUser(static_cast<DWORD>(userId));
    m_callback->OnUserLeave(static_cast<DWORD>(userId));
}

// Both ids have to be present and other than 0, since 0 is also the default for a missing one. The
// rights are not changed here; that happens when ParseUserLeave handles the user's departure.
void CConfMsgProcessor::ParseUserKicked(const TiXmlElement& cmd) {
    DWORD kickId = DwordOr(&cmd, "KickID", 0);
    DWORD userId = DwordOr(&cmd, "UserID", 0);
    if (kickId != 0 && userId != 0) m_callback->OnUserKicked(kickId, userId);
}

void CConfMsgProcessor::ParseCloseRoom(const TiXmlElement& cmd) { m_callback->OnCloseRoom(IntOr(&cmd, "Reason", 0)); }

// Reads the whole message before reporting it. A channel without a valid name drops the message
// altogether, so the callback does not see half an update. A missing user id is checked only at
// the end, with the same result.
void CConfMsgProcessor::ParseUserAVInfo(const TiXmlElement& cmd) {
    DWORD userId = DwordOr(&cmd, "UserID", kNone);
    AudioChannel audio;
    std::map<DWORD, VideoChannel> videos;
    int hasAudio = 0;
    int hasVideo = 0;
    if (const TiXmlElement* a = Child(&cmd, "Audio")) {
        audio.Operation = IntOr(a, "Operation", 0);
        audio.MediaID = Byte(IntOr(a, "ID", 0));
        if (!GetWide(a, "Name", 512, audio.Name)) return;
        audio.HasAudio = 1;
        // This message carries no state for a channel, so it starts at 0 until a 6509 reports one.
        audio.State = 0;
        hasAudio = 1;
    }
    for (const TiXmlElement* v = Child(&cmd, "Video"); v; v = Next(v, "Video")) {
        VideoChannel channel;
        channel.Operation = IntOr(v, "Operation", 0);
        channel.MediaID = Byte(IntOr(v, "ID", 0));
        if (!GetWide(v, "Name", 512, channel.Name)) return;
        channel.Present = 1;
        channel.State = 0;
        // The map is keyed by the media id after it has been reduced to a byte. If two "Video"
        // elements have the same id, the later one replaces the earlier.
        videos[channel.MediaID] = channel;
        hasVideo = 1;
    }
    if (userId != kNone) m_callback->OnUserAVInfoState(userId, hasAudio, hasVideo, audio, videos);
}

// A 6509 may hold one change or several. Each part found is applied and reported at once, in the
// order below, and a missing part is skipped without affecting the others.
void CConfMsgProcessor::ParseUserState(const TiXmlElement& cmd) {
    int id = 0;
    // A state change that names nobody is not applied to anybody.
    if (!GetInt(&cmd, "UserID", id) || static_cast<DWORD>(id) == kNone) return;
    const DWORD userId = static_cast<DWORD>(id);
    int value = 0;

    if (const TiXmlElement* a = Child(&cmd, "Audio")) {
        int media = IntOr(a, "ID", -1);
        int state = IntOr(a, "State", -1);
        // For audio only the state is required: a message without an "ID" is still reported, with
        // the -1 put through Byte. Video needs both, because the id selects the channel.
        if (state != -1) m_callback->OnUserAudioState(userId, Byte(media), Byte(state));
    }
    // The videos are gathered first and reported in a single callback. Incomplete entries are
    // skipped, and for a repeated id the last state counts.
    std::map<DWORD, VideoChannel> channels;
    for (const TiXmlElement* v = Child(&cmd, "Video"); v; v = Next(v, "Video")) {
        int media = IntOr(v, "ID", -1);
        int state = IntOr(v, "State", -1);
        if (media == -1 || state == -1) continue;
        VideoChannel channel;
        channel.MediaID = Byte(media);
        channel.State = Byte(state);
        channels[channel.MediaID] = channel;
    }
    if (!channels.empty()) m_callback->OnUserVideoState(userId, channels);
    // For this field and the next two, -1 stands for "not sent", so a -1 that was really sent is
    // ignored too.
    if ((value = IntOr(&cmd, "DataState", -1)) != -1) m_callback->OnUserDataState(userId, Byte(value));
    if ((value = IntOr(&cmd, "VNCState", -1)) != -1) {
        // The rights are updated before the callback, as they are for "Right" below, so a receiver
        // that consults them sees the new state.
        m_rights.SetUserVNCState(userId, Byte(value));
        m_callback->OnUserVNCState(userId, Byte(value));
    }
    if ((value = IntOr(&cmd, "WBMarkState", -1)) != -1) m_callback->OnUserWBMarkState(userId, Byte(value));
    // The default is 0 here, so a result of 0 is treated like a missing one, and only other values
    // are reported.
    if ((value = IntOr(&cmd, "Result", 0)) != 0) m_callback->OnOpenVideoResult(userId, Byte(value));
    // All three values have to be there. The callback takes the operating user first, then the
    // user of this message, then the other party.
    if (const TiXmlElement* talk = Child(&cmd, "PrivateTalk")) {
        int op = IntOr(talk, "OptUserID", -1);
        int peer = IntOr(talk, "DstUserID", -1);
        int state = IntOr(talk, "State", -1);
        if (op != -1 && peer != -1 && state != -1)
            m_callback->OnUserPrivateTalkState(static_cast<DWORD>(op), userId, static_cast<DWORD>(peer), Byte(state));
    }
    // The two share ids are one change: with only one of them present, nothing is reported.
    int audioShare = 0;
    int videoShare = 0;
    if (GetInt(&cmd, "AudioShareID", audioShare) && GetInt(&cmd, "VideoShareID", videoShare))
        m_callback->OnUserMediaShare(userId, Byte(audioShare), Byte(videoShare));
    // From here on presence is tested with GetInt instead of a marker value, so -1 would be passed
    // on like other numbers.
    if (GetInt(&cmd, "AudioOutMute", value)) m_callback->OnUserAudioOutMute(userId, Byte(value));
    if (GetInt(&cmd, "Right", value)) {
        m_rights.SetUserRight(userId, Byte(value));
        m_callback->OnUserRight(userId, Byte(value));
    }
    if (GetInt(&cmd, "EnableChat", value)) m_callback->OnUserEnableChat(userId, value);
    if (GetInt(&cmd, "GroupState", value)) m_callback->OnUserGroupStateMsg(userId, Byte(value));
    // The details go into a fresh record that has only the id and these five fields. A field
    // missing from the group arrives empty, or as 0 for "Sex", and cannot be told from one that
    // was cleared on purpose.
    if (const TiXmlElement* info = Child(&cmd, "Info")) {
        RoomUserInfo user;
        user.UserID = userId;
        user.Sex = Byte(IntOr(info, "Sex", 0));
        user.DisplayName = WideOr(info, "DisplayName", 260);
        user.Tel = WideOr(info, "Tel", 260);
        user.Mobile = WideOr(info, "Mobile", 260);
        user.EMail = WideOr(info, "EMail", 260);
        m_callback->OnUserUpdateInfo(user);
    }
}

// The callback runs for an incomplete answer as well: a missing result is -1, the same default the
// login reply uses for failure.
void CConfMsgProcessor::ParseChairRightRet(const TiXmlElement& cmd) {
    int right = IntOr(&cmd, "ChairRight", -1);
    int result = IntOr(&cmd, "Result", -1);
    m_callback->OnReqChairRightRet(Byte(right), result);
}
