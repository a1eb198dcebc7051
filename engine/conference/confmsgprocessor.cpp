#include "conference/confmsgprocessor.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/textconv.h"
#include "base/xmlhelpers.h"
#include "platform/threadmsg.h"
#include "sdk/tracelog.h"

namespace {

constexpr char kVersion[] = "1.2";
constexpr DWORD kNone = 0xFFFFFFFFu;  // a user id or value that was not read

// ---- Writing --------------------------------------------------------------

TiXmlElement MakeCmd(unsigned short id, bool withVersion = false) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, id);
    if (withVersion) XmlSetCmdVer(&cmd, kVersion);
    return cmd;
}

// 32-bit values travel as signed decimals: 4294967295 is "-1".
void AddInt(TiXmlElement* parent, const char* name, int64_t value) {
    XmlAddValueInt(parent, name, static_cast<int>(static_cast<uint32_t>(value)));
}

void AddText(TiXmlElement* parent, const char* name, const char* text) { XmlAddValue(parent, name, text); }

void AddText(TiXmlElement* parent, const char* name, const std::string& text) {
    XmlAddValue(parent, name, text.c_str());
}

void AddWide(TiXmlElement* parent, const char* name, const char16_t* text) { XmlAddValueW(parent, name, text); }

void AddWide(TiXmlElement* parent, const char* name, const std::u16string& text) {
    XmlAddValueW(parent, name, text.c_str());
}

void AddGuid(TiXmlElement* parent, const char* name, const GUID& guid) { XmlAddValueGuid(parent, name, &guid); }

// Appends an empty child element and returns it.
TiXmlElement* AddGroup(TiXmlElement* parent, const char* name) {
    TiXmlNode* node = parent->InsertEndChild(TiXmlElement(name));
    return node ? node->ToElement() : nullptr;
}

// Appends the relay's "msg" element with its sub-number.
TiXmlElement* AddRelayMsg(TiXmlElement& cmd, int subId) {
    TiXmlElement* msg = AddGroup(&cmd, "msg");
    if (msg) msg->SetAttribute("id", subId);
    return msg;
}

// A relay (6700) from src to dst, sent on the current session: "SrcUserID",
// "DstUserID", then "msg" with the sub-number, whose fields `fill` adds.
template <class Fill>
HRESULT SendRelay(CConfMsgProcessor& processor, DWORD src, DWORD dst, int subId, Fill fill) {
    TiXmlElement cmd = MakeCmd(6700);
    AddInt(&cmd, "SrcUserID", src);
    AddInt(&cmd, "DstUserID", dst);
    if (TiXmlElement* msg = AddRelayMsg(cmd, subId)) fill(*msg);
    return processor.Write(cmd);
}

// The same addressed to a list of users.
template <class Fill>
HRESULT SendRelayToList(CConfMsgProcessor& processor, DWORD src, const std::list<DWORD>& dstUsers, int subId,
                        Fill fill) {
    TiXmlElement cmd = MakeCmd(6700);
    AddInt(&cmd, "SrcUserID", src);
    if (TiXmlElement* list = AddGroup(&cmd, "DstUserList")) {
        for (DWORD user : dstUsers) AddInt(list, "UserID", user);
    }
    if (TiXmlElement* msg = AddRelayMsg(cmd, subId)) fill(*msg);
    return processor.Write(cmd);
}

// A request relay: the sub-number alone.
constexpr auto kNoFields = [](TiXmlElement&) {};

// One 32-bit field of a parameter group: its element, its member and the
// value a reader presets.
template <class Record>
struct WordField {
    const char* name;
    uint32_t Record::*member;
    uint32_t preset;
};

const WordField<AudioParam> kAudioFields[] = {
    {"CapDevId", &AudioParam::AudioCapture, 0},
    {"PlayDevId", &AudioParam::AudioPlayer, 0},
    {"CapInput", &AudioParam::AudioInput, 0},
    {"CapVolume", &AudioParam::CaptureVolume, 0},
    {"PlayVolume", &AudioParam::PlayerVolume, 0},
    {"CapVolumeAutoAdjust", &AudioParam::CapVolumeAutoAdjust, 0},
    {"EncoderID", &AudioParam::AudioEncoder, 0},
    {"AEC", &AudioParam::AEC, 0},
    {"ANS", &AudioParam::ANS, 0},
    {"FEC", &AudioParam::FEC, 0},
    {"AGC", &AudioParam::AGC, 0},
    {"VAD", &AudioParam::VAD, 0},
    {"AutoAdjust", &AudioParam::AutoAdjust, 0},
    {"AudioEngine", &AudioParam::AudioEngine, 1},
};

const WordField<VideoParam> kVideoFields[] = {
    {"EncoderID", &VideoParam::VideoEncoder, 0},
    {"EncoderMode", &VideoParam::EncoderMode, 0},
    {"FrameRate", &VideoParam::FrameRate, 0},
    {"VBRQuality", &VideoParam::VBRQuality, 0},
    {"Bitrate", &VideoParam::Bitrate, 0},
    {"KeyFrameInterval", &VideoParam::KeyFrameInterval, 0},
    {"CapDevId", &VideoParam::VideoCapture, 0},
    {"Width", &VideoParam::VideoWidth, 0},
    {"Heigth", &VideoParam::VideoHeight, 0},
    {"VideoInput", &VideoParam::VideoInput, 0},
    {"VideoStandand", &VideoParam::VideoStandand, 0},
    {"AutoAdjust", &VideoParam::AutoAdjust, 0},
    {"Denoise", &VideoParam::Denoise, 0},
    {"VSlip", &VideoParam::VSlip, 0},
    {"ShowSysTime", &VideoParam::ShowSysTime, 0},
    {"ShowUserName", &VideoParam::ShowUserName, 0},
};

template <class Record, size_t N>
void AddWordFields(TiXmlElement* parent, const Record& record, const WordField<Record> (&fields)[N]) {
    for (const WordField<Record>& f : fields) AddInt(parent, f.name, record.*f.member);
}

void AddAudioParam(TiXmlElement* parent, const AudioParam& p) { AddWordFields(parent, p, kAudioFields); }

void AddVideoParam(TiXmlElement* parent, const VideoParam& p) { AddWordFields(parent, p, kVideoFields); }

void AddCameraParam(TiXmlElement* parent, const RemoteCameraParam& p) {
    AddWide(parent, "Name", p.Name);
    AddInt(parent, "MediaID", p.MediaID);
    AddInt(parent, "DevIndex", p.DevIndex);
    AddInt(parent, "Type", p.Type);
    AddInt(parent, "Port", p.Port);
    AddInt(parent, "BaudRate", p.BaudRate);
    AddInt(parent, "AddrCode", p.AddrCode);
}

void AddVote(TiXmlElement* msg, const CVoteInfo& vote, bool withCounts) {
    AddInt(msg, "ID", vote.ID);
    AddInt(msg, "Creator", vote.Creator);
    AddWide(msg, "Name", vote.Name);
    AddWide(msg, "Desc", vote.Desc);
    AddInt(msg, "Dura", vote.Duration);
    AddInt(msg, "Remem", vote.RememName);
    if (withCounts) {
        AddInt(msg, "Voted", vote.GetVotedUserCount());
        AddInt(msg, "Giveup", vote.GetGiveupUserCount());
    }
    for (const VoteItem& item : vote.Items) {
        TiXmlElement* itemElement = AddGroup(msg, "Item");
        if (!itemElement) continue;
        AddInt(itemElement, "Type", item.Type);
        AddWide(itemElement, "Cont", item.Content);
        for (const VoteOption& option : item.Options) {
            TiXmlElement* opt = AddGroup(itemElement, "Opt");
            if (!opt) continue;
            AddWide(opt, "Text", option.Text);
            if (withCounts) AddInt(opt, "Count", option.Count);
        }
    }
}

void AddFont(TiXmlElement* parent, const LOGFONTW& font, int pointSize) {
    TiXmlElement* element = AddGroup(parent, "Font");
    if (!element) return;
    // The face name need not be terminated within the record.
    char16_t face[LF_FACESIZE + 1] = {};
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) face[i] = font.lfFaceName[i];
    char faceUtf8[4 * LF_FACESIZE + 4] = {};
    if (!WideToUtf8(face, faceUtf8, sizeof faceUtf8)) faceUtf8[0] = '\0';
    element->SetAttribute("Name", faceUtf8);
    element->SetAttribute("Width", font.lfWidth);
    element->SetAttribute("Height", font.lfHeight);
    element->SetAttribute("Weight", font.lfWeight);
    element->SetAttribute("Underline", font.lfUnderline);
    element->SetAttribute("StrikeOut", font.lfStrikeOut);
    element->SetAttribute("CharSet", font.lfCharSet);
    element->SetAttribute("Italic", font.lfItalic);
    element->SetAttribute("pointsize", pointSize);
}

// A 6519 data item with its id; returns its "RoomData" element.
TiXmlElement* AddRoomDataItem(TiXmlElement& cmd, int itemId) {
    TiXmlElement* item = AddGroup(&cmd, "DataItem");
    if (!item) return nullptr;
    AddInt(item, "ItemID", itemId);
    return AddGroup(item, "RoomData");
}

// A play-time text of the shared media: UTF-8 of at most 63 bytes; a longer
// one is sent empty.
std::string TimeText(const char16_t* text) {
    if (!text) return std::string();
    char buffer[64];
    if (!WideToUtf8(text, buffer, sizeof buffer)) return std::string();
    return std::string(buffer);
}

// ---- Reading --------------------------------------------------------------
// Every reader starts each value from its own preset, so a missing element
// never carries anything over from another element or message.

bool GetInt(const TiXmlElement* parent, const char* name, int& out) {
    return parent && XmlGetValueInt(parent, name, &out) != nullptr;
}

int IntOr(const TiXmlElement* parent, const char* name, int preset) {
    int value = preset;
    GetInt(parent, name, value);
    return value;
}

DWORD DwordOr(const TiXmlElement* parent, const char* name, DWORD preset) {
    return static_cast<DWORD>(IntOr(parent, name, static_cast<int>(preset)));
}

template <class Record, size_t N>
void ReadWordFields(const TiXmlElement& parent, Record& record, const WordField<Record> (&fields)[N]) {
    for (const WordField<Record>& f : fields) record.*f.member = DwordOr(&parent, f.name, f.preset);
}

// Narrow text as received; null when missing.
const char* GetText(const TiXmlElement* parent, const char* name) {
    return parent ? XmlGetValue(parent, name, nullptr, 0) : nullptr;
}

std::string TextOr(const TiXmlElement* parent, const char* name) {
    const char* text = GetText(parent, name);
    return text ? std::string(text) : std::string();
}

// UTF-16 text into a buffer of `units`; false when missing or too long.
bool GetWide(const TiXmlElement* parent, const char* name, int units, std::u16string& out) {
    constexpr int kMaxUnits = 1024;  // the largest buffer any message asks for
    if (!parent || units > kMaxUnits) return false;
    char16_t buffer[kMaxUnits];
    if (!XmlGetValueW(parent, name, buffer, units)) return false;
    out = buffer;
    return true;
}

// The same, kept empty when missing or too long.
std::u16string WideOr(const TiXmlElement* parent, const char* name, int units) {
    std::u16string text;
    GetWide(parent, name, units, text);
    return text;
}

// Any UTF-8 text as UTF-16: UTF-16 never needs more units than UTF-8 bytes.
std::u16string WideCopy(const char* text) {
    size_t length = std::strlen(text);
    std::vector<char16_t> buffer(length + 2);
    if (!Utf8ToWide(text, buffer.data(), static_cast<int>(buffer.size()))) return std::u16string();
    return std::u16string(buffer.data());
}

bool GetGuid(const TiXmlElement* parent, const char* name, GUID& out) {
    return parent && XmlGetValueGuid(parent, name, &out) != nullptr;
}

const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

const TiXmlElement* Next(const TiXmlElement* element, const char* name) { return element->NextSiblingElement(name); }

BYTE Byte(int value) { return static_cast<BYTE>(value); }

// An integer attribute of an element (not a "val" child), or the preset.
int AttributeOr(const TiXmlElement* element, const char* name, int preset) {
    int value = preset;
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : preset;
}

// Every element `name` below the parent whose text fits 520 UTF-16 units, in order.
void ReadTextList(const TiXmlElement& parent, const char* name, std::list<std::u16string>& out) {
    for (const TiXmlElement* e = Child(&parent, name); e; e = Next(e, name)) {
        char16_t buffer[520];
        const char* text = e->Attribute("val");
        if (text && Utf8ToWide(text, buffer, 520)) out.emplace_back(buffer);
    }
}

// The contact details every user record carries, each optional.
void ReadUserContact(const TiXmlElement* e, RoomUserInfo& user) {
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
    const std::string item = kindName;
    const std::string id = kindName + "ID";
    const std::string name = kindName + "Name";
    const std::string parent = "Parent" + kindName + "ID";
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
    appId = static_cast<WORD>(IntOr(s, "AppID", 0));
    checkCode = IntOr(s, "CheckCode", 0);
    address = TextOr(s, "Addr");
    GetGuid(s, "Guid", guid);
}

}  // namespace

CConfMsgProcessor::CConfMsgProcessor() = default;

CConfMsgProcessor::~CConfMsgProcessor() { Release(); }

int CConfMsgProcessor::Init(ISessionManager2* manager) { return m_framer.Init(manager, 1); }

void CConfMsgProcessor::Release() { m_framer.FreeBuffers(); }

HRESULT CConfMsgProcessor::Write(TiXmlElement& message) { return m_framer.Send(message, m_sessionId); }

HRESULT CConfMsgProcessor::Write(TiXmlElement& message, WORD sessionId) { return m_framer.Send(message, sessionId); }

void CConfMsgProcessor::SetSessionID(WORD sessionId) { m_sessionId = sessionId; }

HRESULT CConfMsgProcessor::FlushPending(WORD sessionId) { return m_framer.FlushPending(sessionId); }

void CConfMsgProcessor::DiscardPending(WORD sessionId) { m_framer.DiscardPending(sessionId); }

void CConfMsgProcessor::SetClocks(TickSource tick, ClockSource clock) {
    m_tick = tick;
    m_clock = clock;
}

DWORD CConfMsgProcessor::Tick() const { return m_tick ? m_tick() : platform::GetTickCount(); }

int64_t CConfMsgProcessor::Now() const { return m_clock ? m_clock() : static_cast<int64_t>(std::time(nullptr)); }

// ---- Front server -----------------------------------------------------------

namespace {
void AddUserLogin(TiXmlElement& cmd, const OldClientConfig& config, const LoginParam& login) {
    AddInt(&cmd, "ClientType", config.ClientType);
    AddInt(&cmd, "TerminalType", config.TerminalType);
    AddInt(&cmd, "UserType", login.UnRegister ? 0 : 1);
    AddInt(&cmd, "AppType", config.RoomAppID);
    AddInt(&cmd, "UserLoginType", login.UserLoginType);
    AddWide(&cmd, "UserName", login.LastUserName);
    AddWide(&cmd, "ProductName", config.ProductID);
    AddText(&cmd, "UserPassword", login.UserPwd);
}
}  // namespace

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

HRESULT CConfMsgProcessor::WriteTransferRoomIDReq(int meetingNumber) {
    TiXmlElement cmd = MakeCmd(30012, true);
    AddInt(&cmd, "LoginRoomId", meetingNumber);
    return Write(cmd);
}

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
    int result = IntOr(&cmd, "Result", -1);
    LocalDoMainInfo info;
    if (result == 0) {
        const char* node = GetText(&cmd, "LocalNodeID");
        if (!node) return;
        info.LocalNodeID = node;
        info.LocalUserID = DwordOr(&cmd, "LocalUserID", kNone);
    }
    m_callback->OnFrontUserLoginRep(result, info);
}

void CConfMsgProcessor::ParseFrontRoomListRep(const TiXmlElement& cmd) {
    int result = IntOr(&cmd, "Result", -1);
    std::list<RoomInfo> rooms;
    if (result == 0) {
        const char* node = GetText(&cmd, "RoomNodeID");
        if (!node) return;
        int topNode = IntOr(&cmd, "IsTopNode", 1);
        for (const TiXmlElement* item = Child(&cmd, "RoomInfo"); item; item = Next(item, "RoomInfo")) {
            RoomInfo room;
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

void CConfMsgProcessor::ParseFrontRoomLoginRep(const TiXmlElement& cmd) {
    RoomInfo room;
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
            if (!address || !GetText(server, "SrvName")) continue;
            RoomServerItem item;
            item.SrvAddr = address;
            item.SrvName = WideOr(server, "SrvName", 512);
            room.Servers.push_back(item);
        }
    }
    m_callback->OnFrontRoomLoginRep(result, room);
}

void CConfMsgProcessor::ParseFrontRoomLoginRep2(const TiXmlElement& cmd) { ParseFrontRoomLoginRep(cmd); }

void CConfMsgProcessor::ParseFrontRoomLoginOutRep(const TiXmlElement& cmd) {
    IntOr(&cmd, "Result", -1);
    m_callback->OnFrontRoomLoginOutRep();
}

void CConfMsgProcessor::ParseFrontUserLoginOutRep(const TiXmlElement& cmd) {
    IntOr(&cmd, "Result", -1);
    m_callback->OnFrontUserLoginOutRep();
}

void CConfMsgProcessor::ParseTransferRoomIDRep(const TiXmlElement& cmd) {
    int result = IntOr(&cmd, "Result", -1);
    DWORD roomId = kNone;
    if (result == 0) roomId = DwordOr(&cmd, "RoomId", kNone);
    m_callback->OnTransferRoomIDRep(result, roomId);
}

// ---- Room login and participants ----------------------------------------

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
    if (sendBroadcastArgs) {
        AddInt(&cmd, "AutoBrdAudio", noAutoBroadcastAudio ? 0 : 1);
        AddInt(&cmd, "EnableBrdSelfAudio", noBroadcastOwnAudio ? 0 : 1);
    }
    TiXmlElement* group = AddGroup(&cmd, "Capability");
    if (group) {
        AddInt(group, "Mode", capability.Mode);
        AddInt(group, "DownBitrate", capability.DownBitrate);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteReqOfflines() {
    TiXmlElement cmd = MakeCmd(6503);
    return Write(cmd);
}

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

HRESULT CConfMsgProcessor::WriteKickUser(DWORD /*localUserId*/, DWORD userId) {
    TiXmlElement cmd = MakeCmd(6506);
    AddInt(&cmd, "UserID", userId);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteCloseRoom(int reason, const char* description) {
    TiXmlElement cmd = MakeCmd(6507);
    AddInt(&cmd, "Reason", reason);
    AddText(&cmd, "Description", description ? description : "");
    return Write(cmd);
}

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
TiXmlElement UserStateCmd(DWORD userId) {
    TiXmlElement cmd = MakeCmd(6509);
    AddInt(&cmd, "UserID", userId);
    return cmd;
}

// A 6509 that sets one value of the user.
HRESULT SendUserValue(CConfMsgProcessor& processor, DWORD userId, const char* name, BYTE value) {
    TiXmlElement cmd = UserStateCmd(userId);
    AddInt(&cmd, name, value);
    return processor.Write(cmd);
}

// A 6509 that sets the state of one of the user's channels ("Audio" or "Video").
HRESULT SendUserChannelState(CConfMsgProcessor& processor, DWORD userId, const char* channel, BYTE mediaId,
                             BYTE state) {
    TiXmlElement cmd = UserStateCmd(userId);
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
    FRAMEWORKSDK::TraceLog(
        u"<CConfMsgProcessor::WriteUserPrivateTalkState> dwUserID=%d, dwDstUserID=%d, bState=%d \r\n",
        static_cast<int>(userId), static_cast<int>(peerId), static_cast<int>(state));
    TiXmlElement cmd = UserStateCmd(userId);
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

void CConfMsgProcessor::ParseLoginRep(const TiXmlElement& cmd) {
    RoomSrvInfo server;
    const char* version = XmlGetCmdVer(&cmd);
    if (version) server.ServerNode = version;
    GetText(&cmd, "UserSrvNodeID");  // read and not kept

    std::list<DeptNodeInfo> nodes;
    std::list<DeptNodeInfo> departments;
    RoomInfo room;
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
            int start = 0;
            int current = 0;
            room.StartTime = Now();
            if (GetInt(info, "StartTime", start) && GetInt(info, "CurTime", current))
                room.StartTime -= static_cast<int32_t>(static_cast<uint32_t>(current) - static_cast<uint32_t>(start));
            room.RemainTime = IntOr(info, "RemainTime", -1);
            room.AttendUrl = WideOr(info, "AttendUrl", 1024);
            room.ChairID = DwordOr(info, "ChairID", 0);
            room.RoomDesc = TextOr(info, "RoomDesc");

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
            config.MediaBitrate = config.VideoBitrate;
        }
        if (const TiXmlElement* av = Child(&cmd, "AVSetting")) {
            room.UseAVSetting = Byte(IntOr(av, "UseSetting", 0));
            if (room.UseAVSetting) {
                video.VideoEncoder = DwordOr(av, "VideoCodec", 0);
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
        if (const TiXmlElement* info = Child(&cmd, "UserInfo")) {
            user.AccessID = DwordOr(info, "AccessID", 0);
            user.BindAccessID = DwordOr(info, "BindAccessID", 0);
            user.Right = Byte(IntOr(info, "Right", 0));
            user.DisplayName = WideOr(info, "DisplayName", 512);
            user.UserLevel = Byte(IntOr(info, "UserLevel", 0));
            user.SeatList = DwordOr(info, "SeatList", 0);
            ReadUserContact(info, user);
        }
        if (const TiXmlElement* s = Child(&cmd, "AVServer"))
            ReadRoomServer(s, server.AVAppID, server.AVCheckCode, server.AVAddr, server.AVGuid);
        if (const TiXmlElement* s = Child(&cmd, "VNCServer"))
            ReadRoomServer(s, server.VNCAppID, server.VNCCheckCode, server.VNCAddr, server.VNCGuid);
        if (const TiXmlElement* s = Child(&cmd, "WBDoc"))
            ReadRoomServer(s, server.WBAppID, server.WBCheckCode, server.WBAddr, server.WBGuid);
        if (const TiXmlElement* s = Child(&cmd, "WebDoc"))
            ReadRoomServer(s, server.WebAppID, server.WebCheckCode, server.WebAddr, server.WebGuid);
        if (const TiXmlElement* s = Child(&cmd, "FilesServer")) {
            server.FileAppID = static_cast<WORD>(IntOr(s, "AppID", 0));
            server.FileAddr = TextOr(s, "Addr");
        }
        // A new room: its users' roles come with the users lists that follow.
        m_rights.Reset();
        m_rights.SetChairID(room.ChairID);
    }
    m_callback->OnEnterRoomRep(result, nodes, departments, room, config, user, video, server);
}

namespace {

// Reads one "User" of 6602; false ends the list.
bool ReadEnteredUser(const TiXmlElement* e, RoomUserInfo& user) {
    int value = 0;
    if (!GetInt(e, "UserID", value)) return false;
    user.UserID = static_cast<DWORD>(value);
    user.AccessID = DwordOr(e, "AccessID", 0);
    user.BindAccessID = DwordOr(e, "BindAccessID", 0);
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
    for (const TiXmlElement* a = Child(e, "Audio"); a; a = Next(a, "Audio")) {
        if (!GetInt(a, "ID", value)) break;
        user.Audio.MediaID = Byte(value);
        if (!GetWide(a, "Name", 512, user.Audio.Name)) break;
        if (!GetInt(a, "State", value)) break;
        user.Audio.State = Byte(value);
        user.Audio.HasAudio = 1;
    }
    for (const TiXmlElement* v = Child(e, "Video"); v; v = Next(v, "Video")) {
        VideoChannel channel;
        if (!GetInt(v, "ID", value)) break;
        channel.MediaID = Byte(value);
        if (!GetWide(v, "Name", 512, channel.Name)) break;
        if (!GetInt(v, "State", value)) break;
        channel.State = Byte(value);
        user.VideoChannels.AddChannel(channel);
    }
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
    user.Offline = 0;
    return true;
}

// Reads one "User" of 6603; false ends the list.
bool ReadOfflineUser(const TiXmlElement* e, RoomUserInfo& user) {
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

void CConfMsgProcessor::ParseUserEnter(const TiXmlElement& cmd) {
    std::vector<RoomUserInfo> users;
    for (const TiXmlElement* e = Child(&cmd, "User"); e; e = Next(e, "User")) {
        RoomUserInfo user;
        if (!ReadEnteredUser(e, user)) break;
        m_rights.SetUserRight(user.UserID, user.Right);
        m_rights.SetUserVNCState(user.UserID, user.VNCState);
        users.push_back(std::move(user));
    }
    m_callback->OnUserEnter(users);
}

void CConfMsgProcessor::ParseUserOutLine(const TiXmlElement& cmd) {
    std::vector<RoomUserInfo> users;
    for (const TiXmlElement* e = Child(&cmd, "User"); e; e = Next(e, "User")) {
        RoomUserInfo user;
        if (!ReadOfflineUser(e, user)) break;
        users.push_back(std::move(user));
    }
    m_callback->OnUserEnter(users);
}

void CConfMsgProcessor::ParseAllowKnockNotify(const TiXmlElement& cmd) {
    DWORD userId = DwordOr(&cmd, "UserID", kNone);
    int allow = IntOr(&cmd, "Allow", 0);
    m_callback->OnAllowKnockUserNotify(userId, allow);
}

void CConfMsgProcessor::ParseKnockUserNotify(const TiXmlElement& cmd) {
    DWORD userId = DwordOr(&cmd, "UserID", kNone);
    if (!GetText(&cmd, "DisplayName")) return;
    std::u16string name = WideOr(&cmd, "DisplayName", 260);
    int online = 0;
    if (!GetInt(&cmd, "Online", online)) return;
    m_callback->OnKnockUserNotify(userId, name.c_str(), online);
}

void CConfMsgProcessor::ParseUserLeave(const TiXmlElement& cmd) {
    int userId = 0;
    if (!GetInt(&cmd, "UserID", userId)) return;
    FRAMEWORKSDK::TraceLog(u"%s recive userleave msg msgid=%d, userid=%u \r\n", u"CConfMsgProcessor::ProcessMsg", 6605,
                           static_cast<unsigned>(userId));
    m_rights.RemoveUser(static_cast<DWORD>(userId));
    m_callback->OnUserLeave(static_cast<DWORD>(userId));
}

void CConfMsgProcessor::ParseUserKicked(const TiXmlElement& cmd) {
    DWORD kickId = DwordOr(&cmd, "KickID", 0);
    DWORD userId = DwordOr(&cmd, "UserID", 0);
    if (kickId != 0 && userId != 0) m_callback->OnUserKicked(kickId, userId);
}

void CConfMsgProcessor::ParseCloseRoom(const TiXmlElement& cmd) { m_callback->OnCloseRoom(IntOr(&cmd, "Reason", 0)); }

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
        videos[channel.MediaID] = channel;
        hasVideo = 1;
    }
    if (userId != kNone) m_callback->OnUserAVInfoState(userId, hasAudio, hasVideo, audio, videos);
}

void CConfMsgProcessor::ParseUserState(const TiXmlElement& cmd) {
    int id = 0;
    // A state change that names nobody is not applied to anybody.
    if (!GetInt(&cmd, "UserID", id) || static_cast<DWORD>(id) == kNone) return;
    const DWORD userId = static_cast<DWORD>(id);
    int value = 0;

    if (const TiXmlElement* a = Child(&cmd, "Audio")) {
        int media = IntOr(a, "ID", -1);
        int state = IntOr(a, "State", -1);
        if (state != -1) m_callback->OnUserAudioState(userId, Byte(media), Byte(state));
    }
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
    if ((value = IntOr(&cmd, "DataState", -1)) != -1) m_callback->OnUserDataState(userId, Byte(value));
    if ((value = IntOr(&cmd, "VNCState", -1)) != -1) {
        m_rights.SetUserVNCState(userId, Byte(value));
        m_callback->OnUserVNCState(userId, Byte(value));
    }
    if ((value = IntOr(&cmd, "WBMarkState", -1)) != -1) m_callback->OnUserWBMarkState(userId, Byte(value));
    if ((value = IntOr(&cmd, "Result", 0)) != 0) m_callback->OnOpenVideoResult(userId, Byte(value));
    if (const TiXmlElement* talk = Child(&cmd, "PrivateTalk")) {
        int op = IntOr(talk, "OptUserID", -1);
        int peer = IntOr(talk, "DstUserID", -1);
        int state = IntOr(talk, "State", -1);
        if (op != -1 && peer != -1 && state != -1)
            m_callback->OnUserPrivateTalkState(static_cast<DWORD>(op), userId, static_cast<DWORD>(peer), Byte(state));
    }
    int audioShare = 0;
    int videoShare = 0;
    if (GetInt(&cmd, "AudioShareID", audioShare) && GetInt(&cmd, "VideoShareID", videoShare))
        m_callback->OnUserMediaShare(userId, Byte(audioShare), Byte(videoShare));
    if (GetInt(&cmd, "AudioOutMute", value)) m_callback->OnUserAudioOutMute(userId, Byte(value));
    if (GetInt(&cmd, "Right", value)) {
        m_rights.SetUserRight(userId, Byte(value));
        m_callback->OnUserRight(userId, Byte(value));
    }
    if (GetInt(&cmd, "EnableChat", value)) m_callback->OnUserEnableChat(userId, value);
    if (GetInt(&cmd, "GroupState", value)) m_callback->OnUserGroupStateMsg(userId, Byte(value));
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

void CConfMsgProcessor::ParseChairRightRet(const TiXmlElement& cmd) {
    int right = IntOr(&cmd, "ChairRight", -1);
    int result = IntOr(&cmd, "Result", -1);
    m_callback->OnReqChairRightRet(Byte(right), result);
}

// ---- Room state, chat, layout, group rooms -----------------------------

namespace {
// A 6510 that sets one value of the room.
HRESULT SendRoomValue(CConfMsgProcessor& processor, const char* name, BYTE value) {
    TiXmlElement cmd = MakeCmd(6510);
    AddInt(&cmd, name, value);
    return processor.Write(cmd);
}

// The chat message (6512): to a participant, or through it to a live
// viewer when `liveUserId` is given.
HRESULT SendChat(CConfMsgProcessor& processor, DWORD src, DWORD dst, const DWORD* liveUserId, DWORD color,
                 const char16_t* text, const LOGFONTW& font, int pointSize) {
    TiXmlElement cmd = MakeCmd(6512);
    AddInt(&cmd, "SrcUserID", src);
    AddInt(&cmd, "DstUserID", dst);
    if (liveUserId) {
        AddInt(&cmd, "DstUserType", 7);
        AddInt(&cmd, "DstLiveUserId", *liveUserId);
    }
    AddInt(&cmd, "Color", color);
    AddWide(&cmd, "Text", text);
    AddFont(&cmd, font, pointSize);
    return processor.Write(cmd);
}
}  // namespace

HRESULT CConfMsgProcessor::WriteRoomLock(BYTE lock) { return SendRoomValue(*this, "Lock", lock); }

HRESULT CConfMsgProcessor::WriteRoomMode(BYTE mode) { return SendRoomValue(*this, "Mode", mode); }

HRESULT CConfMsgProcessor::WriteRoomRecord(BYTE enable) { return SendRoomValue(*this, "EnableRecord", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnableChat(BYTE enable) { return SendRoomValue(*this, "EnableChat", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnableP2PChat(BYTE enable) { return SendRoomValue(*this, "EnableP2PChat", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnablePubChat(BYTE enable) { return SendRoomValue(*this, "EnablePubChat", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnableSendFile(BYTE enable) {
    return SendRoomValue(*this, "EnableSendFile", enable);
}

HRESULT CConfMsgProcessor::WriteChatMsg(DWORD src, DWORD dst, DWORD color, const char16_t* text, const LOGFONTW& font,
                                        int pointSize) {
    return SendChat(*this, src, dst, nullptr, color, text, font, pointSize);
}

HRESULT CConfMsgProcessor::WriteLiveUserChatMsg(DWORD src, DWORD dst, DWORD dstLiveUserId, DWORD color,
                                                const char16_t* text, const LOGFONTW& font, int pointSize) {
    return SendChat(*this, src, dst, &dstLiveUserId, color, text, font, pointSize);
}

HRESULT CConfMsgProcessor::WriteWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                                         int validFullMode) {
    TiXmlElement cmd = MakeCmd(6513);
    AddInt(&cmd, "Mode", state.Mode);
    AddInt(&cmd, "Full", state.Full);
    AddInt(&cmd, "DataActive", state.DataActive);
    AddInt(&cmd, "VideoRelayID", state.VideoRelayID);
    AddInt(&cmd, "FullVideoID", state.FullVideoID);
    AddInt(&cmd, "FullVideoMediaID", state.FullVideoMediaID);
    AddInt(&cmd, "ValidFullMode", validFullMode);
    for (const RECORD_VIDEOITEMPOS& item : positions) {
        TiXmlElement* group = AddGroup(&cmd, "Video");
        if (!group) continue;
        AddInt(group, "UserID", item.UserID);
        AddInt(group, "MediaID", item.MediaID);
        AddInt(group, "Pos", item.Pos);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteCmdSilent() {
    TiXmlElement cmd = MakeCmd(6514);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteCmdMeetingChar(DWORD duration, const char16_t* content, int rollTime, DWORD fontColor) {
    TiXmlElement cmd = MakeCmd(6515);
    AddInt(&cmd, "Duration", duration);
    TiXmlElement* data = AddGroup(&cmd, "Data");
    if (data) {
        AddWide(data, "Content", content);
        AddInt(data, "RollTime", rollTime);
        AddInt(data, "FontColor", fontColor);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteSendFileInfo(std::list<DWORD>& dstUsers, const GUID& fileId, const char16_t* name,
                                             DWORD size, DWORD checkCode, WORD serverAppId,
                                             const char* serverAddrLink) {
    TiXmlElement cmd = MakeCmd(6516);
    TiXmlElement* users = AddGroup(&cmd, "DstUser");
    if (users) {
        for (DWORD user : dstUsers) AddInt(users, "UserID", user);
    }
    TiXmlElement* info = AddGroup(&cmd, "FileInfo");
    if (info) {
        AddGuid(info, "Guid", fileId);
        AddWide(info, "Name", name);
        AddInt(info, "Size", size);
        AddInt(info, "CheckCode", checkCode);
        AddInt(info, "SrvAppID", serverAppId);
        AddText(info, "SrvAddrLink", serverAddrLink);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteAllowAllWBMarkState(int allow) {
    TiXmlElement cmd = MakeCmd(6519);
    if (TiXmlElement* data = AddRoomDataItem(cmd, 0)) AddInt(data, "AllowAllWBMark", allow);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteCloseShareMediaPage() {
    TiXmlElement cmd = MakeCmd(6519);
    if (TiXmlElement* data = AddRoomDataItem(cmd, 1)) AddInt(data, "ShareMedia", 0);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) {
    TiXmlElement cmd = MakeCmd(6519);
    if (TiXmlElement* data = AddRoomDataItem(cmd, 0)) {
        data->SetAttribute("currTimer", TimeText(currentTime));
        data->SetAttribute("totalTimer", TimeText(totalTime));
        data->SetAttribute("PlayState", playState);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteAVMixParamReq() {
    TiXmlElement cmd = MakeCmd(6520);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteSetAVMixParam(int enableDefault, const AudioMixParam& audio,
                                              const VideoMixParam& video) {
    TiXmlElement cmd = MakeCmd(6521);
    AddInt(&cmd, "EnableDefault", enableDefault);
    TiXmlElement* a = AddGroup(&cmd, "Audio");
    if (a) {
        AddInt(a, "FecType", audio.FecType);
        AddInt(a, "EncoderID", audio.EncoderID);
    }
    TiXmlElement* v = AddGroup(&cmd, "Video");
    if (v) {
        AddInt(v, "Width", video.Width);
        AddInt(v, "Height", video.Height);
        AddInt(v, "FrameRate", video.FrameRate);
        AddInt(v, "EncoderID", video.EncoderID);
        AddInt(v, "EncoderMode", video.EncoderMode);
        AddInt(v, "Bitrate", video.Bitrate);
        AddInt(v, "VBRQuality", video.VBRQuality);
        AddInt(v, "KeyFrameInterval", video.KeyFrameInterval);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteSetOSDParam(const VideoOSDParam& osd) {
    TiXmlElement cmd = MakeCmd(6522);
    TiXmlElement* dt = AddGroup(&cmd, "DateTime");
    if (dt) {
        AddInt(dt, "Pos", osd.DateTimePos);
        AddInt(dt, "Size", osd.DateTimeSize);
        AddInt(dt, "Color", osd.DateTimeColor);
    }
    TiXmlElement* un = AddGroup(&cmd, "UserName");
    if (un) {
        AddInt(un, "Pos", osd.UserNamePos);
        AddInt(un, "Size", osd.UserNameSize);
        AddInt(un, "Color", osd.UserNameColor);
    }
    return Write(cmd);
}

namespace {
void AddGroupUsers(TiXmlElement* parent, const std::map<DWORD, GroupRoomUser>& users) {
    for (const auto& entry : users) {
        TiXmlElement* user = AddGroup(parent, "User");
        if (!user) continue;
        AddInt(user, "ID", entry.second.ID);
        AddInt(user, "Right", entry.second.Right);
    }
}
}  // namespace

HRESULT CConfMsgProcessor::WriteCreateGroupRoom(std::list<GroupRoomInfo>& rooms) {
    TiXmlElement cmd = MakeCmd(6523);
    for (const GroupRoomInfo& room : rooms) {
        TiXmlElement* info = AddGroup(&cmd, "RoomInfo");
        if (!info) continue;
        AddWide(info, "Theme", room.Theme);
        AddInt(info, "MaxUserCount", room.MaxUserCount);
        AddInt(info, "EnableJoin", room.EnableJoin);
        AddInt(info, "EnableLeave", room.EnableLeave);
        AddGroupUsers(info, room.Users);
    }
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteEnterGroupRoomReq(DWORD roomId, const std::map<DWORD, GroupRoomUser>& users) {
    TiXmlElement cmd = MakeCmd(6524);
    AddInt(&cmd, "RoomID", roomId);
    AddGroupUsers(&cmd, users);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteCloseGroupRoom(std::list<DWORD>& roomIds, WORD sessionId) {
    TiXmlElement cmd = MakeCmd(6525);
    for (DWORD id : roomIds) AddInt(&cmd, "RoomID", id);
    return Write(cmd, sessionId);
}

HRESULT CConfMsgProcessor::WriteEnterMainRoomReq(const std::list<DWORD>& users) {
    TiXmlElement cmd = MakeCmd(6526);
    for (DWORD id : users) AddInt(&cmd, "UserID", id);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteModifyMeetingName(const char* name) {
    TiXmlElement cmd = MakeCmd(6527);
    AddText(&cmd, "Name", name);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteModifyMeetingDesc(const char* description) {
    TiXmlElement cmd = MakeCmd(6528);
    AddText(&cmd, "RoomDesc", description);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteMeetingVoting(DWORD voteId) {
    TiXmlElement cmd = MakeCmd(6529);
    AddInt(&cmd, "VoteID", voteId);
    return Write(cmd);
}

HRESULT CConfMsgProcessor::WriteModRoomArgs(const RoomArgs& args) {
    TiXmlElement cmd = MakeCmd(6530);
    if (args.Mask & 1u) AddInt(&cmd, "AutoBrdAudio", args.AutoBrdAudio ? 1 : 0);
    if (args.Mask & 2u) AddInt(&cmd, "EnableBrdSelfAudio", args.EnableBrdSelfAudio ? 1 : 0);
    return Write(cmd);
}

void CConfMsgProcessor::ParseRoomState(const TiXmlElement& cmd) {
    int value = 0;
    if (GetInt(&cmd, "Mode", value)) m_callback->OnSetRoomMode(Byte(value));
    if (GetInt(&cmd, "Lock", value)) m_callback->OnSetRoomLock(Byte(value));
    if (GetInt(&cmd, "EnableRecord", value)) m_callback->OnSetRoomRecord(Byte(value));
    if (GetInt(&cmd, "EnableChat", value)) m_callback->OnRoomEnableChat(value);
    if (GetInt(&cmd, "EnableP2PChat", value)) m_callback->OnRoomEnableP2PChat(value);
    if (GetInt(&cmd, "EnablePubChat", value)) m_callback->OnRoomEnablePubChat(value);
    if (GetInt(&cmd, "EnableSendFile", value)) m_callback->OnRoomEnableSendFile(value);
}

void CConfMsgProcessor::ParseChatMsg(const TiXmlElement& cmd) {
    const DWORD src = DwordOr(&cmd, "SrcUserID", kNone);
    const DWORD dst = DwordOr(&cmd, "DstUserID", kNone);
    const int srcType = IntOr(&cmd, "SrcUserType", -1);
    const DWORD liveId = DwordOr(&cmd, "SrcLiveUserId", kNone);
    const char* liveName = GetText(&cmd, "SrcLiveUserName");
    const bool fromLiveUser = srcType == 7;
    if (fromLiveUser) m_callback->OnLiveUser(src, liveId, liveName);
    IntOr(&cmd, "DstUserType", -1);  // read and not used
    IntOr(&cmd, "DstLiveUserId", -1);
    const DWORD color = DwordOr(&cmd, "Color", kNone);
    const char* text = GetText(&cmd, "Text");
    if (src == kNone || dst == kNone || !text) return;

    std::u16string wide = WideCopy(text);
    LOGFONTW font = {};
    LOGFONTW* fontPtr = nullptr;
    int pointSize = 12;
    if (const TiXmlElement* f = Child(&cmd, "Font")) {
        if (const char* face = f->Attribute("Name")) {
            // Up to 31 units and the record's own NUL.
            char16_t buffer[LF_FACESIZE + 1];
            if (Utf8ToWide(face, buffer, LF_FACESIZE + 1)) {
                for (int i = 0; i < LF_FACESIZE - 1 && buffer[i]; ++i) font.lfFaceName[i] = buffer[i];
            }
        }
        font.lfWidth = AttributeOr(f, "Width", 0);
        font.lfHeight = AttributeOr(f, "Height", 0);
        font.lfWeight = AttributeOr(f, "Weight", 0);
        font.lfUnderline = Byte(AttributeOr(f, "Underline", 0));
        font.lfStrikeOut = Byte(AttributeOr(f, "StrikeOut", 0));
        font.lfCharSet = Byte(AttributeOr(f, "CharSet", 0));
        font.lfItalic = Byte(AttributeOr(f, "Italic", 0));
        font.lfPitchAndFamily = 0x30;
        pointSize = AttributeOr(f, "pointsize", pointSize);
        fontPtr = &font;
    }
    m_callback->OnChatMsg(src, dst, color, wide.c_str(), fontPtr, pointSize, fromLiveUser ? liveId : 0,
                          fromLiveUser ? liveName : nullptr);
}

void CConfMsgProcessor::ParseWndState(const TiXmlElement& cmd) {
    int mode = -1;
    if (!GetInt(&cmd, "Mode", mode)) return;
    RoomWndState state;
    state.Mode = Byte(mode);
    state.Full = Byte(IntOr(&cmd, "Full", 0));
    state.DataActive = Byte(IntOr(&cmd, "DataActive", 0));
    state.VideoRelayID = Byte(IntOr(&cmd, "VideoRelayID", 0));
    state.FullVideoID = DwordOr(&cmd, "FullVideoID", 0);
    state.FullVideoMediaID = Byte(IntOr(&cmd, "FullVideoMediaID", 0));
    int validFullMode = IntOr(&cmd, "ValidFullMode", 1);
    std::list<RECORD_VIDEOITEMPOS> positions;
    for (const TiXmlElement* v = Child(&cmd, "Video"); v; v = Next(v, "Video")) {
        RECORD_VIDEOITEMPOS item;
        item.UserID = DwordOr(v, "UserID", 0);
        item.MediaID = Byte(IntOr(v, "MediaID", 0));
        item.Pos = Byte(IntOr(v, "Pos", 0));
        if (item.UserID != 0) positions.push_back(item);
    }
    m_callback->OnWndState(state, positions, validFullMode);
}

void CConfMsgProcessor::ParseSilentNotify(const TiXmlElement& /*cmd*/) { m_callback->OnSilentNotify(); }

void CConfMsgProcessor::ParseMeetingCharNotify(const TiXmlElement& cmd) {
    const TiXmlElement* data = Child(&cmd, "Data");
    if (!data) return;
    std::u16string content;
    if (!GetWide(data, "Content", 512, content)) return;
    int rollTime = IntOr(data, "RollTime", -1);
    DWORD fontColor = DwordOr(data, "FontColor", kNone);
    m_callback->OnMeetingCharNotify(content, rollTime, fontColor);
}

void CConfMsgProcessor::ParseSenFileNotify(const TiXmlElement& cmd) {
    DWORD src = DwordOr(&cmd, "SrcUserID", kNone);
    const TiXmlElement* info = Child(&cmd, "FileInfo");
    if (!info) return;
    GUID fileId = GUID_NULL;
    GetGuid(info, "Guid", fileId);
    std::u16string name;
    if (!GetWide(info, "Name", 512, name)) return;
    DWORD size = DwordOr(info, "Size", 0);
    DWORD checkCode = DwordOr(info, "CheckCode", kNone);
    WORD appId = static_cast<WORD>(IntOr(info, "SrvAppID", 0));
    std::string link = TextOr(info, "SrvAddrLink");
    m_callback->OnSendFileNotify(src, fileId, name, size, checkCode, appId, link);
}

void CConfMsgProcessor::ParseSysMsg(const TiXmlElement& cmd) {
    int id = IntOr(&cmd, "ID", 0);
    int type = IntOr(&cmd, "Type", 1);
    const char* text = GetText(&cmd, "Msg");
    if (!text) return;
    std::u16string wide = WideCopy(text);
    if (id == 1)
        m_callback->OnCloseRoomNotify(type, wide.c_str());
    else
        m_callback->OnSysMsg(type, wide.c_str());
}

void CConfMsgProcessor::ParseAllowAllWBMarkState(const TiXmlElement& cmd) {
    const TiXmlElement* item = Child(&cmd, "DataItem");
    if (!item || IntOr(item, "ItemID", -1) != 0) return;
    int allow = 0;
    if (GetInt(Child(item, "RoomData"), "AllowAllWBMark", allow)) m_callback->OnAllowAllWBMarkState(allow);
}

void CConfMsgProcessor::ParseShareMediaState(const TiXmlElement& cmd) {
    std::u16string current;
    std::u16string total;
    int playState = 0;
    auto attributeText = [](const TiXmlElement* e, const char* name, std::u16string& out) {
        const char* text = e->Attribute(name);
        if (!text) return;
        char16_t buffer[64];
        out = Utf8ToWide(text, buffer, 64) ? std::u16string(buffer) : std::u16string();
    };
    for (const TiXmlElement* item = Child(&cmd, "DataItem"); item; item = Next(item, "DataItem")) {
        int itemId = 0;
        const TiXmlElement* data = Child(item, "RoomData");
        if (!GetInt(item, "ItemID", itemId) || !data) return;
        switch (itemId) {
            case 0:
                attributeText(data, "currTimer", current);
                attributeText(data, "totalTimer", total);
                data->QueryIntAttribute("PlayState", &playState);
                break;
            case 1:
                m_callback->OnCloseShareMediaPage();
                break;
            case 2:
                current = WideOr(data, "currTimer", 64);
                break;
            case 3:
                total = WideOr(data, "totalTimer", 64);
                break;
            case 4:
                if (const char* text = GetText(data, "PlayState")) {
                    char* end = nullptr;
                    long value = std::strtol(text, &end, 10);
                    if (end != text && *end == '\0') playState = static_cast<int>(value);
                }
                break;
            default:
                break;
        }
    }
    std::vector<char16_t> currentBuffer(current.begin(), current.end());
    currentBuffer.push_back(0);
    std::vector<char16_t> totalBuffer(total.begin(), total.end());
    totalBuffer.push_back(0);
    m_callback->OnSyncShareMediaPlayInfo(currentBuffer.data(), totalBuffer.data(), playState);
}

void CConfMsgProcessor::ParseAVMixParam(const TiXmlElement& cmd) {
    AudioMixParam audio;
    VideoMixParam video;
    const TiXmlElement* a = Child(&cmd, "Audio");
    audio.FecType = IntOr(a, "FecType", 0);
    audio.EncoderID = IntOr(a, "EncoderID", 8);
    const TiXmlElement* v = Child(&cmd, "Video");
    video.Width = IntOr(v, "Width", 640);
    video.Height = IntOr(v, "Height", 480);
    video.FrameRate = IntOr(v, "FrameRate", 10);
    video.EncoderID = IntOr(v, "EncoderID", 3);
    video.EncoderMode = IntOr(v, "EncoderMode", 1);
    video.Bitrate = IntOr(v, "Bitrate", 64000);
    video.VBRQuality = IntOr(v, "VBRQuality", 80);
    video.KeyFrameInterval = IntOr(v, "KeyFrameInterval", 10);
    m_callback->OnAVMixParamRep(audio, video);
}

void CConfMsgProcessor::ParseOSDParam(const TiXmlElement& cmd) {
    const TiXmlElement* dt = Child(&cmd, "DateTime");
    const TiXmlElement* un = Child(&cmd, "UserName");
    if (!dt || !un) return;
    VideoOSDParam osd;
    osd.DateTimePos = DwordOr(dt, "Pos", 0);
    osd.DateTimeSize = DwordOr(dt, "Size", 0);
    osd.DateTimeColor = DwordOr(dt, "Color", 0);
    osd.UserNamePos = DwordOr(un, "Pos", 0);
    osd.UserNameSize = DwordOr(un, "Size", 0);
    osd.UserNameColor = DwordOr(un, "Color", 0);
    m_callback->OnOSDParamNoitfy(osd);
}

void CConfMsgProcessor::ParseCreateGroupRoom(const TiXmlElement& cmd) {
    std::list<GroupRoomInfo> rooms;
    for (const TiXmlElement* e = Child(&cmd, "RoomInfo"); e; e = Next(e, "RoomInfo")) {
        int id = 0;
        if (!GetInt(e, "RoomID", id)) continue;
        GroupRoomInfo room;
        room.RoomID = static_cast<DWORD>(id);
        room.Theme = WideOr(e, "Theme", 256);
        room.Creator = DwordOr(e, "Creator", 0);
        room.Duration = IntOr(e, "Duration", 0);
        room.CreateTick = Tick();
        room.EnableJoin = Byte(IntOr(e, "EnableJoin", 1));
        room.EnableLeave = Byte(IntOr(e, "EnableLeave", 1));
        room.MaxUserCount = IntOr(e, "MaxUserCount", -1);
        rooms.push_back(room);
    }
    if (!rooms.empty()) m_callback->OnCreateGroupRoomMsg(rooms);
}

void CConfMsgProcessor::ParseEnterGroupRoom(const TiXmlElement& cmd) {
    int id = -1;
    if (!GetInt(&cmd, "RoomID", id)) return;
    GroupRoomInfo room;
    room.RoomID = static_cast<DWORD>(id);
    DWORD src = DwordOr(&cmd, "SrcUserID", 0);
    room.Theme = WideOr(&cmd, "Theme", 256);
    room.Creator = DwordOr(&cmd, "Creator", 0);
    const char* node = GetText(&cmd, "RoomSrvNodeID");
    int right = IntOr(&cmd, "Right", -1);
    const char* token = GetText(&cmd, "Token");
    const char* address = GetText(&cmd, "SrvAddr");
    if (!node || !token || !address) return;
    room.RoomSrvNodeID = node;
    room.Token = token;
    room.SrvAddr = address;
    m_callback->OnUserEnterGroupRoomRep(src, room, Byte(right));
}

void CConfMsgProcessor::ParseCloseGroupRoom(const TiXmlElement& cmd) {
    std::list<DWORD> ids;
    for (const TiXmlElement* e = Child(&cmd, "RoomID"); e; e = Next(e, "RoomID")) {
        int id = 0;
        if (e->QueryIntAttribute("val", &id) == TIXML_SUCCESS) ids.push_back(static_cast<DWORD>(id));
    }
    if (!ids.empty()) m_callback->OnCloseGroupRoomMsg(ids);
}

void CConfMsgProcessor::ParseEnterMainRoom(const TiXmlElement& cmd) {
    m_callback->OnUserEnterMainRoomRep(DwordOr(&cmd, "SrcUserID", 0));
}

void CConfMsgProcessor::ParseModifyMeetingName(const TiXmlElement& cmd) {
    const char* name = GetText(&cmd, "Name");
    if (!name || std::strlen(name) >= 512) name = "";
    m_callback->OnModifyMeetingName(name);
}

void CConfMsgProcessor::ParseModifyMeetingDesc(const TiXmlElement& cmd) {
    const char* desc = GetText(&cmd, "RoomDesc");
    if (!desc || std::strlen(desc) >= 1024) desc = "";
    m_callback->OnModifyMeetingDesc(desc);
}

void CConfMsgProcessor::ParseMeetingVoting(const TiXmlElement& cmd) {
    m_callback->OnMeetingVoting(DwordOr(&cmd, "VoteID", 0), DwordOr(&cmd, "UserID", 0));
}

void CConfMsgProcessor::ParseModRoomArgs(const TiXmlElement& cmd, RoomArgs& args) {
    int value = 0;
    if (GetInt(&cmd, "AutoBrdAudio", value)) {
        args.Mask |= 1u;
        args.AutoBrdAudio = value == 1 ? 1 : 0;
    }
    if (GetInt(&cmd, "EnableBrdSelfAudio", value)) {
        args.Mask |= 2u;
        args.EnableBrdSelfAudio = value == 1 ? 1 : 0;
    }
}

// ---- Relay -------------------------------------------------------------------

HRESULT CConfMsgProcessor::WriteVNCControlState(DWORD src, DWORD dst, BYTE state) {
    return SendRelay(*this, src, dst, 6701, [&](TiXmlElement& msg) { AddInt(&msg, "state", state); });
}

HRESULT CConfMsgProcessor::WriteControlCamera(DWORD src, DWORD dst, BYTE command, BYTE cameraId) {
    return SendRelay(*this, src, dst, 6702, [&](TiXmlElement& msg) {
        AddInt(&msg, "cmd", command);
        AddInt(&msg, "ID", cameraId);
    });
}

HRESULT CConfMsgProcessor::WriteSetVideoParam(DWORD src, DWORD dst, VideoParam& param, int enableQos) {
    return SendRelay(*this, src, dst, 6705, [&](TiXmlElement& msg) {
        AddVideoParam(&msg, param);
        AddInt(&msg, "EnableQos", enableQos);
    });
}

HRESULT CConfMsgProcessor::WriteTransDataReceiveInfo(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) {
    return SendRelay(*this, src, dst, 6706, [&](TiXmlElement& msg) {
        AddGuid(&msg, "Guid", fileId);
        AddInt(&msg, "RecvState", receiveState);
    });
}

HRESULT CConfMsgProcessor::WriteSetVVDev(DWORD src, DWORD dst, int virtualDevice) {
    return SendRelay(*this, src, dst, 6707, [&](TiXmlElement& msg) { AddInt(&msg, "VVDev", virtualDevice); });
}

HRESULT CConfMsgProcessor::WriteCameraParamReq(DWORD src, DWORD dst) {
    return SendRelay(*this, src, dst, 6708, kNoFields);
}

HRESULT CConfMsgProcessor::WriteCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params) {
    return SendRelay(*this, src, dst, 6709, [&](TiXmlElement& msg) {
        for (const RemoteCameraParam& p : params) {
            if (TiXmlElement* item = AddGroup(&msg, "ParamItem")) AddCameraParam(item, p);
        }
    });
}

HRESULT CConfMsgProcessor::WriteSetCameraParam(DWORD src, DWORD dst, RemoteCameraParam& param) {
    return SendRelay(*this, src, dst, 6710, [&](TiXmlElement& msg) { AddCameraParam(&msg, param); });
}

HRESULT CConfMsgProcessor::WriteAudioParamReq(DWORD src, DWORD dst) {
    return SendRelay(*this, src, dst, 6718, kNoFields);
}

HRESULT CConfMsgProcessor::WriteAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param) {
    return SendRelay(*this, src, dst, 6719, [&](TiXmlElement& msg) {
        for (const std::u16string& name : param.PlayDevice) AddWide(&msg, "PlayDevice", name);
        for (const std::u16string& name : param.CapDevice) AddWide(&msg, "CapDevice", name);
        AddAudioParam(&msg, param);
    });
}

HRESULT CConfMsgProcessor::WriteVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param) {
    return SendRelay(*this, src, dst, 6720, [&](TiXmlElement& msg) {
        AddInt(&msg, "MaxVideoWidth", param.MaxVideoWidth);
        AddInt(&msg, "MaxVideoHeight", param.MaxVideoHeight);
        AddInt(&msg, "MaxQulity", param.MaxQulity);
        AddInt(&msg, "MaxBitRate", param.MaxBitRate);
        AddInt(&msg, "MaxFrameRate", param.MaxFrameRate);
        AddInt(&msg, "IndexCur", param.IndexCur);
        AddInt(&msg, "EnableQos", param.EnableQos);
        for (const RemoteVideoParamItem& item : param.ParamItems) {
            TiXmlElement* group = AddGroup(&msg, "paramitem");
            if (!group) continue;
            AddWide(group, "CapDevice", item.CapDevice);
            if (TiXmlElement* inputs = AddGroup(group, "VideoInputList")) {
                for (const std::u16string& input : item.VideoInputList) AddWide(inputs, "Input", input);
            }
            AddVideoParam(group, item);
        }
    });
}

HRESULT CConfMsgProcessor::WriteStartQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId,
                                                   DWORD duration) {
    return SendRelayToList(*this, src, dstUsers, 6721, [&](TiXmlElement& msg) {
        AddGuid(&msg, "GUID", rollCallId);
        AddInt(&msg, "Duration", duration);
    });
}

HRESULT CConfMsgProcessor::WriteStopQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId) {
    return SendRelayToList(*this, src, dstUsers, 6722, [&](TiXmlElement& msg) { AddGuid(&msg, "GUID", rollCallId); });
}

HRESULT CConfMsgProcessor::WriteAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) {
    return SendRelay(*this, src, dst, 6723, [&](TiXmlElement& msg) { AddGuid(&msg, "GUID", rollCallId); });
}

HRESULT CConfMsgProcessor::WriteSetAudioParam(DWORD src, DWORD dst, AudioParam& param) {
    return SendRelay(*this, src, dst, 6735, [&](TiXmlElement& msg) { AddAudioParam(&msg, param); });
}

HRESULT CConfMsgProcessor::WriteVideoParamReq(DWORD src, DWORD dst) {
    return SendRelay(*this, src, dst, 6737, kNoFields);
}

HRESULT CConfMsgProcessor::WriteVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) {
    return SendRelay(*this, src, 0, 6738, [&](TiXmlElement& msg) {
        AddInt(&msg, "UserID", userId);
        AddInt(&msg, "MediaID", mediaId);
        AddInt(&msg, "RemainTime", remainTime);
    });
}

HRESULT CConfMsgProcessor::WriteStartVote(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) {
    return SendRelayToList(*this, src, dstUsers, 6739, [&](TiXmlElement& msg) { AddVote(&msg, vote, false); });
}

HRESULT CConfMsgProcessor::WriteStopVote(DWORD src, DWORD voteId) {
    return SendRelay(*this, src, 0, 6740, [&](TiXmlElement& msg) { AddInt(&msg, "ID", voteId); });
}

HRESULT CConfMsgProcessor::WriteCloseVote(DWORD src, DWORD voteId) {
    return SendRelay(*this, src, 0, 6741, [&](TiXmlElement& msg) { AddInt(&msg, "ID", voteId); });
}

HRESULT CConfMsgProcessor::WriteBrdVoteResult(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) {
    return SendRelayToList(*this, src, dstUsers, 6742, [&](TiXmlElement& msg) { AddVote(&msg, vote, true); });
}

HRESULT CConfMsgProcessor::WriteVoteResult(DWORD src, DWORD dst, DWORD voteId, int giveUp,
                                           const std::list<VoteItemResult>& results) {
    return SendRelay(*this, src, dst, 6743, [&](TiXmlElement& msg) {
        AddInt(&msg, "ID", voteId);
        AddInt(&msg, "Giveup", giveUp);
        if (giveUp != 0) return;
        for (const VoteItemResult& result : results) {
            TiXmlElement* ret = AddGroup(&msg, "Ret");
            if (!ret) continue;
            AddInt(ret, "Item", result.Item);
            for (int sel : result.Sel) AddInt(ret, "Sel", sel);
        }
    });
}

void CConfMsgProcessor::ParseAudioParam(const TiXmlElement& group, AudioParam& p) {
    ReadWordFields(group, p, kAudioFields);
}

void CConfMsgProcessor::ParseVideoParam(const TiXmlElement& group, VideoParam& p) {
    ReadWordFields(group, p, kVideoFields);
}

void CConfMsgProcessor::ParseRemoteCameraParam(const TiXmlElement& group, RemoteCameraParam& p) {
    p.Name = WideOr(&group, "Name", 260);
    p.MediaID = DwordOr(&group, "MediaID", 0);
    p.DevIndex = IntOr(&group, "DevIndex", 0);
    p.Type = IntOr(&group, "Type", 0);
    p.Port = IntOr(&group, "Port", 0);
    p.BaudRate = IntOr(&group, "BaudRate", 0);
    p.AddrCode = IntOr(&group, "AddrCode", 0);
}

void CConfMsgProcessor::ParseTransDataFileStatus(const TiXmlElement& msg, DWORD src, DWORD dst) {
    GUID fileId = GUID_NULL;
    GetGuid(&msg, "Guid", fileId);
    int state = IntOr(&msg, "RecvState", -1);
    m_callback->OnTransDataFileStatus(src, dst, fileId, Byte(state));
}

void CConfMsgProcessor::ParseAudioParamRep(const TiXmlElement& msg, DWORD src, DWORD dst) {
    RemoteAudioParam param;
    ReadTextList(msg, "PlayDevice", param.PlayDevice);
    ReadTextList(msg, "CapDevice", param.CapDevice);
    ParseAudioParam(msg, param);
    m_callback->OnAudioParamRep(src, dst, param);
}

void CConfMsgProcessor::ParseVideoParamRep(const TiXmlElement& msg, DWORD src, DWORD dst) {
    RemoteVideoParam param;
    param.MaxVideoWidth = IntOr(&msg, "MaxVideoWidth", -1);
    param.MaxVideoHeight = IntOr(&msg, "MaxVideoHeight", -1);
    param.MaxQulity = IntOr(&msg, "MaxQulity", -1);
    param.MaxBitRate = IntOr(&msg, "MaxBitRate", -1);
    param.MaxFrameRate = IntOr(&msg, "MaxFrameRate", -1);
    param.IndexCur = IntOr(&msg, "IndexCur", -1);
    param.EnableQos = IntOr(&msg, "EnableQos", -1);
    for (const TiXmlElement* e = Child(&msg, "paramitem"); e; e = Next(e, "paramitem")) {
        RemoteVideoParamItem item;
        if (!GetWide(e, "CapDevice", 260, item.CapDevice)) continue;
        if (const TiXmlElement* inputs = Child(e, "VideoInputList"))
            ReadTextList(*inputs, "Input", item.VideoInputList);
        ParseVideoParam(*e, item);
        param.ParamItems.push_back(item);
    }
    m_callback->OnVideoParamRep(src, dst, param);
}

bool CConfMsgProcessor::ParseVote(const TiXmlElement& msg, bool withCounts, CVoteInfo& vote) {
    int value = 0;
    if (GetInt(&msg, "ID", value)) vote.ID = static_cast<DWORD>(value);
    if (GetInt(&msg, "Creator", value)) vote.Creator = static_cast<DWORD>(value);
    std::u16string text;
    if (GetWide(&msg, "Name", 1024, text)) vote.Name = text;
    if (GetWide(&msg, "Desc", 1024, text)) vote.Desc = text;
    if (GetInt(&msg, "Dura", value)) vote.Duration = value;
    if (GetInt(&msg, "Remem", value)) vote.RememName = value;
    if (withCounts) {
        if (GetInt(&msg, "Voted", value)) vote.SetVotedUserCount(static_cast<DWORD>(value));
        if (GetInt(&msg, "Giveup", value)) vote.SetGiveupUserCount(static_cast<DWORD>(value));
    }
    for (const TiXmlElement* e = Child(&msg, "Item"); e; e = Next(e, "Item")) {
        VoteItem item;
        if (!GetInt(e, "Type", item.Type) || !GetWide(e, "Cont", 1024, item.Content)) continue;
        for (const TiXmlElement* o = Child(e, "Opt"); o; o = Next(o, "Opt")) {
            VoteOption option;
            if (!GetWide(o, "Text", 1024, option.Text)) continue;
            if (withCounts) option.Count = IntOr(o, "Count", 0);
            item.Options.push_back(option);
        }
        if (!item.Options.empty()) vote.Items.push_back(item);
    }
    return true;
}

void CConfMsgProcessor::ParseVoteResult(const TiXmlElement& msg, DWORD src) {
    DWORD voteId = DwordOr(&msg, "ID", 0);
    int giveUp = IntOr(&msg, "Giveup", 0);
    std::list<VoteItemResult> results;
    if (giveUp == 0) {
        for (const TiXmlElement* e = Child(&msg, "Ret"); e; e = Next(e, "Ret")) {
            VoteItemResult result;
            if (!GetInt(e, "Item", result.Item)) continue;
            for (const TiXmlElement* s = Child(e, "Sel"); s; s = Next(s, "Sel")) {
                int sel = 0;
                if (s->QueryIntAttribute("val", &sel) == TIXML_SUCCESS) result.Sel.push_back(sel);
            }
            if (!result.Sel.empty()) results.push_back(result);
        }
    }
    m_callback->OnVoteResult(src, voteId, giveUp, results);
}

void CConfMsgProcessor::ParseTransData(const TiXmlElement& cmd) {
    int value = -1;
    if (!GetInt(&cmd, "SrcUserID", value)) return;
    const DWORD src = static_cast<DWORD>(value);
    GetInt(&cmd, "DstUserID", value);  // a relay to a list has none: it counts as the sender
    const DWORD dst = static_cast<DWORD>(value);
    if (src == kNone || dst == kNone) return;
    const TiXmlElement* msg = Child(&cmd, "msg");
    int subId = 0;
    if (!msg || msg->QueryIntAttribute("id", &subId) != TIXML_SUCCESS) return;

    // The one gate for relays that act on this client's devices.
    int controlState = -1;
    if (subId == 6701) GetInt(msg, "state", controlState);
    if (!m_rights.MayAct(src, subId, controlState)) return;

    switch (subId) {
        case 6701:
            if (controlState != -1 || GetInt(msg, "state", controlState))
                m_callback->OnVNCControlState(src, dst, Byte(controlState));
            break;
        case 6702: {
            int command = 0;
            if (!GetInt(msg, "cmd", command)) break;
            m_callback->OnControlCamera(src, dst, Byte(command), Byte(IntOr(msg, "ID", 0)));
            break;
        }
        case 6705: {
            VideoParam param;
            ParseVideoParam(*msg, param);
            m_callback->OnSetVideoParam(src, dst, IntOr(msg, "EnableQos", 1), param);
            break;
        }
        case 6706:
            ParseTransDataFileStatus(*msg, src, dst);
            break;
        case 6707: {
            int device = 0;
            if (GetInt(msg, "VVDev", device)) m_callback->OnSetVVDev(src, dst, device);
            break;
        }
        case 6708:
            m_callback->OnCameraParamReq(src, dst);
            break;
        case 6709: {
            std::list<RemoteCameraParam> params;
            for (const TiXmlElement* e = Child(msg, "ParamItem"); e; e = Next(e, "ParamItem")) {
                RemoteCameraParam param;
                ParseRemoteCameraParam(*e, param);
                params.push_back(param);
            }
            m_callback->OnCameraParamRep(src, dst, params);
            break;
        }
        case 6710: {
            RemoteCameraParam param;
            ParseRemoteCameraParam(*msg, param);
            m_callback->OnSetCameraParam(src, dst, param);
            break;
        }
        case 6718:
            m_callback->OnAudioParamReq(src, dst);
            break;
        case 6719:
            ParseAudioParamRep(*msg, src, dst);
            break;
        case 6720:
            ParseVideoParamRep(*msg, src, dst);
            break;
        case 6721: {
            GUID id = GUID_NULL;
            if (!GetGuid(msg, "GUID", id)) break;
            m_callback->OnStartQuickRollCall(src, id, DwordOr(msg, "Duration", 15));
            break;
        }
        case 6722: {
            GUID id = GUID_NULL;
            if (GetGuid(msg, "GUID", id)) m_callback->OnStopQuickRollCall(src, id);
            break;
        }
        case 6723: {
            GUID id = GUID_NULL;
            if (GetGuid(msg, "GUID", id)) m_callback->OnAckQuickRollCall(src, dst, id);
            break;
        }
        case 6735: {
            AudioParam param;
            ParseAudioParam(*msg, param);
            m_callback->OnSetAudioParam(src, dst, param);
            break;
        }
        case 6737:
            m_callback->OnVideoParamReq(src, dst);
            break;
        case 6738: {
            DWORD user = DwordOr(msg, "UserID", 0);
            int media = IntOr(msg, "MediaID", -1);
            DWORD remain = DwordOr(msg, "RemainTime", 0);
            if (user != 0 && remain != 0 && media != -1)
                m_callback->OnVideoPollPreNotify(src, user, Byte(media), remain);
            break;
        }
        case 6739: {
            CVoteInfo vote;
            if (ParseVote(*msg, false, vote)) m_callback->OnStartVote(src, vote);
            break;
        }
        case 6740: {
            int id = 0;
            if (GetInt(msg, "ID", id)) m_callback->OnStopVote(src, static_cast<DWORD>(id));
            break;
        }
        case 6741: {
            int id = 0;
            if (GetInt(msg, "ID", id)) m_callback->OnCloseVote(src, static_cast<DWORD>(id));
            break;
        }
        case 6742: {
            CVoteInfo vote;
            if (ParseVote(*msg, true, vote)) m_callback->OnBrdVoteResult(src, vote);
            break;
        }
        case 6743:
            ParseVoteResult(*msg, src);
            break;
        default:
            break;
    }
}

// ---- Dispatch --------------------------------------------------------------

int CConfMsgProcessor::ProcessMsg(const BYTE* data, DWORD length, IConfMsgReadCallback* callback) {
    if (!callback) return 0;
    m_callback = callback;
    TiXmlElement cmd("cmd");
    if (!m_framer.Receive(reinterpret_cast<const char*>(data), length, cmd)) return 0;
    unsigned short id = 0;
    if (!XmlGetCmdId(&cmd, &id)) return 0;

    switch (id) {
        case 30001:
            ParseFrontUserLoginRep(cmd);
            break;
        case 30003:
            ParseFrontRoomListRep(cmd);
            break;
        case 30005:
            ParseFrontRoomLoginRep(cmd);
            break;
        case 30009:
            ParseFrontRoomLoginOutRep(cmd);
            break;
        case 30011:
            ParseFrontUserLoginOutRep(cmd);
            break;
        case 30013:
            ParseTransferRoomIDRep(cmd);
            break;
        case 30015:
            ParseFrontRoomLoginRep2(cmd);
            break;
        case 6504:
            ParseAllowKnockNotify(cmd);
            break;
        case 6601:
            ParseLoginRep(cmd);
            break;
        case 6602:
            ParseUserEnter(cmd);
            break;
        case 6603:
            ParseUserOutLine(cmd);
            break;
        case 6604:
            ParseKnockUserNotify(cmd);
            break;
        case 6605:
            ParseUserLeave(cmd);
            break;
        case 6606:
            ParseUserKicked(cmd);
            break;
        case 6607:
            ParseCloseRoom(cmd);
            break;
        case 6608:
            ParseUserAVInfo(cmd);
            break;
        case 6609:
            ParseUserState(cmd);
            break;
        case 6610:
            ParseRoomState(cmd);
            break;
        case 6611:
            ParseChairRightRet(cmd);
            break;
        case 6612:
            ParseChatMsg(cmd);
            break;
        case 6613:
            ParseWndState(cmd);
            break;
        case 6614:
            ParseSilentNotify(cmd);
            break;
        case 6615:
            ParseMeetingCharNotify(cmd);
            break;
        case 6616:
            ParseSenFileNotify(cmd);
            break;
        case 6617:
            m_callback->OnRoomLockedWaiting();
            break;
        case 6618:
            ParseSysMsg(cmd);
            break;
        case 6619:
            ParseAllowAllWBMarkState(cmd);
            ParseShareMediaState(cmd);
            break;
        case 6620:
            ParseAVMixParam(cmd);
            break;
        case 6622:
            ParseOSDParam(cmd);
            break;
        case 6623:
            ParseCreateGroupRoom(cmd);
            break;
        case 6624:
            ParseEnterGroupRoom(cmd);
            break;
        case 6625:
            ParseCloseGroupRoom(cmd);
            break;
        case 6626:
            ParseEnterMainRoom(cmd);
            break;
        case 6627:
            ParseModifyMeetingName(cmd);
            break;
        case 6628:
            ParseModifyMeetingDesc(cmd);
            break;
        case 6629:
            ParseMeetingVoting(cmd);
            break;
        case 6630: {
            RoomArgs args;  // read and dropped: nothing acts on it
            ParseModRoomArgs(cmd, args);
            break;
        }
        case 6700:
            ParseTransData(cmd);
            break;
        default:
            break;
    }
    return 0;
}
