// CConfMsgProcessor: the room-wide messages: room state, chat, window layout,
// notices, shared media, mixing and OSD parameters, group rooms and meeting
// details.
#include <tinyxml.h>

#include "conference/confmsgprocessor.h"
#include "conference/confxml.h"

using namespace confxml;

namespace {

// Writes the font as attributes of one "Font" element, under the same names that ParseChatMsg
// reads back. If the element cannot be made, the message simply goes out without a font.
void AddFont(TiXmlElement* parent, const LOGFONTW& font, int pointSize) {
    TiXmlElement* element = AddGroup(parent, "Font");
    if (!element) return;
    // The face name need not be terminated within the record.
    char16_t face[LF_FACESIZE + 1] = {};
    // Stops at the first zero or after LF_FACESIZE units. The buffer is one unit longer and
    // zeroed, so even a face name that fills the whole record ends in a NUL before conversion.
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) face[i] = font.lfFaceName[i];
    char faceUtf8[4 * LF_FACESIZE + 4] = {};
    // A name that cannot be converted is sent as an empty string, and the remaining font
    // attributes still go out.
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
    // ItemID is a sibling of "RoomData", not a child of it, which is the layout both 6519-style
    // parsers below look for. Null comes back if either element cannot be made, so callers test
    // the result before filling it in.
    TiXmlElement* item = AddGroup(&cmd, "DataItem");
    if (!item) return nullptr;
    AddInt(item, "ItemID", itemId);
    return AddGroup(item, "RoomData");
}

// A play-time text of the shared media: UTF-8 of at most 63 bytes; a longer
// one is sent empty.
std::string TimeText(const char16_t* text) {
    // A null time becomes an empty string, so the attribute is written in either case.
    if (!text) return std::string();
    char buffer[64];
    if (!WideToUtf8(text, buffer, sizeof buffer)) return std::string();
    return std::string(buffer);
}

}  // namespace

namespace {
// A 6510 that sets one value of the room.
HRESULT SendRoomValue(CConfMsgProcessor& processor, const char* name, BYTE value) {
    // Each message carries a single setting, named by its element. ParseRoomState reads the same
    // names and treats each one as optional, so a message holding just "Lock" leads to
    // OnSetRoomLock and no other callback.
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
    // The test is on the pointer, not the id, so a live user id of 0 would still be sent. Null
    // leaves both live-viewer fields out.
    if (liveUserId) {
        // The same type number by which ParseChatMsg recognises a live sender in "SrcUserType".
        AddInt(&cmd, "DstUserType", 7);
        AddInt(&cmd, "DstLiveUserId", *liveUserId);
    }
    AddInt(&cmd, "Color", color);
    AddWide(&cmd, "Text", text);
    AddFont(&cmd, font, pointSize);
    return processor.Write(cmd);
}
}  // namespace

// This setter and the ones that follow differ only in the element name they hand to SendRoomValue.
// The byte is passed on as given, with no range check.
HRESULT CConfMsgProcessor::WriteRoomLock(BYTE lock) { return SendRoomValue(*this, "Lock", lock); }

HRESULT CConfMsgProcessor::WriteRoomMode(BYTE mode) { return SendRoomValue(*this, "Mode", mode); }

HRESULT CConfMsgProcessor::WriteRoomRecord(BYTE enable) { return SendRoomValue(*this, "EnableRecord", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnableChat(BYTE enable) { return SendRoomValue(*this, "EnableChat", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnableP2PChat(BYTE enable) { return SendRoomValue(*this, "EnableP2PChat", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnablePubChat(BYTE enable) { return SendRoomValue(*this, "EnablePubChat", enable); }

HRESULT CConfMsgProcessor::WriteRoomEnableSendFile(BYTE enable) {
    return SendRoomValue(*this, "EnableSendFile", enable);
}

// The null live user id makes this a message to an ordinary participant.
HRESULT CConfMsgProcessor::WriteChatMsg(DWORD src, DWORD dst, DWORD color, const char16_t* text, const LOGFONTW& font,
                                        int pointSize) {
    return SendChat(*this, src, dst, nullptr, color, text, font, pointSize);
}

HRESULT CConfMsgProcessor::WriteLiveUserChatMsg(DWORD src, DWORD dst, DWORD dstLiveUserId, DWORD color,
                                                const char16_t* text, const LOGFONTW& font, int pointSize) {
    // Taking the address of a by-value parameter is fine here because SendChat reads it before it
    // returns.
    return SendChat(*this, src, dst, &dstLiveUserId, color, text, font, pointSize);
}

// Sends the layout as single fields plus one "Video" element per position, all directly under the
// command. ParseWndState reads the same structure, and it drops positions whose UserID is 0, so
// such entries are written here but not reported there.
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
        // A group that cannot be made loses only its own position; the others are still sent.
        if (!group) continue;
        AddInt(group, "UserID", item.UserID);
        AddInt(group, "MediaID", item.MediaID);
        AddInt(group, "Pos", item.Pos);
    }
    return Write(cmd);
}

// The command has no fields; its number is the whole message.
HRESULT CConfMsgProcessor::WriteCmdSilent() {
    TiXmlElement cmd = MakeCmd(6514);
    return Write(cmd);
}

// Duration sits on the command itself, while the text and its display values go inside "Data".
// ParseMeetingCharNotify reads only the "Data" group.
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

// Announces a file without carrying its contents: the recipients go as repeated UserID entries
// under "DstUser", and the description goes under "FileInfo", which is the group
// ParseSenFileNotify reads.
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

// Shares item id 0 with WriteShareMediaPlayInfo. The two are told apart by what "RoomData" holds:
// a child element here, attributes there.
HRESULT CConfMsgProcessor::WriteAllowAllWBMarkState(int allow) {
    TiXmlElement cmd = MakeCmd(6519);
    if (TiXmlElement* data = AddRoomDataItem(cmd, 0)) AddInt(data, "AllowAllWBMark", allow);
    return Write(cmd);
}

// Item id 1 is what signals the closing; ParseShareMediaState acts on the id and does not read the
// ShareMedia value.
HRESULT CConfMsgProcessor::WriteCloseShareMediaPage() {
    TiXmlElement cmd = MakeCmd(6519);
    if (TiXmlElement* data = AddRoomDataItem(cmd, 1)) AddInt(data, "ShareMedia", 0);
    return Write(cmd);
}

// Sends both times and the play state together as attributes of "RoomData", the form that item 0
// of ParseShareMediaState expects. The single-value items 2 to 4 of that parser use child elements
// instead.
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

// The full audio and video sets are written whatever enableDefault is, so both structures must
// hold meaningful values even when the default is asked for.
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

// ParseOSDParam ignores a message that lacks either group, so both "DateTime" and "UserName" have
// to stay in the layout.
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
// Only the map's values are sent. The key is not written, so each record's own ID must already be
// filled in.
void AddGroupUsers(TiXmlElement* parent, const std::map<DWORD, GroupRoomUser>& users) {
    for (const auto& entry : users) {
        TiXmlElement* user = AddGroup(parent, "User");
        if (!user) continue;
        AddInt(user, "ID", entry.second.ID);
        AddInt(user, "Right", entry.second.Right);
    }
}
}  // namespace

// The record's RoomID is not among the fields sent, whereas ParseCreateGroupRoom skips any
// "RoomInfo" without one. The two layouts are therefore not interchangeable.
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

// The users are placed directly beside RoomID under the command, not in a group of their own.
HRESULT CConfMsgProcessor::WriteEnterGroupRoomReq(DWORD roomId, const std::map<DWORD, GroupRoomUser>& users) {
    TiXmlElement cmd = MakeCmd(6524);
    AddInt(&cmd, "RoomID", roomId);
    AddGroupUsers(&cmd, users);
    return Write(cmd);
}

// Writes one RoomID element per room, all siblings, which ParseCloseGroupRoom walks in turn. The
// session id is not part of the XML; it goes to Write as a separate argument.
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

// The length is not checked here, but ParseModifyMeetingName turns a name of 512 bytes or more
// into an empty one.
HRESULT CConfMsgProcessor::WriteModifyMeetingName(const char* name) {
    TiXmlElement cmd = MakeCmd(6527);
    AddText(&cmd, "Name", name);
    return Write(cmd);
}

// ParseModifyMeetingDesc applies a similar limit to this text: 1024 bytes or more is reported as
// empty.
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

// Mask selects which settings are sent: 1 for AutoBrdAudio, 2 for EnableBrdSelfAudio, 3 for both.
// With neither bit set, the command still goes out without fields. Nonzero values are written as 1
// because ParseModRoomArgs counts only 1 as on.
HRESULT CConfMsgProcessor::WriteModRoomArgs(const RoomArgs& args) {
    TiXmlElement cmd = MakeCmd(6530);
    if (args.Mask & 1u) AddInt(&cmd, "AutoBrdAudio", args.AutoBrdAudio ? 1 : 0);
    if (args.Mask & 2u) AddInt(&cmd, "EnableBrdSelfAudio", args.EnableBrdSelfAudio ? 1 : 0);
    return Write(cmd);
}

// Each setting is optional and has its own callback, so one message can lead to none, one or
// several calls, in the order below. The shared variable is used only after a successful read, so
// a value cannot leak from one setting into the next.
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

// Reports a chat message through OnChatMsg, and for a live sender first announces the viewer
// through OnLiveUser. Source, destination and text are required for the chat itself; colour and
// font are optional.
void CConfMsgProcessor::ParseChatMsg(const TiXmlElement& cmd) {
    const DWORD src = DwordOr(&cmd, "SrcUserID", kNone);
    const DWORD dst = DwordOr(&cmd, "DstUserID", kNone);
    const int srcType = IntOr(&cmd, "SrcUserType", -1);
    const DWORD liveId = DwordOr(&cmd, "SrcLiveUserId", kNone);
    const char* liveName = GetText(&cmd, "SrcLiveUserName");
    const bool fromLiveUser = srcType == 7;
    // Runs before the completeness check below, so a live sender is announced even when the
    // message has no usable text.
    if (fromLiveUser) m_callback->OnLiveUser(src, liveId, liveName);
    IntOr(&cmd, "DstUserType", -1);  // read and not used
    IntOr(&cmd, "DstLiveUserId", -1);
    const DWORD color = DwordOr(&cmd, "Color", kNone);
    const char* text = GetText(&cmd, "Text");
    if (src == kNone || dst == kNone || !text) return;

    std::u16string wide = WideCopy(text);
    LOGFONTW font = {};
    // Stays null when there is no "Font" element, which lets the callback tell "no font given"
    // from a font whose fields are all zero. The point size is then 12.
    LOGFONTW* fontPtr = nullptr;
    int pointSize = 12;
    if (const TiXmlElement* f = Child(&cmd, "Font")) {
        if (const char* face = f->Attribute("Name")) {
            // Up to 31 units and the record's own NUL.
            char16_t buffer[LF_FACESIZE + 1];
            // The buffer has room for 32 units and a NUL, but the loop copies at most 31. The last
            // unit of the zeroed record remains the terminator. If the conversion fails, the face
            // name stays empty and the other attributes are still used.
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
        // A fixed value, since AddFont does not send pitch and family.
        font.lfPitchAndFamily = 0x30;
        pointSize = AttributeOr(f, "pointsize", pointSize);
        fontPtr = &font;
    }
    // For an ordinary sender the live id and name are passed as 0 and null, even if the message
    // contained those fields. The text and font are locals of this method, so the callback must
    // copy whatever it wants to keep.
    m_callback->OnChatMsg(src, dst, color, wide.c_str(), fontPtr, pointSize, fromLiveUser ? liveId : 0,
                          fromLiveUser ? liveName : nullptr);
}

void CConfMsgProcessor::ParseWndState(const TiXmlElement& cmd) {
    int mode = -1;
    // Mode is the one required field: without it nothing is reported. The others fall back to 0,
    // except ValidFullMode, which falls back to 1.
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
        // A missing UserID reads as 0 and is dropped too. Entries with UserID 5, 0 and none at all
        // leave a list with just user 5. An empty list is still reported, together with the state.
        if (item.UserID != 0) positions.push_back(item);
    }
    m_callback->OnWndState(state, positions, validFullMode);
}

void CConfMsgProcessor::ParseSilentNotify(const TiXmlElement& /*cmd*/) { m_callback->OnSilentNotify(); }

void CConfMsgProcessor::ParseMeetingCharNotify(const TiXmlElement& cmd) {
    const TiXmlElement* data = Child(&cmd, "Data");
    if (!data) return;
    std::u16string content;
    // Content is required and read with a limit of 512; if that fails there is no notice. The roll
    // time and colour are optional, with -1 and kNone standing for a missing value.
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
    // The result is ignored on purpose of the flow: a notice without a readable id still goes out
    // with GUID_NULL, whereas one without a name is dropped below.
    GetGuid(info, "Guid", fileId);
    std::u16string name;
    if (!GetWide(info, "Name", 512, name)) return;
    DWORD size = DwordOr(info, "Size", 0);
    DWORD checkCode = DwordOr(info, "CheckCode", kNone);
    // The cast keeps the low 16 bits, so 65537 would become 1.
    WORD appId = static_cast<WORD>(IntOr(info, "SrvAppID", 0));
    std::string link = TextOr(info, "SrvAddrLink");
    m_callback->OnSendFileNotify(src, fileId, name, size, checkCode, appId, link);
}

void CConfMsgProcessor::ParseSysMsg(const TiXmlElement& cmd) {
    int id = IntOr(&cmd, "ID", 0);
    int type = IntOr(&cmd, "Type", 1);
    const char* text = GetText(&cmd, "Msg");
    // Applies to both kinds of message: without a text, neither the closing of the room nor a
    // system message is reported.
    if (!text) return;
    std::u16string wide = WideCopy(text);
    // Only id 1 means the room is closing. Every other id, including the 0 used when it is
    // missing, is an ordinary system message.
    if (id == 1)
        m_callback->OnCloseRoomNotify(type, wide.c_str());
    else
        m_callback->OnSysMsg(type, wide.c_str());
}

void CConfMsgProcessor::ParseAllowAllWBMarkState(const TiXmlElement& cmd) {
    const TiXmlElement* item = Child(&cmd, "DataItem");
    // Looks at the first "DataItem" only. The default of -1 keeps an item without an id from
    // passing as item 0.
    if (!item || IntOr(item, "ItemID", -1) != 0) return;
    int allow = 0;
    if (GetInt(Child(item, "RoomData"), "AllowAllWBMark", allow)) m_callback->OnAllowAllWBMarkState(allow);
}

// Gathers the play state over all items and reports it once at the end. Item 0 brings everything
// as attributes, while items 2, 3 and 4 each bring one value. A later item overrides an earlier
// one, and values not mentioned stay empty or 0.
void CConfMsgProcessor::ParseShareMediaState(const TiXmlElement& cmd) {
    std::u16string current;
    std::u16string total;
    int playState = 0;
    auto attributeText = [](const TiXmlElement* e, const char* name, std::u16string& out) {
        const char* text = e->Attribute(name);
        // A missing attribute keeps the value gathered so far; one that is present but cannot be
        // converted clears it.
        if (!text) return;
        char16_t buffer[64];
        out = Utf8ToWide(text, buffer, 64) ? std::u16string(buffer) : std::u16string();
    };
    for (const TiXmlElement* item = Child(&cmd, "DataItem"); item; item = Next(item, "DataItem")) {
        int itemId = 0;
        const TiXmlElement* data = Child(item, "RoomData");
        // One item without an id or "RoomData" ends the whole parse, so the final play-info
        // callback is not made. A close already reported by an earlier item is not undone.
        if (!GetInt(item, "ItemID", itemId) || !data) return;
        switch (itemId) {
            case 0:
                attributeText(data, "currTimer", current);
                attributeText(data, "totalTimer", total);
                // TinyXML leaves the variable alone when the attribute is absent or not a number,
                // so the earlier play state survives.
                data->QueryIntAttribute("PlayState", &playState);
                break;
            case 1:
                // Called at once, inside the loop. The play-info callback after the loop still
                // follows, so a message with only this item gives a close and then empty times
                // with state 0.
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
                    // The whole text has to be a number: "2" is taken, while "2x" and an empty
                    // text leave the earlier state.
                    if (end != text && *end == '\0') playState = static_cast<int>(value);
                }
                break;
            default:
                break;
        }
    }
    // Makes writable, NUL-terminated copies for the callback. An empty time becomes a single zero
    // unit, so the pointer is never null. Both buffers end with this method.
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
    // Each field falls back on its own. A "Video" group holding only Width 1280 is reported as
    // 1280 by 480 at frame rate 10 with bitrate 64000, so the callback cannot tell defaults from
    // values that were sent.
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
    // Both groups must be present, or nothing is reported. Within a group, a missing field counts
    // as 0.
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
        // A room without a readable id is skipped without losing the others. If none remain, there
        // is no callback.
        if (!GetInt(e, "RoomID", id)) continue;
        GroupRoomInfo room;
        room.RoomID = static_cast<DWORD>(id);
        room.Theme = WideOr(e, "Theme", 256);
        room.Creator = DwordOr(e, "Creator", 0);
        room.Duration = IntOr(e, "Duration", 0);
        // Taken when the message is parsed, not from the message, so it follows the receiver's own
        // tick count.
        room.CreateTick = Tick();
        room.EnableJoin = Byte(IntOr(e, "EnableJoin", 1));
        room.EnableLeave = Byte(IntOr(e, "EnableLeave", 1));
        // -1 marks a limit that was not given, which keeps it distinct from a limit of 0. Joining
        // and leaving count as enabled when not mentioned.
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
    // The node, token and address are all needed, and are checked before they are copied into the
    // record. If one is missing, the whole reply is dropped, even though the room id was read.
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
        // The ids are repeated siblings, so each element's own "val" is read directly. An
        // unreadable one is skipped: 3, x and 9 give a list of 3 and 9.
        if (e->QueryIntAttribute("val", &id) == TIXML_SUCCESS) ids.push_back(static_cast<DWORD>(id));
    }
    if (!ids.empty()) m_callback->OnCloseGroupRoomMsg(ids);
}

void CConfMsgProcessor::ParseEnterMainRoom(const TiXmlElement& cmd) {
    m_callback->OnUserEnterMainRoomRep(DwordOr(&cmd, "SrcUserID", 0));
}

void CConfMsgProcessor::ParseModifyMeetingName(const TiXmlElement& cmd) {
    const char* name = GetText(&cmd, "Name");
    // An overlong name is replaced, not cut: 511 bytes pass, 512 become empty. The callback is
    // made either way, so an empty name can also mean a missing or overlong one.
    if (!name || std::strlen(name) >= 512) name = "";
    m_callback->OnModifyMeetingName(name);
}

void CConfMsgProcessor::ParseModifyMeetingDesc(const TiXmlElement& cmd) {
    const char* desc = GetText(&cmd, "RoomDesc");
    // Same treatment as the name, with 1023 bytes as the longest description that passes.
    if (!desc || std::strlen(desc) >= 1024) desc = "";
    m_callback->OnModifyMeetingDesc(desc);
}

void CConfMsgProcessor::ParseMeetingVoting(const TiXmlElement& cmd) {
    // Reported without any check; an id that is missing arrives as 0.
    m_callback->OnMeetingVoting(DwordOr(&cmd, "VoteID", 0), DwordOr(&cmd, "UserID", 0));
}

// Fills the caller's record instead of making a callback. Bits are only added to Mask and absent
// settings are left untouched, so the caller should pass a cleared Mask if it wants to know what
// this message contained.
void CConfMsgProcessor::ParseModRoomArgs(const TiXmlElement& cmd, RoomArgs& args) {
    int value = 0;
    if (GetInt(&cmd, "AutoBrdAudio", value)) {
        args.Mask |= 1u;
        // Only 1 counts as on; 0, 2 or -1 give 0. The Mask bit is set in every case, so "switched
        // off" differs from "not mentioned".
        args.AutoBrdAudio = value == 1 ? 1 : 0;
    }
    if (GetInt(&cmd, "EnableBrdSelfAudio", value)) {
        args.Mask |= 2u;
        args.EnableBrdSelfAudio = value == 1 ? 1 : 0;
    }
}
