// The exact text of every outgoing message: element names, order and values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "casename.h"
#include "conference/confmsgprocessor.h"
#include "fakesessionmanager.h"

namespace {

// The two constants are one id in both forms. The first two bytes of the last field form the
// fourth group of the text, 0123, and the other six the fifth; the hex digits are upper case
// inside braces.
const GUID kWriterGuid = {0x12345678, 0x9abc, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
const char kGuidText[] = "{12345678-9ABC-DEF0-0123-456789ABCDEF}";

// The negative height and the non-zero weight, italic and character set can be told from defaults
// in the 6512 message. Fields left alone, such as the width and the underline, are expected there
// as 0.
LOGFONTW ArialBold() {
    LOGFONTW font = {};
    const char16_t face[] = u"Arial";
    // Copies up to the terminator but not the terminator itself; the zeroed struct supplies it.
    // Without that zeroing the face name would have no defined end.
    for (int i = 0; face[i]; ++i) font.lfFaceName[i] = face[i];
    font.lfHeight = -12;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 134;
    return font;
}

// Shared by the 6705 and 6720 cases. kWriterVideoText below is this record as text, so a value
// changed here must be changed there too. The order differs in places: VSlip is set last here but
// is written before ShowSysTime.
VideoParam SampleVideo() {
    VideoParam p;
    p.VideoEncoder = 3;
    p.EncoderMode = 2;
    p.FrameRate = 15;
    p.VBRQuality = 80;
    p.Bitrate = 359700;
    p.KeyFrameInterval = 30;
    p.VideoCapture = 1;
    p.VideoWidth = 640;
    p.VideoHeight = 480;
    p.VideoInput = 0;
    p.VideoStandand = 1;
    p.AutoAdjust = 1;
    p.Denoise = 1;
    p.ShowSysTime = 0;
    p.ShowUserName = 1;
    p.VSlip = 1;
    return p;
}
// Adjacent literals join into one string with nothing between the elements. The comparison is
// exact, so the order, the spelling and even the space before a closing slash count.
const char kWriterVideoText[] =
    "<EncoderID val=\"3\" /><EncoderMode val=\"2\" /><FrameRate val=\"15\" /><VBRQuality val=\"80\" />"
    "<Bitrate val=\"359700\" /><KeyFrameInterval val=\"30\" /><CapDevId val=\"1\" /><Width val=\"640\" />"
    "<Heigth val=\"480\" /><VideoInput val=\"0\" /><VideoStandand val=\"1\" /><AutoAdjust val=\"1\" />"
    "<Denoise val=\"1\" /><VSlip val=\"1\" /><ShowSysTime val=\"0\" /><ShowUserName val=\"1\" />";

// Shared by the 6719 and 6735 cases and mirrored by kWriterAudioText. Some elements bear other
// names than the fields: AudioCapture 1 appears as CapDevId, AudioPlayer 2 as PlayDevId and
// AudioInput 4099 as CapInput.
AudioParam SampleAudio() {
    AudioParam p;
    p.AudioCapture = 1;
    p.AudioPlayer = 2;
    p.AudioInput = 4099;
    p.CaptureVolume = 100;
    p.PlayerVolume = 80;
    p.CapVolumeAutoAdjust = 0;
    p.AudioEncoder = 6;
    p.AEC = 1;
    p.ANS = 1;
    p.FEC = 1;
    p.AGC = 0;
    p.VAD = 1;
    p.AutoAdjust = 1;
    p.AudioEngine = 2;
    return p;
}
const char kWriterAudioText[] =
    "<CapDevId val=\"1\" /><PlayDevId val=\"2\" /><CapInput val=\"4099\" /><CapVolume val=\"100\" />"
    "<PlayVolume val=\"80\" /><CapVolumeAutoAdjust val=\"0\" /><EncoderID val=\"6\" /><AEC val=\"1\" />"
    "<ANS val=\"1\" /><FEC val=\"1\" /><AGC val=\"0\" /><VAD val=\"1\" /><AutoAdjust val=\"1\" />"
    "<AudioEngine val=\"2\" />";

// A vote with known counts, made without casting a ballot. The id 4000000000 lies above
// 2147483647, the largest signed 32-bit value, so the vote messages reveal how it is printed. The
// option counts 3 and 4 add up to the 7 voters.
CVoteInfo SampleVote() {
    CVoteInfo vote;
    vote.ID = 4000000000u;
    vote.Creator = 9;
    vote.Name = u"Lunch";
    vote.Desc = u"Where?";
    vote.Duration = 5;
    vote.RememName = 1;
    VoteItem item;
    item.Type = 1;
    item.Content = u"Place";
    item.Options = {{u"A", 0, 3}, {u"B", 0, 4}};
    vote.Items.push_back(item);
    vote.SetVotedUserCount(7);
    vote.SetGiveupUserCount(2);
    return vote;
}

// Pairs one call on the processor with the text it must produce. The call passes on its HRESULT,
// so the test can tell a refused write from a wrong text.
struct WriterCase {
    const char* name;
    std::function<HRESULT(CConfMsgProcessor&)> write;
    std::string text;
};

// Entries are named after a command id, with words added where one id has several cases, since
// googletest needs distinct names for the instances of a test. From 6701 on, the number is that of
// the inner msg element: the outer cmd is 6700 and names the source and destination users before
// it.
const WriterCase kWriterCases[] = {
    {"30000",
     [](CConfMsgProcessor& p) {
         // Elements do not follow the field names one for one: RoomAppID 11 is written as AppType
         // and ProductID as ProductName. UserType is 1 here, where UnRegister keeps its default,
         // and 0 in the 30014 case, which sets UnRegister.
         OldClientConfig config;
         config.ClientType = 1;
         config.TerminalType = 2;
         config.RoomAppID = 11;
         config.ProductID = u"KVS001";
         LoginParam login;
         login.UserLoginType = 1;
         // The name and the password check two conversions: UTF-16 characters outside ASCII must
         // arrive unchanged in the narrow message text, and the ampersand in the password must be
         // escaped, as XML does not allow it bare.
         login.LastUserName = u"张三";
         login.UserPwd = "s&cret";
         return p.WriteFrontUserLoginReq(config, login);
     },
     "<cmd id=\"30000\" ver=\"1.2\"><ClientType val=\"1\" /><TerminalType val=\"2\" /><UserType val=\"1\" />"
     "<AppType val=\"11\" /><UserLoginType val=\"1\" /><UserName val=\"张三\" /><ProductName val=\"KVS001\" />"
     "<UserPassword val=\"s&amp;cret\" /></cmd>"},
    {"30002", [](CConfMsgProcessor& p) { return p.WriteFrontRoomListReq(static_cast<MCUROOMLISTTYPE>(1)); },
     "<cmd id=\"30002\" ver=\"1.2\"><IsGetAllList val=\"1\" /><IsGetRoomDesc val=\"0\" /></cmd>"},
    {"30004", [](CConfMsgProcessor& p) { return p.WriteFrontRoomLoginReq("node1", 77, 11); },
     "<cmd id=\"30004\" ver=\"1.2\"><RoomID val=\"77\" /><RoomNodeID val=\"node1\" /><RoomAppID val=\"11\" /></cmd>"},
    {"30008", [](CConfMsgProcessor& p) { return p.WriteFrontRoomLoginOutReq("node1", 77); },
     "<cmd id=\"30008\" ver=\"1.2\"><RoomID val=\"77\" /><RoomNodeID val=\"node1\" /></cmd>"},
    {"30010", [](CConfMsgProcessor& p) { return p.WriteFrontUserLogoutReq(); }, "<cmd id=\"30010\" />"},
    {"30012", [](CConfMsgProcessor& p) { return p.WriteTransferRoomIDReq(123456); },
     "<cmd id=\"30012\" ver=\"1.2\"><LoginRoomId val=\"123456\" /></cmd>"},
    {"30014",
     [](CConfMsgProcessor& p) {
         OldClientConfig config;
         config.ClientType = 1;
         config.TerminalType = 1;
         config.RoomAppID = 11;
         config.ProductID = u"KVS001";
         // No password is set, yet a UserPassword element with an empty value is still expected.
         // Apart from the added LoginRoomId the elements are those of 30000.
         LoginParam login;
         login.UnRegister = 1;
         login.UserLoginType = 2;
         login.LastUserName = u"guest";
         return p.WriteFrontRoomLoginReq2(888, config, login);
     },
     "<cmd id=\"30014\" ver=\"1.2\"><ClientType val=\"1\" /><TerminalType val=\"1\" /><UserType val=\"0\" />"
     "<AppType val=\"11\" /><UserLoginType val=\"2\" /><UserName val=\"guest\" /><ProductName val=\"KVS001\" />"
     "<UserPassword val=\"\" /><LoginRoomId val=\"888\" /></cmd>"},
    {"6501 without broadcast arguments",
     [](CConfMsgProcessor& p) {
         ClientCapability cap;
         cap.DownBitrate = 2048;
         cap.Mode = 1;
         // The first of the three closing flags decides whether the broadcast elements are written
         // at all. It is false here, so neither AutoBrdAudio nor EnableBrdSelfAudio appears
         // although the two flags after it are true.
         return p.WriteLoginReq(static_cast<CLIENTTYPE>(1), static_cast<TERMINALTYPE>(1), "srv", 77, 5, u"Ann", 1,
                                "tok", 0, "pw", cap, 2, "KVS001", "3.8.5", "a@b.c", 42, false, true, true);
     },
     "<cmd id=\"6501\" ver=\"1.2\"><ClientType val=\"1\" /><TerminalType val=\"1\" /><RoomSrvNodeID val=\"srv\" />"
     "<RoomID val=\"77\" /><UserID val=\"5\" /><UserName val=\"Ann\" /><UserType val=\"1\" /><Token val=\"tok\" />"
     "<VerifyMode val=\"0\" /><RoomPassword val=\"pw\" /><LanCode val=\"2\" /><ProductID val=\"KVS001\" />"
     "<ClientVersion val=\"3.8.5\" /><UserEmail val=\"a@b.c\" /><LocalUserID val=\"42\" />"
     "<Capability><Mode val=\"1\" /><DownBitrate val=\"2048\" /></Capability></cmd>"},
    {"6501 with broadcast arguments and null texts",
     [](CConfMsgProcessor& p) {
         ClientCapability cap;
         // Null and empty differ: a null server, user name or token leaves out its element, while
         // the empty password, product and version are written with an empty val. The first
         // closing flag is true, which adds the broadcast elements; both are expected as 1 with
         // false in the last two arguments.
         return p.WriteLoginReq(static_cast<CLIENTTYPE>(1), static_cast<TERMINALTYPE>(2), nullptr, 77, 5, nullptr, 0,
                                nullptr, 1, "", cap, 1, "", "", "", 0, true, false, false);
     },
     "<cmd id=\"6501\" ver=\"1.2\"><ClientType val=\"1\" /><TerminalType val=\"2\" /><RoomID val=\"77\" />"
     "<UserID val=\"5\" /><UserType val=\"0\" /><VerifyMode val=\"1\" /><RoomPassword val=\"\" />"
     "<LanCode val=\"1\" /><ProductID val=\"\" /><ClientVersion val=\"\" /><UserEmail val=\"\" />"
     "<LocalUserID val=\"0\" /><AutoBrdAudio val=\"1\" /><EnableBrdSelfAudio val=\"1\" />"
     "<Capability><Mode val=\"0\" /><DownBitrate val=\"0\" /></Capability></cmd>"},
    {"6503", [](CConfMsgProcessor& p) { return p.WriteReqOfflines(); }, "<cmd id=\"6503\" />"},
    {"6505", [](CConfMsgProcessor& p) { return p.WriteLogoutReq(5, 77, "srv"); },
     "<cmd id=\"6505\"><UserID val=\"5\" /><RoomID val=\"77\" /><RoomSrvNodeID val=\"srv\" /></cmd>"},
    {"6506", [](CConfMsgProcessor& p) { return p.WriteKickUser(1, 2); }, "<cmd id=\"6506\"><UserID val=\"2\" /></cmd>"},
    {"6507", [](CConfMsgProcessor& p) { return p.WriteCloseRoom(3, nullptr); },
     "<cmd id=\"6507\"><Reason val=\"3\" /><Description val=\"\" /></cmd>"},
    {"6508 without channels",
     [](CConfMsgProcessor& p) {
         // HasAudio keeps its default, so a name alone must not produce an Audio element. With no
         // videos either, the message shrinks to the user id.
         AudioChannel audio;
         audio.Name = u"unused";
         std::map<DWORD, VideoChannel> videos;
         return p.WriteUserAvInfo(7, audio, videos);
     },
     "<cmd id=\"6508\"><UserID val=\"7\" /></cmd>"},
    {"6508 with channels",
     [](CConfMsgProcessor& p) {
         AudioChannel audio;
         // This flag is what brings in the Audio element; the case above names a channel without
         // it and gets none.
         audio.HasAudio = 1;
         audio.Operation = 1;
         audio.MediaID = 0;
         audio.Name = u"Mic";
         std::map<DWORD, VideoChannel> videos;
         // The ids go in as 2 then 1, but std::map iterates by key, so Cam1 comes first in the
         // message. The text is therefore fixed by the ids and not by the order of insertion.
         for (BYTE id : {BYTE(2), BYTE(1)}) {
             VideoChannel v;
             v.Operation = 2;
             v.MediaID = id;
             v.Name = id == 1 ? u"Cam1" : u"Cam2";
             videos[id] = v;
         }
         return p.WriteUserAvInfo(7, audio, videos);
     },
     "<cmd id=\"6508\"><UserID val=\"7\" /><Audio><Operation val=\"1\" /><ID val=\"0\" /><Name val=\"Mic\" /></Audio>"
     "<Video><Operation val=\"2\" /><ID val=\"1\" /><Name val=\"Cam1\" /></Video>"
     "<Video><Operation val=\"2\" /><ID val=\"2\" /><Name val=\"Cam2\" /></Video></cmd>"},
    {"6509 data", [](CConfMsgProcessor& p) { return p.WriteUserDataState(7, 2); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><DataState val=\"2\" /></cmd>"},
    {"6509 vnc", [](CConfMsgProcessor& p) { return p.WriteUserVNCState(7, 2); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><VNCState val=\"2\" /></cmd>"},
    {"6509 media share", [](CConfMsgProcessor& p) { return p.WriteUserMediaShare(7, 1, 2); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><AudioShareID val=\"1\" /><VideoShareID val=\"2\" /></cmd>"},
    {"6509 audio out mute", [](CConfMsgProcessor& p) { return p.WriteUserAudioOutMute(7, 1); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><AudioOutMute val=\"1\" /></cmd>"},
    {"6509 private talk", [](CConfMsgProcessor& p) { return p.WriteUserPrivateTalkState(7, 8, 1); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><PrivateTalk><DstUserID val=\"8\" /><State val=\"1\" "
     "/></PrivateTalk></cmd>"},
    {"6509 video", [](CConfMsgProcessor& p) { return p.WriteUserVideoState(7, 1, 2); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><Video><ID val=\"1\" /><State val=\"2\" /></Video></cmd>"},
    {"6509 audio", [](CConfMsgProcessor& p) { return p.WriteUserAudioState(7, 0, 2); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><Audio><ID val=\"0\" /><State val=\"2\" /></Audio></cmd>"},
    {"6509 info",
     [](CConfMsgProcessor& p) {
         RoomUserInfo info;
         info.UserID = 7;
         info.Sex = 1;
         // XML does not allow a bare opening angle bracket in an attribute value, so the brackets
         // in the name must come out escaped.
         info.DisplayName = u"Bo <Li>";
         info.Tel = u"1";
         info.Mobile = u"2";
         info.EMail = u"b@l";
         info.Right = 3;  // not sent
         return p.WriteUserUpdateInfo(info);
     },
     "<cmd id=\"6509\"><UserID val=\"7\" /><Info><Sex val=\"1\" /><DisplayName val=\"Bo &lt;Li&gt;\" />"
     "<Tel val=\"1\" /><Mobile val=\"2\" /><EMail val=\"b@l\" /></Info></cmd>"},
    {"6509 wb mark", [](CConfMsgProcessor& p) { return p.WriteUserWBMarkState(7, 2); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><WBMarkState val=\"2\" /></cmd>"},
    {"6509 enable chat", [](CConfMsgProcessor& p) { return p.WriteUserEnableChat(7, 0); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><EnableChat val=\"0\" /></cmd>"},
    {"6509 group", [](CConfMsgProcessor& p) { return p.WriteUserGroupState(7, 1); },
     "<cmd id=\"6509\"><UserID val=\"7\" /><GroupState val=\"1\" /></cmd>"},
    {"6510 lock", [](CConfMsgProcessor& p) { return p.WriteRoomLock(1); }, "<cmd id=\"6510\"><Lock val=\"1\" /></cmd>"},
    {"6510 mode", [](CConfMsgProcessor& p) { return p.WriteRoomMode(2); }, "<cmd id=\"6510\"><Mode val=\"2\" /></cmd>"},
    {"6510 record", [](CConfMsgProcessor& p) { return p.WriteRoomRecord(1); },
     "<cmd id=\"6510\"><EnableRecord val=\"1\" /></cmd>"},
    {"6510 chat", [](CConfMsgProcessor& p) { return p.WriteRoomEnableChat(0); },
     "<cmd id=\"6510\"><EnableChat val=\"0\" /></cmd>"},
    {"6510 p2p chat", [](CConfMsgProcessor& p) { return p.WriteRoomEnableP2PChat(0); },
     "<cmd id=\"6510\"><EnableP2PChat val=\"0\" /></cmd>"},
    {"6510 public chat", [](CConfMsgProcessor& p) { return p.WriteRoomEnablePubChat(1); },
     "<cmd id=\"6510\"><EnablePubChat val=\"1\" /></cmd>"},
    {"6510 send file", [](CConfMsgProcessor& p) { return p.WriteRoomEnableSendFile(1); },
     "<cmd id=\"6510\"><EnableSendFile val=\"1\" /></cmd>"},
    {"6511", [](CConfMsgProcessor& p) { return p.WriteReqChairRight(3, nullptr); },
     "<cmd id=\"6511\"><ChairRight val=\"3\" /><ChairPwd val=\"\" /></cmd>"},
    {"6512", [](CConfMsgProcessor& p) { return p.WriteChatMsg(5, 0, 0xFF0000, u"hi", ArialBold(), 10); },
     "<cmd id=\"6512\"><SrcUserID val=\"5\" /><DstUserID val=\"0\" /><Color val=\"16711680\" /><Text val=\"hi\" />"
     "<Font Name=\"Arial\" Width=\"0\" Height=\"-12\" Weight=\"700\" Underline=\"0\" StrikeOut=\"0\" "
     "CharSet=\"134\" Italic=\"1\" pointsize=\"10\" /></cmd>"},
    {"6512 to a live user",
     [](CConfMsgProcessor& p) { return p.WriteLiveUserChatMsg(5, 6, 99, 0, u"yo", LOGFONTW{}, 12); },
     "<cmd id=\"6512\"><SrcUserID val=\"5\" /><DstUserID val=\"6\" /><DstUserType val=\"7\" />"
     "<DstLiveUserId val=\"99\" /><Color val=\"0\" /><Text val=\"yo\" /><Font Name=\"\" Width=\"0\" Height=\"0\" "
     "Weight=\"0\" Underline=\"0\" StrikeOut=\"0\" CharSet=\"0\" Italic=\"0\" pointsize=\"12\" /></cmd>"},
    {"6513",
     [](CConfMsgProcessor& p) {
         RoomWndState state;
         state.Mode = 2;
         state.Full = 1;
         state.DataActive = 1;
         state.VideoRelayID = 3;
         state.FullVideoID = 7;
         state.FullVideoMediaID = 1;
         // A position is user, media and place, and the list order is kept: user 7 at 0, then user
         // 8 at 1. The last argument of the call becomes ValidFullMode, which stands between the
         // state fields and the Video elements.
         std::list<RECORD_VIDEOITEMPOS> positions = {{7, 1, 0}, {8, 0, 1}};
         return p.WriteWndState(state, positions, 0);
     },
     "<cmd id=\"6513\"><Mode val=\"2\" /><Full val=\"1\" /><DataActive val=\"1\" /><VideoRelayID val=\"3\" />"
     "<FullVideoID val=\"7\" /><FullVideoMediaID val=\"1\" /><ValidFullMode val=\"0\" />"
     "<Video><UserID val=\"7\" /><MediaID val=\"1\" /><Pos val=\"0\" /></Video>"
     "<Video><UserID val=\"8\" /><MediaID val=\"0\" /><Pos val=\"1\" /></Video></cmd>"},
    {"6514", [](CConfMsgProcessor& p) { return p.WriteCmdSilent(); }, "<cmd id=\"6514\" />"},
    {"6515", [](CConfMsgProcessor& p) { return p.WriteCmdMeetingChar(60, u"Welcome", 3, 0xFF); },
     "<cmd id=\"6515\"><Duration val=\"60\" /><Data><Content val=\"Welcome\" /><RollTime val=\"3\" />"
     "<FontColor val=\"255\" /></Data></cmd>"},
    {"6516",
     [](CConfMsgProcessor& p) {
         // The recipients are gathered in one DstUser element, in list order. The expected text
         // below is joined through std::string because kGuidText is an array and not a literal, so
         // it cannot simply stand next to the other strings.
         std::list<DWORD> users = {3, 4};
         // The check code goes in as 0xFFFFFFFF and is expected as -1, so its 32 bits are printed
         // as a signed number.
         return p.WriteSendFileInfo(users, kWriterGuid, u"a.txt", 1024, 0xFFFFFFFF, 30, "TCP:1.2.3.4:1089");
     },
     std::string("<cmd id=\"6516\"><DstUser><UserID val=\"3\" /><UserID val=\"4\" /></DstUser><FileInfo>"
                 "<Guid val=\"") +
         kGuidText +
         "\" /><Name val=\"a.txt\" /><Size val=\"1024\" /><CheckCode val=\"-1\" /><SrvAppID val=\"30\" />"
         "<SrvAddrLink val=\"TCP:1.2.3.4:1089\" /></FileInfo></cmd>"},
    {"6517", [](CConfMsgProcessor& p) { return p.WriteInitComplete(); }, "<cmd id=\"6517\" />"},
    {"6519 allow marking", [](CConfMsgProcessor& p) { return p.WriteAllowAllWBMarkState(2); },
     "<cmd id=\"6519\"><DataItem><ItemID val=\"0\" /><RoomData><AllowAllWBMark val=\"2\" /></RoomData></DataItem>"
     "</cmd>"},
    {"6519 close media page", [](CConfMsgProcessor& p) { return p.WriteCloseShareMediaPage(); },
     "<cmd id=\"6519\"><DataItem><ItemID val=\"1\" /><RoomData><ShareMedia val=\"0\" /></RoomData></DataItem></cmd>"},
    {"6519 play info",
     [](CConfMsgProcessor& p) {
         // The two times go out unchanged as attributes of RoomData, together with PlayState. In
         // the other 6519 cases RoomData holds a child element instead.
         char16_t current[] = u"00:01:02";
         char16_t total[] = u"01:00:00";
         return p.WriteShareMediaPlayInfo(current, total, 1);
     },
     "<cmd id=\"6519\"><DataItem><ItemID val=\"0\" /><RoomData currTimer=\"00:01:02\" totalTimer=\"01:00:00\" "
     "PlayState=\"1\" /></DataItem></cmd>"},
    {"6520", [](CConfMsgProcessor& p) { return p.WriteAVMixParamReq(); }, "<cmd id=\"6520\" />"},
    {"6521",
     [](CConfMsgProcessor& p) {
         // The order of the fields and that of the message differ: 8 is the encoder and 1 the
         // FecType, yet FecType is written first. The video values on the next line are written in
         // the order given.
         AudioMixParam audio{8, 1};
         VideoMixParam video{640, 480, 10, 3, 1, 64000, 80, 10};
         return p.WriteSetAVMixParam(1, audio, video);
     },
     "<cmd id=\"6521\"><EnableDefault val=\"1\" /><Audio><FecType val=\"1\" /><EncoderID val=\"8\" /></Audio>"
     "<Video><Width val=\"640\" /><Height val=\"480\" /><FrameRate val=\"10\" /><EncoderID val=\"3\" />"
     "<EncoderMode val=\"1\" /><Bitrate val=\"64000\" /><VBRQuality val=\"80\" /><KeyFrameInterval val=\"10\" />"
     "</Video></cmd>"},
    {"6522",
     [](CConfMsgProcessor& p) {
         VideoOSDParam osd;
         osd.DateTimePos = 3;
         osd.DateTimeSize = 2;
         // Colours are written in decimal: 0xFF8000 is 255 * 65536 + 128 * 256 = 16744448.
         osd.DateTimeColor = 0xFF8000;
         osd.UserNamePos = 1;
         osd.UserNameSize = 2;
         osd.UserNameColor = 0xFF8000;
         return p.WriteSetOSDParam(osd);
     },
     "<cmd id=\"6522\"><DateTime><Pos val=\"3\" /><Size val=\"2\" /><Color val=\"16744448\" /></DateTime>"
     "<UserName><Pos val=\"1\" /><Size val=\"2\" /><Color val=\"16744448\" /></UserName></cmd>"},
    {"6523",
     [](CConfMsgProcessor& p) {
         GroupRoomInfo room;
         room.Theme = u"Team A";
         room.MaxUserCount = 5;
         room.EnableJoin = 1;
         room.EnableLeave = 0;
         // Users go in as 9 then 4 and are expected as 4 then 9, ascending by key. The value
         // repeats the id and adds the Right, and both are written.
         room.Users[9] = {9, 3};
         room.Users[4] = {4, 2};
         std::list<GroupRoomInfo> rooms = {room};
         return p.WriteCreateGroupRoom(rooms);
     },
     "<cmd id=\"6523\"><RoomInfo><Theme val=\"Team A\" /><MaxUserCount val=\"5\" /><EnableJoin val=\"1\" />"
     "<EnableLeave val=\"0\" /><User><ID val=\"4\" /><Right val=\"2\" /></User><User><ID val=\"9\" />"
     "<Right val=\"3\" /></User></RoomInfo></cmd>"},
    {"6524",
     [](CConfMsgProcessor& p) {
         // Here too the users are expected in ascending key order, 2 before 8, although 8 is
         // listed first.
         std::map<DWORD, GroupRoomUser> users = {{8, {8, 2}}, {2, {2, 3}}};
         return p.WriteEnterGroupRoomReq(100, users);
     },
     "<cmd id=\"6524\"><RoomID val=\"100\" /><User><ID val=\"2\" /><Right val=\"3\" /></User><User><ID val=\"8\" />"
     "<Right val=\"2\" /></User></cmd>"},
    {"6526",
     [](CConfMsgProcessor& p) {
         // The ids become repeated UserID elements directly under cmd, in the order given and with
         // no list element around them.
         return p.WriteEnterMainRoomReq({5, 6});
     },
     "<cmd id=\"6526\"><UserID val=\"5\" /><UserID val=\"6\" /></cmd>"},
    {"6527", [](CConfMsgProcessor& p) { return p.WriteModifyMeetingName("Weekly"); },
     "<cmd id=\"6527\"><Name val=\"Weekly\" /></cmd>"},
    {"6528", [](CConfMsgProcessor& p) { return p.WriteModifyMeetingDesc("All hands"); },
     "<cmd id=\"6528\"><RoomDesc val=\"All hands\" /></cmd>"},
    {"6529", [](CConfMsgProcessor& p) { return p.WriteMeetingVoting(9); },
     "<cmd id=\"6529\"><VoteID val=\"9\" /></cmd>"},
    {"6530 nothing set", [](CConfMsgProcessor& p) { return p.WriteModRoomArgs(RoomArgs()); }, "<cmd id=\"6530\" />"},
    {"6530 both set",
     [](CConfMsgProcessor& p) {
         RoomArgs args;
         // The mask, not the values, decides what is sent: with 3 AutoBrdAudio is written although
         // it is 0, while the default RoomArgs of the case above gives an empty command. The 5 for
         // EnableBrdSelfAudio is expected as 1, so a non-zero value is reduced to a plain on.
         args.Mask = 3;
         args.AutoBrdAudio = 0;
         args.EnableBrdSelfAudio = 5;
         return p.WriteModRoomArgs(args);
     },
     "<cmd id=\"6530\"><AutoBrdAudio val=\"0\" /><EnableBrdSelfAudio val=\"1\" /></cmd>"},
    {"6701", [](CConfMsgProcessor& p) { return p.WriteVNCControlState(1, 2, 1); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6701\"><state val=\"1\" /></msg></cmd>"},
    {"6702", [](CConfMsgProcessor& p) { return p.WriteControlCamera(1, 2, 4, 1); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6702\"><cmd val=\"4\" /><ID val=\"1\" />"
     "</msg></cmd>"},
    {"6705",
     [](CConfMsgProcessor& p) {
         VideoParam v = SampleVideo();
         // The last argument is written as EnableQos after the shared video text, inside the same
         // msg element.
         return p.WriteSetVideoParam(1, 2, v, 0);
     },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6705\">") +
         kWriterVideoText + "<EnableQos val=\"0\" /></msg></cmd>"},
    {"6706", [](CConfMsgProcessor& p) { return p.WriteTransDataReceiveInfo(1, 2, kWriterGuid, 3); },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6706\"><Guid val=\"") +
         kGuidText + "\" /><RecvState val=\"3\" /></msg></cmd>"},
    {"6707", [](CConfMsgProcessor& p) { return p.WriteSetVVDev(1, 2, 1); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6707\"><VVDev val=\"1\" /></msg></cmd>"},
    {"6708", [](CConfMsgProcessor& p) { return p.WriteCameraParamReq(1, 2); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6708\" /></cmd>"},
    {"6709",
     [](CConfMsgProcessor& p) {
         // The reply takes a list, so the camera is wrapped in a ParamItem element. Name is
         // written ahead of MediaID, unlike the order of assignment here.
         RemoteCameraParam cam;
         cam.MediaID = 1;
         cam.Name = u"PTZ";
         cam.DevIndex = 0;
         cam.Type = 2;
         cam.Port = 3;
         cam.BaudRate = 9600;
         cam.AddrCode = 1;
         std::list<RemoteCameraParam> cams = {cam};
         return p.WriteCameraParamRep(1, 2, cams);
     },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6709\"><ParamItem><Name val=\"PTZ\" />"
     "<MediaID val=\"1\" /><DevIndex val=\"0\" /><Type val=\"2\" /><Port val=\"3\" /><BaudRate val=\"9600\" />"
     "<AddrCode val=\"1\" /></ParamItem></msg></cmd>"},
    {"6710",
     [](CConfMsgProcessor& p) {
         // This command carries a single camera, so its fields sit directly in msg with no
         // ParamItem around them. Fields not set here are still written, with 0.
         RemoteCameraParam cam;
         cam.MediaID = 1;
         cam.Name = u"PTZ";
         cam.BaudRate = 2400;
         return p.WriteSetCameraParam(1, 2, cam);
     },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6710\"><Name val=\"PTZ\" />"
     "<MediaID val=\"1\" /><DevIndex val=\"0\" /><Type val=\"0\" /><Port val=\"0\" /><BaudRate val=\"2400\" />"
     "<AddrCode val=\"0\" /></msg></cmd>"},
    {"6718", [](CConfMsgProcessor& p) { return p.WriteAudioParamReq(1, 2); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6718\" /></cmd>"},
    {"6719",
     [](CConfMsgProcessor& p) {
         RemoteAudioParam param;
         // The cast to the base reference assigns the AudioParam part alone and leaves the device
         // lists to the next lines. In the message the lists come first, with one element for a
         // device, and the shared audio text follows.
         static_cast<AudioParam&>(param) = SampleAudio();
         param.PlayDevice = {u"Speakers"};
         param.CapDevice = {u"Mic 1", u"Mic 2"};
         return p.WriteAudioParamRep(1, 2, param);
     },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6719\">"
                 "<PlayDevice val=\"Speakers\" /><CapDevice val=\"Mic 1\" /><CapDevice val=\"Mic 2\" />") +
         kWriterAudioText + "</msg></cmd>"},
    {"6720",
     [](CConfMsgProcessor& p) {
         // These limits, the current index and EnableQos describe the whole reply and are written
         // once, ahead of the paramitem element.
         RemoteVideoParam param;
         param.MaxVideoWidth = 1280;
         param.MaxVideoHeight = 720;
         param.MaxQulity = 90;
         param.MaxBitRate = 2000;
         param.MaxFrameRate = 30;
         param.IndexCur = 0;
         param.EnableQos = 1;
         RemoteVideoParamItem item;
         // Fills the VideoParam part from the shared sample. CapDevice is the name of the device
         // and is written apart from CapDevId, the number within the shared text; the inputs get a
         // VideoInputList element of their own.
         static_cast<VideoParam&>(item) = SampleVideo();
         item.CapDevice = u"USB Cam";
         item.VideoInputList = {u"In1"};
         param.ParamItems.push_back(item);
         return p.WriteVideoParamRep(1, 2, param);
     },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6720\">"
                 "<MaxVideoWidth val=\"1280\" /><MaxVideoHeight val=\"720\" /><MaxQulity val=\"90\" />"
                 "<MaxBitRate val=\"2000\" /><MaxFrameRate val=\"30\" /><IndexCur val=\"0\" /><EnableQos val=\"1\" />"
                 "<paramitem><CapDevice val=\"USB Cam\" /><VideoInputList><Input val=\"In1\" /></VideoInputList>") +
         kWriterVideoText + "</paramitem></msg></cmd>"},
    {"6721",
     [](CConfMsgProcessor& p) {
         // Several recipients are written as a DstUserList in place of the single DstUserID, in
         // the order given. The stop message 6722 uses the same form even for one recipient and
         // carries the guid but no Duration.
         return p.WriteStartQuickRollCall(1, {3, 4}, kWriterGuid, 30);
     },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"3\" /><UserID val=\"4\" />"
                 "</DstUserList><msg id=\"6721\"><GUID val=\"") +
         kGuidText + "\" /><Duration val=\"30\" /></msg></cmd>"},
    {"6722", [](CConfMsgProcessor& p) { return p.WriteStopQuickRollCall(1, {3}, kWriterGuid); },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"3\" /></DstUserList>"
                 "<msg id=\"6722\"><GUID val=\"") +
         kGuidText + "\" /></msg></cmd>"},
    {"6735",
     [](CConfMsgProcessor& p) {
         // Sends the same audio text as the 6719 reply, but without the device lists in front.
         AudioParam a = SampleAudio();
         return p.WriteSetAudioParam(1, 2, a);
     },
     std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6735\">") +
         kWriterAudioText + "</msg></cmd>"},
    {"6737", [](CConfMsgProcessor& p) { return p.WriteVideoParamReq(1, 2); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6737\" /></cmd>"},
    {"6738", [](CConfMsgProcessor& p) { return p.WriteVideoPollPreNotify(1, 9, 2, 30); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><msg id=\"6738\"><UserID val=\"9\" />"
     "<MediaID val=\"2\" /><RemainTime val=\"30\" /></msg></cmd>"},
    {"6739",
     [](CConfMsgProcessor& p) {
         std::list<DWORD> users = {3, 4};
         // The start message carries the questions and option texts but no counts, although
         // SampleVote has them. The id is expected as a signed number: 4000000000 - 4294967296 =
         // -294967296. A saved vote file, by contrast, holds it as 4000000000.
         return p.WriteStartVote(1, users, SampleVote());
     },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"3\" /><UserID val=\"4\" /></DstUserList>"
     "<msg id=\"6739\"><ID val=\"-294967296\" /><Creator val=\"9\" /><Name val=\"Lunch\" /><Desc val=\"Where?\" />"
     "<Dura val=\"5\" /><Remem val=\"1\" /><Item><Type val=\"1\" /><Cont val=\"Place\" /><Opt><Text val=\"A\" /></Opt>"
     "<Opt><Text val=\"B\" /></Opt></Item></msg></cmd>"},
    {"6740", [](CConfMsgProcessor& p) { return p.WriteStopVote(1, 77); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><msg id=\"6740\"><ID val=\"77\" /></msg></cmd>"},
    {"6741", [](CConfMsgProcessor& p) { return p.WriteCloseVote(1, 77); },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><msg id=\"6741\"><ID val=\"77\" /></msg></cmd>"},
    {"6742",
     [](CConfMsgProcessor& p) {
         std::list<DWORD> users = {3};
         // The result repeats the fields of the start message, then adds the totals Voted and
         // Giveup ahead of the items and a Count to the options. The totals are the 7 and 2 set in
         // SampleVote.
         return p.WriteBrdVoteResult(1, users, SampleVote());
     },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"3\" /></DstUserList><msg id=\"6742\">"
     "<ID val=\"-294967296\" /><Creator val=\"9\" /><Name val=\"Lunch\" /><Desc val=\"Where?\" /><Dura val=\"5\" />"
     "<Remem val=\"1\" /><Voted val=\"7\" /><Giveup val=\"2\" /><Item><Type val=\"1\" /><Cont val=\"Place\" />"
     "<Opt><Text val=\"A\" /><Count val=\"3\" /></Opt><Opt><Text val=\"B\" /><Count val=\"4\" /></Opt></Item></msg>"
     "</cmd>"},
    {"6743 ballot",
     [](CConfMsgProcessor& p) {
         // A result is a question index followed by the chosen options. Each choice becomes its
         // own Sel element, so a multiple choice fits into one Ret.
         std::list<VoteItemResult> results = {{0, {1, 2}}};
         return p.WriteVoteResult(1, 2, 77, 0, results);
     },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6743\"><ID val=\"77\" />"
     "<Giveup val=\"0\" /><Ret><Item val=\"0\" /><Sel val=\"1\" /><Sel val=\"2\" /></Ret></msg></cmd>"},
    {"6743 abstention",
     [](CConfMsgProcessor& p) {
         // A choice is passed along with the give-up argument 1. It must be dropped: an abstention
         // has no Ret element even when results are supplied.
         std::list<VoteItemResult> results = {{0, {1}}};
         return p.WriteVoteResult(1, 2, 77, 1, results);
     },
     "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6743\"><ID val=\"77\" />"
     "<Giveup val=\"1\" /></msg></cmd>"},
};

class WriterTest : public ::testing::TestWithParam<WriterCase> {};

// Runs one table entry from call to frame. The processor gets the fake manager, which records what
// is sent, and session 9 before the write; afterwards there must be exactly one frame, sent on
// that session, whose decoded text equals the table entry to the last character.
TEST_P(WriterTest, WritesTheExactMessageOnTheCurrentSession) {
    FakeSessionManager manager;
    CConfMsgProcessor processor;
    ASSERT_EQ(1, processor.Init(&manager));
    processor.SetSessionID(9);
    EXPECT_EQ(S_OK, GetParam().write(processor));
    // ASSERT and not EXPECT, because the lines below read the first element, which does not exist
    // if nothing was sent.
    ASSERT_EQ(1u, manager.sent.size());
    EXPECT_EQ(9, manager.sent[0].session);
    const std::vector<BYTE>& frame = manager.sent[0].frame;
    std::string text = FrameText(frame);
    EXPECT_EQ(GetParam().text, text);
    // The first byte of the frame is a flag that depends on the length of the text: 0 up to and
    // including kPlainLimit, 1 above it. Deriving it from the text keeps the check right when a
    // case grows past the limit.
    EXPECT_EQ(text.size() > CConfMsgFramer::kPlainLimit ? 1 : 0, frame[0]) << "flag for " << text.size() << " bytes";
}

// ValuesIn makes one test from each table entry, so a new request is covered by adding a row.
INSTANTIATE_TEST_SUITE_P(EveryRequest, WriterTest, ::testing::ValuesIn(kWriterCases), CaseName());

}  // namespace
