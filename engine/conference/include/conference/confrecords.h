// The plain records that conference messages fill and carry. All are value
// types: copied member-wise, no virtual operations.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "conference/mediachannels.h"
#include "conference/videochannelmanager.h"
#include "conference/voteinfo.h"
#include "config/configrecords.h"
#include "config/roomconfig.h"
#include "platform/wintypes.h"

// One participant.
struct RoomUserInfo {
    DWORD UserID = 0;
    DWORD AccessID = 0;
    DWORD BindAccessID = 0;
    BYTE BindTerminal = 0;  // 1 while a terminal is bound to the participant
    DWORD SeatList = 0;
    DWORD PrivateTalkPeer = 0;
    int TerminalType = 1;
    BYTE Offline = 0;  // 1 for participants of the offline list
    BYTE UserType = 0;
    BYTE Right = 0;  // 3: host
    BYTE UserLevel = 0;
    BYTE Sex = 0;
    BYTE DataState = 0;  // 2: presents
    BYTE VNCState = 0;
    BYTE PrivateTalkState = 0;
    BYTE AudioShareID = 0;
    BYTE VideoShareID = 0;
    BYTE AudioOutMute = 0;
    BYTE GroupState = 0;
    int EnableChat = 0;
    BYTE WBMarkState = 0;
    CVideoChannelManager VideoChannels;
    AudioChannel Audio;
    std::string UserIP;
    std::u16string DeptID;
    std::u16string UserNodeID;
    std::u16string Name;
    std::u16string DisplayName;
    std::u16string Tel;
    std::u16string Mobile;
    std::u16string EMail;
    // Display name split at its last "/", kept by the participant manager.
    std::u16string NamePart1;
    std::u16string NamePart2;
};

// One server of a room.
struct RoomServerItem {
    std::string SrvAddr;
    std::u16string SrvName;
};

// A room as the front server lists it and the room server describes it.
struct RoomInfo {
    DWORD RoomID = 0;
    WORD RoomAppID = 0;
    DWORD RoomUserID = 0;
    DWORD ChairID = 0;
    int MaxUserCount = 0;
    int CurUserCount = 0;
    std::u16string Name;
    std::u16string Name2;
    int VerifyMode = 0;
    int TopNode = 0;
    std::list<RoomServerItem> Servers;
    std::string RoomNodeID;
    std::string RoomSrvNodeID;
    std::string Token;
    BYTE Mode = 0;
    BYTE Lock = 0;
    int EnableRecord = 0;
    int EnableChat = 0;
    int EnableP2PChat = 0;
    int EnablePubChat = 0;
    int EnableSendFile = 0;
    BYTE UseAVSetting = 0;
    BYTE UserRight = 0;
    int LoginRoomNo = 0;  // the number users dial
    int Reserved1[8] = {};
    int64_t StartTime = 0;  // seconds since 1970 (UTC)
    int Reserved2[2] = {};
    std::u16string AttendUrl;
    std::string RoomDesc;
    int RemainTime = -1;
};

// The servers of a room from the room login reply. The AV and VNC servers
// keep the address before the GUID, the two document servers the GUID first.
struct RoomSrvInfo {
    std::string ServerNode;
    WORD AVAppID = 0;
    int AVCheckCode = 0;
    std::string AVAddr;
    GUID AVGuid = GUID_NULL;
    WORD VNCAppID = 0;
    int VNCCheckCode = 0;
    std::string VNCAddr;
    GUID VNCGuid = GUID_NULL;
    WORD WBAppID = 0;
    int WBCheckCode = 0;
    GUID WBGuid = GUID_NULL;
    std::string WBAddr;
    WORD WebAppID = 0;
    int WebCheckCode = 0;
    GUID WebGuid = GUID_NULL;
    std::string WebAddr;
    WORD FileAppID = 0;
    std::string FileAddr;
};

// The result of the front-server user login.
struct LocalDoMainInfo {
    DWORD LocalUserID = 0;
    std::string LocalNodeID;
};

// One entry of the container's product list; no message fills it.
struct ProductInfo {
    int Number1 = 0;
    std::u16string Text1;
    std::u16string Text2;
    std::u16string Text3;
    std::u16string Text4;
    std::u16string Text5;
    std::u16string Text6;
    int Number2 = 0;
    double Real1 = 0.0;
    double Real2 = 0.0;
};

// One entry of the organisation tree.
struct DeptNodeInfo {
    int Kind = 0;  // 1 node, 2 department
    std::u16string ID;
    std::u16string Name;
    std::u16string ParentID;
    int Level = 0;
};

struct GroupRoomUser {
    DWORD ID = 0;
    BYTE Right = 0;
};

// One group (breakout) room.
struct GroupRoomInfo {
    DWORD RoomID = 0;
    DWORD Creator = 0;
    DWORD CreateTick = 0;  // tick count when the creation was read
    int Duration = 0;
    int MaxUserCount = -1;
    BYTE EnableJoin = 1;
    BYTE EnableLeave = 1;
    std::u16string Theme;
    std::string RoomSrvNodeID;
    std::string SrvAddr;
    std::string Token;
    std::map<DWORD, GroupRoomUser> Users;
};

// The synchronised window layout.
struct RoomWndState {
    BYTE Mode = 1;
    BYTE Full = 0;
    BYTE DataActive = 0;
    BYTE VideoRelayID = 0;
    DWORD FullVideoID = 0;
    BYTE FullVideoMediaID = 0;
};

// One video tile of the synchronised layout.
struct RECORD_VIDEOITEMPOS {
    DWORD UserID = 0;
    BYTE MediaID = 0;
    BYTE Pos = 0;
};
using VideoItemPosList = std::list<RECORD_VIDEOITEMPOS>;

// A participant's audio setup with its device names.
struct RemoteAudioParam : AudioParam {
    std::list<std::u16string> PlayDevice;
    std::list<std::u16string> CapDevice;
};

// One capture device of a participant's video setup.
struct RemoteVideoParamItem : VideoParam {
    std::u16string CapDevice;
    std::list<std::u16string> VideoInputList;
};

// A participant's video setup.
struct RemoteVideoParam {
    int MaxVideoWidth = 0;
    int MaxVideoHeight = 0;
    int MaxQulity = 0;
    int MaxBitRate = 0;
    int MaxFrameRate = 0;
    int IndexCur = 0;
    int EnableQos = 0;
    std::list<RemoteVideoParamItem> ParamItems;
};

// A participant's camera-control setup.
struct RemoteCameraParam {
    DWORD MediaID = 0;
    std::u16string Name;
    int DevIndex = 0;
    int Type = 0;
    int Port = 0;
    int BaudRate = 0;
    int AddrCode = 0;
};

// The room's broadcast arguments.
struct RoomArgs {
    DWORD Mask = 0;  // bit 0: AutoBrdAudio set, bit 1: EnableBrdSelfAudio set
    BYTE AutoBrdAudio = 1;
    BYTE EnableBrdSelfAudio = 1;
};

// The receive capability sent with the room login.
struct ClientCapability {
    int DownBitrate = 0;
    int Mode = 0;
};

struct AudioMixParam {
    int EncoderID = 0;
    int FecType = 0;
};

struct VideoMixParam {
    int Width = 0;
    int Height = 0;
    int FrameRate = 0;
    int EncoderID = 0;
    int EncoderMode = 0;
    int Bitrate = 0;
    int VBRQuality = 0;
    int KeyFrameInterval = 0;
};
