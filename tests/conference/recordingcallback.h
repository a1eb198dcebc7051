// A callback that writes every call it receives as one line of text, with
// every value it was given, so tests compare what ProcessMsg delivered with a
// plain expected text.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/textconv.h"
#include "conference/confmsgreadcallback.h"

namespace rec {

// A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair needs four for its two
// units, so three per unit plus four leaves room for the terminator. Text after an embedded zero
// is not shown.
inline std::string U8(const std::u16string& s) {
    std::vector<char> buffer(s.size() * 3 + 4);
    if (!WideToUtf8(s.c_str(), buffer.data(), static_cast<int>(buffer.size()))) return "<bad>";
    return buffer.data();
}

// Uses the form the processor writes, upper case in braces, so expected texts can be copied from
// one to the other. It takes 38 characters and a terminator, which fit the 40 bytes.
inline std::string G(const GUID& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// The S overloads turn one value into text, and Join picks among them by argument type. Strings
// are quoted and numbers are bare, so the text '5' and the number 5 differ in a recorded line.
inline std::string S(int v) { return std::to_string(v); }
// Where DWORD is an unsigned long, passing it directly would be ambiguous between this overload
// and the int one, so callers cast to unsigned first.
inline std::string S(unsigned v) { return std::to_string(v); }
inline std::string S(const std::string& v) { return "'" + v + "'"; }
// A null pointer prints as a bare null and an empty string as two quotes, so tests can tell a
// missing text from an empty one.
inline std::string S(const char* v) { return v ? "'" + std::string(v) + "'" : "null"; }
inline std::string S(const std::u16string& v) { return "'" + U8(v) + "'"; }
// The pointer must be checked before the string is built, since constructing one from null is
// undefined.
inline std::string S(const char16_t* v) { return v ? S(std::u16string(v)) : "null"; }
inline std::string S(const GUID& g) { return G(g); }

inline std::string S(const LocalDoMainInfo& d) { return "{" + S(d.LocalUserID) + " " + S(d.LocalNodeID) + "}"; }

// Byte-sized fields are cast to int because a stream would print them as characters. The four chat
// and file switches run together as digits: chat=1011 means that only the second, EnableP2PChat,
// is off.
inline std::string S(const RoomInfo& r) {
    std::ostringstream o;
    o << "{id=" << r.RoomID << " app=" << r.RoomAppID << " uid=" << r.RoomUserID << " chair=" << r.ChairID
      << " max=" << r.MaxUserCount << " cur=" << r.CurUserCount << " name=" << S(r.Name) << " verify=" << r.VerifyMode
      << " top=" << r.TopNode << " node=" << S(r.RoomNodeID) << " srv=" << S(r.RoomSrvNodeID) << " token=" << S(r.Token)
      << " mode=" << int(r.Mode) << " lock=" << int(r.Lock) << " rec=" << r.EnableRecord << " chat=" << r.EnableChat
      << r.EnableP2PChat << r.EnablePubChat << r.EnableSendFile << " av=" << int(r.UseAVSetting)
      << " right=" << int(r.UserRight) << " start=" << r.StartTime << " url=" << S(r.AttendUrl)
      << " desc=" << S(r.RoomDesc) << " remain=" << r.RemainTime << " servers=[";
    // Every server is closed by a semicolon, the last one too, so no special case is needed and an
    // empty list prints as servers=[].
    for (const auto& s : r.Servers) o << S(s.SrvAddr) << ":" << S(s.SrvName) << ";";
    o << "]}";
    return o.str();
}

// The switches print as two runs of digits with the vote flag between them: the first run is
// whiteboard, web, app, media, chat and file. A changed digit has to be found by its position.
// Pairs such as the broadcast counts are joined by a slash, audio before video.
inline std::string S(const RoomConfig& c) {
    std::ostringstream o;
    o << "{" << int(c.EnableWB) << int(c.EnableWeb) << int(c.EnableApp) << int(c.EnableMedia) << int(c.EnableChat)
      << int(c.EnableFile) << " vote=" << c.EnableVote << " " << int(c.EnableAudio) << int(c.EnableVideo)
      << int(c.EnableMultiVideo) << int(c.EnableDualDisp) << int(c.EnableAVMix) << " wnd=" << int(c.WndMode)
      << " brd=" << c.AudioBrdCount << "/" << c.VideoBrdCount << " rcv=" << c.VideoRcvCountChair << "/"
      << c.VideoRcvCountAttender << " " << c.VideoWidth << "x" << c.VideoHeight << " br=" << c.VideoBitrate
      << " fr=" << c.VideoFrameRate << " media=" << c.MediaBitrate << "}";
    return o.str();
}

// The name comes last and in quotes, so spaces in it cannot be mistaken for the start of another
// field.
inline std::string S(const AudioChannel& a) {
    return "{op=" + S(a.Operation) + " id=" + S(unsigned(a.MediaID)) + " st=" + S(unsigned(a.State)) +
           " has=" + S(unsigned(a.HasAudio)) + " name=" + S(a.Name) + "}";
}

// Present and receiving are printed apart from the state, so a test notices when only one of the
// three is wrong.
inline std::string S(const VideoChannel& v) {
    return "{op=" + S(v.Operation) + " id=" + S(unsigned(v.MediaID)) + " st=" + S(unsigned(v.State)) +
           " present=" + S(unsigned(v.Present)) + " recv=" + S(unsigned(v.Receiving)) + " name=" + S(v.Name) + "}";
}

// A map iterates by ascending key, so the text does not depend on the order in which channels
// arrived. The key stands in front of the channel's own id, which makes a mismatch between the two
// visible.
inline std::string S(const std::map<DWORD, VideoChannel>& m) {
    std::string out = "[";
    for (const auto& e : m) out += S(unsigned(e.first)) + "=" + S(e.second) + ";";
    return out + "]";
}

// The nested audio channel and the channel map go through their own overloads, so a change to
// those formats changes every user line too. Paired values share a label: share=2/3 is audio share
// 2 and video share 3.
inline std::string S(const RoomUserInfo& u) {
    std::ostringstream o;
    o << "{uid=" << u.UserID << " acc=" << u.AccessID << " bind=" << u.BindAccessID << " seat=" << u.SeatList
      << " talk=" << u.PrivateTalkPeer << "/" << int(u.PrivateTalkState) << " term=" << u.TerminalType
      << " off=" << int(u.Offline) << " type=" << int(u.UserType) << " right=" << int(u.Right)
      << " level=" << int(u.UserLevel) << " sex=" << int(u.Sex) << " data=" << int(u.DataState)
      << " vnc=" << int(u.VNCState) << " share=" << int(u.AudioShareID) << "/" << int(u.VideoShareID)
      << " mute=" << int(u.AudioOutMute) << " group=" << int(u.GroupState) << " chat=" << u.EnableChat
      << " wb=" << int(u.WBMarkState) << " audio=" << S(u.Audio) << " video=" << S(u.VideoChannels.GetChannelMap())
      << " ip=" << S(u.UserIP) << " dept=" << S(u.DeptID) << " node=" << S(u.UserNodeID) << " name=" << S(u.Name)
      << " disp=" << S(u.DisplayName) << " tel=" << S(u.Tel) << " mob=" << S(u.Mobile) << " mail=" << S(u.EMail) << "}";
    return o.str();
}

// Sixteen values without labels, so their order is the format: width is the eighth and height the
// ninth. Moving one breaks the expected texts of every message that carries video parameters,
// including the remote ones below.
inline std::string S(const VideoParam& p) {
    std::ostringstream o;
    o << "{" << p.VideoEncoder << "," << p.EncoderMode << "," << p.FrameRate << "," << p.VBRQuality << "," << p.Bitrate
      << "," << p.KeyFrameInterval << "," << p.VideoCapture << "," << p.VideoWidth << "," << p.VideoHeight << ","
      << p.VideoInput << "," << p.VideoStandand << "," << p.AutoAdjust << "," << p.Denoise << "," << p.ShowSysTime
      << "," << p.ShowUserName << "," << p.VSlip << "}";
    return o.str();
}

// Fourteen unlabelled values in fixed order, from the capture device to the audio engine. The
// remote form below embeds this text unchanged.
inline std::string S(const AudioParam& p) {
    std::ostringstream o;
    o << "{" << p.AudioCapture << "," << p.AudioPlayer << "," << p.AudioInput << "," << p.CaptureVolume << ","
      << p.PlayerVolume << "," << p.CapVolumeAutoAdjust << "," << p.AudioEncoder << "," << p.AEC << "," << p.ANS << ","
      << p.FEC << "," << p.AGC << "," << p.VAD << "," << p.AutoAdjust << "," << p.AudioEngine << "}";
    return o.str();
}

// Each string is quoted and followed by a semicolon, so a list holding one empty string prints as
// ['';] and differs from the empty list [].
inline std::string S(const std::list<std::u16string>& l) {
    std::string out = "[";
    for (const auto& s : l) out += S(s) + ";";
    return out + "]";
}

// Each service prints as application id, check code, address and GUID, separated by slashes. The
// file service prints just an id and an address.
inline std::string S(const RoomSrvInfo& s) {
    std::ostringstream o;
    o << "{node=" << S(s.ServerNode) << " av=" << s.AVAppID << "/" << s.AVCheckCode << "/" << S(s.AVAddr) << "/"
      << G(s.AVGuid) << " vnc=" << s.VNCAppID << "/" << s.VNCCheckCode << "/" << S(s.VNCAddr) << "/" << G(s.VNCGuid)
      << " wb=" << s.WBAppID << "/" << s.WBCheckCode << "/" << S(s.WBAddr) << "/" << G(s.WBGuid)
      << " web=" << s.WebAppID << "/" << s.WebCheckCode << "/" << S(s.WebAddr) << "/" << G(s.WebGuid)
      << " file=" << s.FileAppID << "/" << S(s.FileAddr) << "}";
    return o.str();
}

// An entry reads kind, id, name, parent id. The kind in front shows which sort of node was read
// when the two lists of the enter-room reply are compared.
inline std::string S(const std::list<DeptNodeInfo>& l) {
    std::string out = "[";
    for (const auto& d : l) out += S(d.Kind) + ":" + S(d.ID) + ":" + S(d.Name) + ":" + S(d.ParentID) + ";";
    return out + "]";
}

// The cast picks the overload for the base type. Without it the call would match this very
// function and recurse without end.
inline std::string S(const RemoteAudioParam& p) {
    return "{" + S(static_cast<const AudioParam&>(p)) + " play=" + S(p.PlayDevice) + " cap=" + S(p.CapDevice) + "}";
}

inline std::string S(const RemoteVideoParam& p) {
    std::ostringstream o;
    o << "{" << p.MaxVideoWidth << "," << p.MaxVideoHeight << "," << p.MaxQulity << "," << p.MaxBitRate << ","
      << p.MaxFrameRate << "," << p.IndexCur << "," << p.EnableQos << " items=[";
    // Each item prints its device, its list of inputs and then the inherited parameters, with
    // nothing between them; the quotes and brackets are what separates the three.
    for (const auto& i : p.ParamItems)
        o << S(i.CapDevice) << S(i.VideoInputList) << S(static_cast<const VideoParam&>(i)) << ";";
    o << "]}";
    return o.str();
}

// After the name come five unlabelled values: device index, type, port, baud rate and address
// code. The name is quoted, so an empty one still holds its place.
inline std::string S(const RemoteCameraParam& p) {
    std::ostringstream o;
    o << "{media=" << p.MediaID << " name=" << S(p.Name) << " " << p.DevIndex << "," << p.Type << "," << p.Port << ","
      << p.BaudRate << "," << p.AddrCode << "}";
    return o.str();
}

// Uses the single-camera text above, so the list message and the set message show a camera in the
// same way.
inline std::string S(const std::list<RemoteCameraParam>& l) {
    std::string out = "[";
    for (const auto& p : l) out += S(p) + ";";
    return out + "]";
}

// Byte-sized members are cast to print as numbers. The full-screen user id and media id stand
// together at the end.
inline std::string S(const RoomWndState& w) {
    std::ostringstream o;
    o << "{" << int(w.Mode) << "," << int(w.Full) << "," << int(w.DataActive) << "," << int(w.VideoRelayID) << ","
      << w.FullVideoID << "," << int(w.FullVideoMediaID) << "}";
    return o.str();
}

// An entry is user, media id and position: user 5 with media 1 at position 0 prints as 5/1/0; and
// entries keep the order of the list.
inline std::string S(const std::list<RECORD_VIDEOITEMPOS>& l) {
    std::ostringstream o;
    o << "[";
    for (const auto& p : l) o << p.UserID << "/" << int(p.MediaID) << "/" << int(p.Pos) << ";";
    o << "]";
    return o.str();
}

// A missing font gets its own word rather than null, so in a chat line it cannot be confused with
// a missing text.
inline std::string S(const LOGFONTW* f) {
    if (!f) return "nofont";
    std::ostringstream o;
    o << "{" << S(f->lfFaceName) << " w=" << f->lfWidth << " h=" << f->lfHeight << " wt=" << f->lfWeight
      << " u=" << int(f->lfUnderline) << " s=" << int(f->lfStrikeOut) << " cs=" << int(f->lfCharSet)
      << " i=" << int(f->lfItalic) << " pf=" << int(f->lfPitchAndFamily) << "}";
    return o.str();
}

inline std::string S(const AudioMixParam& a) { return "{" + S(a.EncoderID) + "," + S(a.FecType) + "}"; }

// The size is joined by an x and the rest follow by position, for example {640x480,25, and so on
// with the encoder id and mode.
inline std::string S(const VideoMixParam& v) {
    std::ostringstream o;
    o << "{" << v.Width << "x" << v.Height << "," << v.FrameRate << "," << v.EncoderID << "," << v.EncoderMode << ","
      << v.Bitrate << "," << v.VBRQuality << "," << v.KeyFrameInterval << "}";
    return o.str();
}

// Two groups of three: position, size and colour of the date and time, then the same for the user
// name.
inline std::string S(const VideoOSDParam& p) {
    std::ostringstream o;
    o << "{" << p.DateTimePos << "," << p.DateTimeSize << "," << p.DateTimeColor << "," << p.UserNamePos << ","
      << p.UserNameSize << "," << p.UserNameColor << "}";
    return o.str();
}

// The voted and give-up counts come from the object's methods rather than from fields, so those
// are exercised as well. An item prints as type, content and options with their counts, for
// example 1:'Question T'('yes'#0,'no'#0,);
inline std::string S(const CVoteInfo& v) {
    std::ostringstream o;
    o << "{id=" << v.ID << " creator=" << v.Creator << " name=" << S(v.Name) << " desc=" << S(v.Desc)
      << " dura=" << v.Duration << " remem=" << v.RememName << " voted=" << v.GetVotedUserCount()
      << " giveup=" << v.GetGiveupUserCount() << " items=[";
    for (const auto& i : v.Items) {
        o << i.Type << ":" << S(i.Content) << "(";
        for (const auto& opt : i.Options) o << S(opt.Text) << "#" << opt.Count << ",";
        o << ");";
    }
    o << "]}";
    return o.str();
}

// An item's number is followed by its selections: item 2 with selections 0 and 3 prints as 2:0,3,;
// and an item with none selected as 2:;
inline std::string S(const std::list<VoteItemResult>& l) {
    std::ostringstream o;
    o << "[";
    for (const auto& r : l) {
        o << r.Item << ":";
        for (int s : r.Sel) o << s << ",";
        o << ";";
    }
    o << "]";
    return o.str();
}

// Join and leave are byte-sized switches and are cast to print as digits; the text fields at the
// end are quoted, so an empty address or token is visible.
inline std::string S(const GroupRoomInfo& g) {
    std::ostringstream o;
    o << "{id=" << g.RoomID << " creator=" << g.Creator << " tick=" << g.CreateTick << " dura=" << g.Duration
      << " max=" << g.MaxUserCount << " join=" << int(g.EnableJoin) << " leave=" << int(g.EnableLeave)
      << " theme=" << S(g.Theme) << " srv=" << S(g.RoomSrvNodeID) << " addr=" << S(g.SrvAddr) << " token=" << S(g.Token)
      << "}";
    return o.str();
}

inline std::string S(const std::list<GroupRoomInfo>& l) {
    std::string out = "[";
    for (const auto& g : l) out += S(g) + ";";
    return out + "]";
}

// Each id is cast to pick the unsigned overload, so ids of 0x80000000 and above print as positive
// numbers.
inline std::string S(const std::list<DWORD>& l) {
    std::string out = "[";
    for (DWORD v : l) out += S(unsigned(v)) + ";";
    return out + "]";
}

// Ends the recursion of the template below when no arguments are left. It has to be declared first
// to be found there.
inline void Join(std::string&) {}
// Must stay below all S overloads: the argument types live in the global namespace or in std, so
// argument-dependent lookup does not search rec, and an overload declared later would not be
// found.
template <typename T, typename... Rest>
void Join(std::string& out, const T& first, const Rest&... rest) {
    // An opening bracket at the end means no argument has been written yet, so no comma is due.
    // The line must not be empty here; Rec guarantees that by starting with the name and the
    // bracket.
    if (out.back() != '(') out += ",";
    out += S(first);
    Join(out, rest...);
}

}  // namespace rec

// Stores text rather than the arguments themselves, because most arrive as references or pointers
// and a test looks at them only after the call has returned.
class RecordingCallback : public IConfMsgReadCallback {
public:
    // One line per callback in order of arrival, and nothing here clears it, so a test that feeds
    // several frames sees all their lines together.
    std::vector<std::string> calls;

    template <typename... Args>
    void Rec(const char* name, const Args&... args) {
        std::string line = std::string(name) + "(";
        rec::Join(line, args...);
        calls.push_back(line + ")");
    }

    void OnFrontUserLoginRep(int r, LocalDoMainInfo& d) override { Rec("OnFrontUserLoginRep", r, d); }
    void OnFrontRoomListRep(int r, std::list<RoomInfo>& rooms) override {
        // There is no S overload for a list of rooms, so the text is put together here in the form
        // Rec would give, with the closing bracket of the list added at the push.
        std::string list = "[";
        for (const auto& room : rooms) list += rec::S(room) + ";";
        calls.push_back("OnFrontRoomListRep(" + rec::S(r) + "," + list + "])");
    }
    void OnFrontRoomLoginRep(int r, RoomInfo& room) override { Rec("OnFrontRoomLoginRep", r, room); }
    void OnFrontRoomLoginOutRep() override { Rec("OnFrontRoomLoginOutRep"); }
    void OnFrontUserLoginOutRep() override { Rec("OnFrontUserLoginOutRep"); }
    void OnTransferRoomIDRep(int r, DWORD id) override { Rec("OnTransferRoomIDRep", r, unsigned(id)); }
    void OnSilentNotify() override { Rec("OnSilentNotify"); }
    // The text prints in quotes and the colour as an unsigned decimal, not in hexadecimal.
    void OnMeetingCharNotify(std::u16string c, int roll, DWORD color) override {
        Rec("OnMeetingCharNotify", c, roll, unsigned(color));
    }
    // The reply carries eight values, recorded in parameter order: nodes before departments, both
    // in the same list format, so swapped lists show up through their contents.
    void OnEnterRoomRep(int r, std::list<DeptNodeInfo>& nodes, std::list<DeptNodeInfo>& depts, RoomInfo& room,
                        RoomConfig& config, RoomUserInfo& user, VideoParam& video, RoomSrvInfo& srv) override {
        Rec("OnEnterRoomRep", r, nodes, depts, room, config, user, video, srv);
    }
    void OnRoomLockedWaiting() override { Rec("OnRoomLockedWaiting"); }
    void OnUserEnter(std::vector<RoomUserInfo>& users) override {
        // Users arrive in a vector, which has no S overload either, so the list is assembled by
        // hand in the same form as the room list.
        std::string list = "[";
        for (const auto& u : users) list += rec::S(u) + ";";
        calls.push_back("OnUserEnter(" + list + "])");
    }
    void OnUserLeave(DWORD u) override { Rec("OnUserLeave", unsigned(u)); }
    void OnUserKicked(DWORD k, DWORD u) override { Rec("OnUserKicked", unsigned(k), unsigned(u)); }
    void OnCloseRoom(int r) override { Rec("OnCloseRoom", r); }
    // The two flags are recorded as given, next to the channels, so a test can see a flag that
    // does not match the content.
    void OnUserAVInfoState(DWORD u, int ha, int hv, AudioChannel& a, std::map<DWORD, VideoChannel>& v) override {
        Rec("OnUserAVInfoState", unsigned(u), ha, hv, a, v);
    }
    void OnUserAudioState(DWORD u, BYTE c, BYTE s) override {
        Rec("OnUserAudioState", unsigned(u), unsigned(c), unsigned(s));
    }
    void OnUserDataState(DWORD u, BYTE s) override { Rec("OnUserDataState", unsigned(u), unsigned(s)); }
    // Here the map stands alone, without flags; a user with no channels prints as an empty pair of
    // brackets.
    void OnUserVideoState(DWORD u, std::map<DWORD, VideoChannel>& v) override {
        Rec("OnUserVideoState", unsigned(u), v);
    }
    void OnUserVNCState(DWORD u, BYTE s) override { Rec("OnUserVNCState", unsigned(u), unsigned(s)); }
    void OnUserMediaShare(DWORD u, BYTE a, BYTE v) override {
        Rec("OnUserMediaShare", unsigned(u), unsigned(a), unsigned(v));
    }
    void OnUserAudioOutMute(DWORD u, BYTE m) override { Rec("OnUserAudioOutMute", unsigned(u), unsigned(m)); }
    // The operator comes first, then the user and the peer, so a line with swapped ids does not
    // compare equal.
    void OnUserPrivateTalkState(DWORD op, DWORD u, DWORD p, BYTE s) override {
        Rec("OnUserPrivateTalkState", unsigned(op), unsigned(u), unsigned(p), unsigned(s));
    }
    void OnUserUpdateInfo(const RoomUserInfo& info) override { Rec("OnUserUpdateInfo", info); }
    void OnUserWBMarkState(DWORD u, BYTE s) override { Rec("OnUserWBMarkState", unsigned(u), unsigned(s)); }
    void OnOpenVideoResult(DWORD u, BYTE r) override { Rec("OnOpenVideoResult", unsigned(u), unsigned(r)); }
    void OnAllowAllWBMarkState(int a) override { Rec("OnAllowAllWBMarkState", a); }
    void OnCloseShareMediaPage() override { Rec("OnCloseShareMediaPage"); }
    // Either time may be null and then prints as null, which differs from an empty text in quotes.
    void OnSyncShareMediaPlayInfo(char16_t* cur, char16_t* total, int state) override {
        Rec("OnSyncShareMediaPlayInfo", static_cast<const char16_t*>(cur), static_cast<const char16_t*>(total), state);
    }
    void OnSetRoomMode(BYTE m) override { Rec("OnSetRoomMode", unsigned(m)); }
    void OnSetRoomLock(BYTE l) override { Rec("OnSetRoomLock", unsigned(l)); }
    void OnSetRoomRecord(BYTE e) override { Rec("OnSetRoomRecord", unsigned(e)); }
    // Three arguments are pointers that may be missing: a plain message without font or live name
    // reads, for example, OnChatMsg(1,2,0,'hi',nofont,0,0,null).
    void OnChatMsg(DWORD s, DWORD d, DWORD c, const char16_t* t, LOGFONTW* f, int ps, DWORD live,
                   const char* liveName) override {
        Rec("OnChatMsg", unsigned(s), unsigned(d), unsigned(c), t, static_cast<const LOGFONTW*>(f), ps, unsigned(live),
            liveName);
    }
    // State and positions are recorded whatever the last flag says, so a test also sees what was
    // passed along with a zero flag.
    void OnWndState(RoomWndState& st, const std::list<RECORD_VIDEOITEMPOS>& pos, int valid) override {
        Rec("OnWndState", st, pos, valid);
    }
    void OnVNCControlState(DWORD s, DWORD d, BYTE st) override {
        Rec("OnVNCControlState", unsigned(s), unsigned(d), unsigned(st));
    }
    void OnControlCamera(DWORD s, DWORD d, BYTE c, BYTE id) override {
        Rec("OnControlCamera", unsigned(s), unsigned(d), unsigned(c), unsigned(id));
    }
    void OnAudioParamReq(DWORD s, DWORD d) override { Rec("OnAudioParamReq", unsigned(s), unsigned(d)); }
    // Prints the parameters together with the play and capture device lists.
    void OnAudioParamRep(DWORD s, DWORD d, RemoteAudioParam& p) override {
        Rec("OnAudioParamRep", unsigned(s), unsigned(d), p);
    }
    // The parameter type here is the base type, so the line holds the fourteen values without any
    // device lists.
    void OnSetAudioParam(DWORD s, DWORD d, AudioParam& p) override {
        Rec("OnSetAudioParam", unsigned(s), unsigned(d), p);
    }
    void OnSetVVDev(DWORD s, DWORD d, int v) override { Rec("OnSetVVDev", unsigned(s), unsigned(d), v); }
    void OnVideoParamReq(DWORD s, DWORD d) override { Rec("OnVideoParamReq", unsigned(s), unsigned(d)); }
    void OnVideoParamRep(DWORD s, DWORD d, RemoteVideoParam& p) override {
        Rec("OnVideoParamRep", unsigned(s), unsigned(d), p);
    }
    // The extra int is printed before the parameters, outside their braces.
    void OnSetVideoParam(DWORD s, DWORD d, int q, VideoParam& p) override {
        Rec("OnSetVideoParam", unsigned(s), unsigned(d), q, p);
    }
    void OnCameraParamReq(DWORD s, DWORD d) override { Rec("OnCameraParamReq", unsigned(s), unsigned(d)); }
    void OnCameraParamRep(DWORD s, DWORD d, std::list<RemoteCameraParam>& p) override {
        Rec("OnCameraParamRep", unsigned(s), unsigned(d), p);
    }
    void OnSetCameraParam(DWORD s, DWORD d, RemoteCameraParam& p) override {
        Rec("OnSetCameraParam", unsigned(s), unsigned(d), p);
    }
    void OnKnockUserNotify(DWORD u, const char16_t* n, int o) override { Rec("OnKnockUserNotify", unsigned(u), n, o); }
    void OnAllowKnockUserNotify(DWORD u, int a) override { Rec("OnAllowKnockUserNotify", unsigned(u), a); }
    // The file name is wide and the link is narrow, but both print in the same quotes; the GUID
    // between the sender and the name stays bare.
    void OnSendFileNotify(DWORD s, GUID& g, std::u16string& n, DWORD size, DWORD check, WORD app,
                          std::string& link) override {
        Rec("OnSendFileNotify", unsigned(s), g, n, unsigned(size), unsigned(check), unsigned(app), link);
    }
    void OnTransDataFileStatus(DWORD s, DWORD d, GUID& g, BYTE st) override {
        Rec("OnTransDataFileStatus", unsigned(s), unsigned(d), g, unsigned(st));
    }
    void OnAVMixParamRep(const AudioMixParam& a, const VideoMixParam& v) override { Rec("OnAVMixParamRep", a, v); }
    void OnOSDParamNoitfy(const VideoOSDParam& o) override { Rec("OnOSDParamNoitfy", o); }
    // The type is printed even when the text is null, so a message without text still shows what
    // kind it was.
    void OnSysMsg(int t, const char16_t* text) override { Rec("OnSysMsg", t, text); }
    void OnCloseRoomNotify(int t, const char16_t* text) override { Rec("OnCloseRoomNotify", t, text); }
    // The GUID is the middle argument here but the last one in the acknowledgement, as the
    // interface orders them.
    void OnStartQuickRollCall(DWORD s, const GUID& g, DWORD d) override {
        Rec("OnStartQuickRollCall", unsigned(s), g, unsigned(d));
    }
    void OnStopQuickRollCall(DWORD s, const GUID& g) override { Rec("OnStopQuickRollCall", unsigned(s), g); }
    void OnAckQuickRollCall(DWORD s, DWORD d, const GUID& g) override {
        Rec("OnAckQuickRollCall", unsigned(s), unsigned(d), g);
    }
    void OnUserRight(DWORD u, BYTE r) override { Rec("OnUserRight", unsigned(u), unsigned(r)); }
    void OnReqChairRightRet(BYTE r, int res) override { Rec("OnReqChairRightRet", unsigned(r), res); }
    void OnRoomEnableChat(int e) override { Rec("OnRoomEnableChat", e); }
    void OnRoomEnableP2PChat(int e) override { Rec("OnRoomEnableP2PChat", e); }
    void OnRoomEnablePubChat(int e) override { Rec("OnRoomEnablePubChat", e); }
    void OnRoomEnableSendFile(int e) override { Rec("OnRoomEnableSendFile", e); }
    void OnUserEnableChat(DWORD u, int e) override { Rec("OnUserEnableChat", unsigned(u), e); }
    // Four plain numbers, so only their order tells sender, user, media id and the last value
    // apart.
    void OnVideoPollPreNotify(DWORD s, DWORD u, BYTE m, DWORD r) override {
        Rec("OnVideoPollPreNotify", unsigned(s), unsigned(u), unsigned(m), unsigned(r));
    }
    void OnStartVote(DWORD s, const CVoteInfo& v) override { Rec("OnStartVote", unsigned(s), v); }
    void OnStopVote(DWORD s, DWORD id) override { Rec("OnStopVote", unsigned(s), unsigned(id)); }
    void OnCloseVote(DWORD s, DWORD id) override { Rec("OnCloseVote", unsigned(s), unsigned(id)); }
    void OnBrdVoteResult(DWORD s, const CVoteInfo& v) override { Rec("OnBrdVoteResult", unsigned(s), v); }
    // A result for vote 5 from user 1, with item 0 answered by selection 1, reads
    // OnVoteResult(1,5,0,[0:1,;]).
    void OnVoteResult(DWORD s, DWORD id, int g, const std::list<VoteItemResult>& r) override {
        Rec("OnVoteResult", unsigned(s), unsigned(id), g, r);
    }
    void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) override { Rec("OnCreateGroupRoomMsg", rooms); }
    void OnUserGroupStateMsg(DWORD u, BYTE s) override { Rec("OnUserGroupStateMsg", unsigned(u), unsigned(s)); }
    // The room is printed in full whatever the result byte says, so a refusal shows which room
    // data came with it.
    void OnUserEnterGroupRoomRep(DWORD u, const GroupRoomInfo& g, BYTE r) override {
        Rec("OnUserEnterGroupRoomRep", unsigned(u), g, unsigned(r));
    }
    void OnUserEnterMainRoomRep(DWORD u) override { Rec("OnUserEnterMainRoomRep", unsigned(u)); }
    // Closing rooms 11 and 12 reads OnCloseGroupRoomMsg([11;12;]).
    void OnCloseGroupRoomMsg(std::list<DWORD>& ids) override { Rec("OnCloseGroupRoomMsg", ids); }
    // Unlike the system messages, this text is a narrow string and is recorded byte for byte,
    // without conversion.
    void OnModifyMeetingName(const char* n) override { Rec("OnModifyMeetingName", n); }
    void OnModifyMeetingDesc(const char* d) override { Rec("OnModifyMeetingDesc", d); }
    void OnLiveUser(DWORD s, DWORD live, const char* n) override { Rec("OnLiveUser", unsigned(s), unsigned(live), n); }
    void OnMeetingVoting(DWORD v, DWORD u) override { Rec("OnMeetingVoting", unsigned(v), unsigned(u)); }
};
