// Every message that has a reading counterpart is written, passed back the way
// the room server passes it on (the request number 6500 + n becomes the
// notification 6600 + n; relays keep 6700) and read into the recording
// callback, which must receive the written values.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

#include "base/xmlparse.h"
#include "casename.h"
#include "conference/confmsgprocessor.h"
#include "fakesessionmanager.h"
#include "recordingcallback.h"

namespace {

const GUID kGuid = {0xCAFEF00D, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
// The text form of kGuid as the callbacks print it. The eight trailing bytes are split two and
// six, giving 0102-030405060708, so a change to either constant needs the same change in the
// other.
const std::string kG = "{CAFEF00D-1234-5678-0102-030405060708}";
constexpr DWORD kHost = 1;  // the sender of the relays below is the host

// Renumbers the message of a frame and frames it again.
std::vector<BYTE> Renumber(const std::vector<BYTE>& frame, int id) {
    // Parses the frame's text, overwrites just the id attribute and frames the result again. The
    // child elements stay as the writer produced them, so the reader is tested on the writer's own
    // output, not on hand-written XML.
    TiXmlElement cmd("cmd");
    std::string text = FrameText(frame);
    XmlParseElement(cmd, text.data(), text.size());
    cmd.SetAttribute("id", id);
    std::string out;
    out << cmd;
    return PeerFrame(out);
}

// Gives the sixteen consecutive DWORD fields, starting at VideoEncoder, the values 100 to 115.
// Since no two are equal, a pair of fields swapped between writer and reader changes the text. The
// count of 16 and kVideoText have to follow the structure's layout.
VideoParam Video() {
    VideoParam p;
    DWORD* words = &p.VideoEncoder;
    for (int i = 0; i < 16; ++i) words[i] = 100 + i;
    return p;
}

// Works like Video(), with fourteen fields starting at AudioCapture and the values 200 to 213. The
// separate range also keeps audio values from passing for video ones.
AudioParam Audio() {
    AudioParam p;
    DWORD* words = &p.AudioCapture;
    for (int i = 0; i < 14; ++i) words[i] = 200 + i;
    return p;
}

// The face name is outside ASCII, so the chat rows also test text conversion. The pf=48 in their
// expected text does not come from this function, which leaves every field it does not assign at
// zero.
LOGFONTW Font() {
    LOGFONTW f = {};
    f.lfFaceName[0] = u'宋';
    f.lfFaceName[1] = u'体';
    f.lfHeight = -12;
    f.lfWidth = 6;
    f.lfWeight = 400;
    f.lfUnderline = 1;
    f.lfStrikeOut = 1;
    f.lfCharSet = 134;
    f.lfItalic = 1;
    f.lfEscapement = 900;  // not carried
    return f;
}

CVoteInfo Vote() {
    CVoteInfo vote;
    // Lies above the largest signed 32-bit number, so it reads back as 2147483649 only if the id
    // stays unsigned all the way.
    vote.ID = 0x80000001u;
    vote.Creator = 1;
    vote.Name = u"Q";
    vote.Desc = u"D";
    vote.Duration = 10;
    vote.RememName = 1;
    VoteItem item;
    item.Type = 2;
    item.Content = u"Pick";
    // The last number of an option is its tally, printed after '#'. The tallies 5 and 6 add up to
    // the 11 voters set below; the two vote rows differ in whether these numbers arrive.
    item.Options = {{u"x", 1, 5}, {u"y", 0, 6}};
    vote.Items.push_back(item);
    vote.SetVotedUserCount(11);
    vote.SetGiveupUserCount(1);
    return vote;
}

// One row of the round trip: a writer call, the number its message comes back under, and the
// callbacks expected from reading it.
struct Case {
    const char* name;
    int replyId;  // 0: passed on unchanged
    std::function<void(CConfMsgProcessor&)> write;
    // The complete list in order of arrival. An empty list is an expectation too: the message must
    // be read without any callback being made.
    std::vector<std::string> calls;
};

// What Video() and Audio() look like once printed; both must be kept in step with those functions.
const std::string kVideoText = "{100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115}";
const std::string kAudioText = "{200,201,202,203,204,205,206,207,208,209,210,211,212,213}";

// Each row runs with its own processor, so rows do not affect one another and their order is free.
// Some written arguments do not turn up in the expected call because the reader does not report
// them: the 60 of "caption" and the 99 of "live chat" are examples.
const Case kCases[] = {
    {"knock", 0, [](CConfMsgProcessor& p) { p.WriteAllowKnockNotify(5, 1); }, {"OnAllowKnockUserNotify(5,1)"}},
    {"channels",
     6608,
     [](CConfMsgProcessor& p) {
         // Nothing here sets the present flag, yet the callback shows present=1. The "video state"
         // row, which passes just an id and a state, gets present=0.
         AudioChannel a;
         a.HasAudio = 1;
         a.Operation = 1;
         a.MediaID = 3;
         a.Name = u"Mic";
         std::map<DWORD, VideoChannel> v;
         v[1].Operation = 2;
         v[1].MediaID = 1;
         v[1].Name = u"Cam";
         p.WriteUserAvInfo(7, a, v);
     },
     {"OnUserAVInfoState(7,1,1,{op=1 id=3 st=0 has=1 name='Mic'},"
      "[1={op=2 id=1 st=0 present=1 recv=0 name='Cam'};])"}},
    {"data state", 6609, [](CConfMsgProcessor& p) { p.WriteUserDataState(7, 2); }, {"OnUserDataState(7,2)"}},
    {"vnc state", 6609, [](CConfMsgProcessor& p) { p.WriteUserVNCState(7, 2); }, {"OnUserVNCState(7,2)"}},
    {"media share", 6609, [](CConfMsgProcessor& p) { p.WriteUserMediaShare(7, 1, 2); }, {"OnUserMediaShare(7,1,2)"}},
    {"audio out mute", 6609, [](CConfMsgProcessor& p) { p.WriteUserAudioOutMute(7, 1); }, {"OnUserAudioOutMute(7,1)"}},
    // The server adds the operator ("OptUserID"); without it nothing is applied.
    {"private talk", 6609, [](CConfMsgProcessor& p) { p.WriteUserPrivateTalkState(7, 8, 1); }, {}},
    {"video state",
     6609,
     [](CConfMsgProcessor& p) { p.WriteUserVideoState(7, 1, 2); },
     {"OnUserVideoState(7,[1={op=0 id=1 st=2 present=0 recv=0 name=''};])"}},
    {"audio state", 6609, [](CConfMsgProcessor& p) { p.WriteUserAudioState(7, 0, 2); }, {"OnUserAudioState(7,0,2)"}},
    {"info",
     6609,
     [](CConfMsgProcessor& p) {
         // Fields not assigned here must arrive with the defaults of a new RoomUserInfo, which is
         // why the expected text has term=1 among the zeros.
         RoomUserInfo info;
         info.UserID = 7;
         info.Sex = 1;
         info.DisplayName = u"李四";
         info.Tel = u"010";
         info.Mobile = u"139";
         info.EMail = u"l@s";
         p.WriteUserUpdateInfo(info);
     },
     {"OnUserUpdateInfo({uid=7 acc=0 bind=0 seat=0 talk=0/0 term=1 off=0 type=0 right=0 level=0 sex=1 data=0 vnc=0 "
      "share=0/0 mute=0 group=0 chat=0 wb=0 audio={op=0 id=0 st=0 has=0 name=''} video=[] ip='' dept='' node='' "
      "name='' disp='李四' tel='010' mob='139' mail='l@s'})"}},
    {"wb mark", 6609, [](CConfMsgProcessor& p) { p.WriteUserWBMarkState(7, 2); }, {"OnUserWBMarkState(7,2)"}},
    {"user chat", 6609, [](CConfMsgProcessor& p) { p.WriteUserEnableChat(7, 0); }, {"OnUserEnableChat(7,0)"}},
    {"group state", 6609, [](CConfMsgProcessor& p) { p.WriteUserGroupState(7, 1); }, {"OnUserGroupStateMsg(7,1)"}},
    {"lock", 6610, [](CConfMsgProcessor& p) { p.WriteRoomLock(1); }, {"OnSetRoomLock(1)"}},
    {"mode", 6610, [](CConfMsgProcessor& p) { p.WriteRoomMode(2); }, {"OnSetRoomMode(2)"}},
    {"record", 6610, [](CConfMsgProcessor& p) { p.WriteRoomRecord(1); }, {"OnSetRoomRecord(1)"}},
    {"room chat", 6610, [](CConfMsgProcessor& p) { p.WriteRoomEnableChat(0); }, {"OnRoomEnableChat(0)"}},
    {"p2p chat", 6610, [](CConfMsgProcessor& p) { p.WriteRoomEnableP2PChat(0); }, {"OnRoomEnableP2PChat(0)"}},
    {"public chat", 6610, [](CConfMsgProcessor& p) { p.WriteRoomEnablePubChat(1); }, {"OnRoomEnablePubChat(1)"}},
    {"send file", 6610, [](CConfMsgProcessor& p) { p.WriteRoomEnableSendFile(1); }, {"OnRoomEnableSendFile(1)"}},
    {"chat",
     6612,
     [](CConfMsgProcessor& p) { p.WriteChatMsg(5, 0, 0xFFFFFF, u"你好 <b>&", Font(), 9); },
     {"OnChatMsg(5,0,16777215,'你好 <b>&',{'宋体' w=6 h=-12 wt=400 u=1 s=1 cs=134 i=1 pf=48},9,0,null)"}},
    {"live chat",
     6612,
     [](CConfMsgProcessor& p) { p.WriteLiveUserChatMsg(5, 6, 99, 1, u"yo", Font(), 9); },
     {"OnChatMsg(5,6,1,'yo',{'宋体' w=6 h=-12 wt=400 u=1 s=1 cs=134 i=1 pf=48},9,0,null)"}},
    {"layout",
     6613,
     [](CConfMsgProcessor& p) {
         RoomWndState s;
         s.Mode = 2;
         s.Full = 1;
         s.DataActive = 1;
         s.VideoRelayID = 4;
         // Another value beyond the signed range: it has to come back as 4294967280, not as -16.
         s.FullVideoID = 0xFFFFFFF0u;
         s.FullVideoMediaID = 2;
         p.WriteWndState(s, {{7, 1, 0}, {8, 0, 1}}, 0);
     },
     {"OnWndState({2,1,1,4,4294967280,2},[7/1/0;8/0/1;],0)"}},
    {"silence", 6614, [](CConfMsgProcessor& p) { p.WriteCmdSilent(); }, {"OnSilentNotify()"}},
    {"caption",
     6615,
     [](CConfMsgProcessor& p) { p.WriteCmdMeetingChar(60, u"Welcome", 3, 0xFF00FF); },
     {"OnMeetingCharNotify('Welcome',3,16711935)"}},
    // The server stamps the sender; the request has none.
    {"file offer",
     6616,
     [](CConfMsgProcessor& p) {
         // Without a sender in the message the callback gets 4294967295, which is -1 as an
         // unsigned number. The recipient list is not reported, so the 3 appears nowhere in the
         // call.
         std::list<DWORD> users = {3};
         p.WriteSendFileInfo(users, kGuid, u"a b.txt", 4096, 77, 30, "TCP:h:1");
     },
     {"OnSendFileNotify(4294967295," + kG + ",'a b.txt',4096,77,30,'TCP:h:1')"}},
    {"allow marking",
     6619,
     [](CConfMsgProcessor& p) { p.WriteAllowAllWBMarkState(2); },
     {"OnAllowAllWBMarkState(2)", "OnSyncShareMediaPlayInfo('','',0)"}},
    {"close media page",
     6619,
     [](CConfMsgProcessor& p) { p.WriteCloseShareMediaPage(); },
     {"OnCloseShareMediaPage()", "OnSyncShareMediaPlayInfo('','',0)"}},
    {"play info",
     6619,
     [](CConfMsgProcessor& p) {
         // The two rows above share notification 6619 and also end in OnSyncShareMediaPlayInfo,
         // but with empty texts and 0. Here the same callback carries real values and is the only
         // one made.
         char16_t cur[] = u"00:10";
         char16_t total[] = u"59:59";
         p.WriteShareMediaPlayInfo(cur, total, 2);
     },
     {"OnSyncShareMediaPlayInfo('00:10','59:59',2)"}},
    {"mixing",
     6620,
     [](CConfMsgProcessor& p) {
         // The leading 1 is not part of the callback. The user list must keep its order, 5 before
         // 2, and the eight numbers after it all differ, so a mix-up between them would show.
         p.WriteSetAVMixParam(1, {5, 2}, {1280, 720, 25, 4, 2, 900000, 70, 50});
     },
     {"OnAVMixParamRep({5,2},{1280x720,25,4,2,900000,70,50})"}},
    {"captions on video",
     6622,
     [](CConfMsgProcessor& p) {
         VideoOSDParam o;
         // Six different values, so date and user name settings cannot trade places unnoticed.
         o.DateTimePos = 1;
         o.DateTimeSize = 2;
         o.DateTimeColor = 3;
         o.UserNamePos = 4;
         o.UserNameSize = 5;
         o.UserNameColor = 6;
         p.WriteSetOSDParam(o);
     },
     {"OnOSDParamNoitfy({1,2,3,4,5,6})"}},
    {"close group rooms",
     6625,
     [](CConfMsgProcessor& p) {
         // The second id checks that list entries are read as unsigned numbers. The 9 passed
         // beside the list is not reported.
         std::list<DWORD> ids = {11, 0xFFFFFFFEu};
         p.WriteCloseGroupRoom(ids, 9);
     },
     {"OnCloseGroupRoomMsg([11;4294967294;])"}},
    {"meeting name",
     6627,
     [](CConfMsgProcessor& p) { p.WriteModifyMeetingName("Weekly"); },
     {"OnModifyMeetingName('Weekly')"}},
    {"meeting description",
     6628,
     [](CConfMsgProcessor& p) { p.WriteModifyMeetingDesc("All hands"); },
     {"OnModifyMeetingDesc('All hands')"}},
    {"meeting voting", 6629, [](CConfMsgProcessor& p) { p.WriteMeetingVoting(9); }, {"OnMeetingVoting(9,0)"}},
    {"room arguments",
     6630,
     [](CConfMsgProcessor& p) {
         // The request is written and sent, but reading it back under 6630 makes no callback, even
         // with a mask that is not zero.
         RoomArgs a;
         a.Mask = 3;
         p.WriteModRoomArgs(a);
     },
     {}},
    {"6701", 0, [](CConfMsgProcessor& p) { p.WriteVNCControlState(kHost, 2, 2); }, {"OnVNCControlState(1,2,2)"}},
    {"6702", 0, [](CConfMsgProcessor& p) { p.WriteControlCamera(kHost, 2, 4, 1); }, {"OnControlCamera(1,2,4,1)"}},
    {"6705",
     0,
     [](CConfMsgProcessor& p) {
         // The 0 written after the parameters is reported before them, as the third argument of
         // the callback.
         VideoParam v = Video();
         p.WriteSetVideoParam(kHost, 2, v, 0);
     },
     {"OnSetVideoParam(1,2,0," + kVideoText + ")"}},
    {"6706",
     0,
     [](CConfMsgProcessor& p) { p.WriteTransDataReceiveInfo(kHost, 2, kGuid, 3); },
     {"OnTransDataFileStatus(1,2," + kG + ",3)"}},
    {"6707", 0, [](CConfMsgProcessor& p) { p.WriteSetVVDev(kHost, 2, -1); }, {"OnSetVVDev(1,2,-1)"}},
    {"6708", 0, [](CConfMsgProcessor& p) { p.WriteCameraParamReq(kHost, 2); }, {"OnCameraParamReq(1,2)"}},
    {"6709",
     0,
     [](CConfMsgProcessor& p) {
         RemoteCameraParam a;
         a.MediaID = 1;
         a.Name = u"PTZ";
         a.DevIndex = 2;
         a.Type = 3;
         a.Port = 4;
         a.BaudRate = 9600;
         a.AddrCode = 5;
         // The second camera sets just a name. Its numbers must read as zeros, which would fail if
         // values of the first camera, such as the 9600, carried over to the next entry.
         RemoteCameraParam b;
         b.Name = u"Fixed";
         std::list<RemoteCameraParam> cams = {a, b};
         p.WriteCameraParamRep(kHost, 2, cams);
     },
     {"OnCameraParamRep(1,2,[{media=1 name='PTZ' 2,3,4,9600,5};{media=0 name='Fixed' 0,0,0,0,0};])"}},
    {"6710",
     0,
     [](CConfMsgProcessor& p) {
         RemoteCameraParam a;
         a.MediaID = 2;
         a.Name = u"PTZ";
         a.BaudRate = 2400;
         p.WriteSetCameraParam(kHost, 2, a);
     },
     {"OnSetCameraParam(1,2,{media=2 name='PTZ' 0,0,0,2400,0})"}},
    {"6718", 0, [](CConfMsgProcessor& p) { p.WriteAudioParamReq(kHost, 2); }, {"OnAudioParamReq(1,2)"}},
    {"6719",
     0,
     [](CConfMsgProcessor& p) {
         RemoteAudioParam r;
         // The cast assigns the AudioParam base alone, so the device lists of the derived record
         // are filled separately below.
         static_cast<AudioParam&>(r) = Audio();
         r.PlayDevice = {u"Speakers", u"耳机"};
         r.CapDevice = {u"Mic"};
         p.WriteAudioParamRep(kHost, 2, r);
     },
     {"OnAudioParamRep(1,2,{" + kAudioText + " play=['Speakers';'耳机';] cap=['Mic';]})"}},
    {"6720",
     0,
     [](CConfMsgProcessor& p) {
         RemoteVideoParam r;
         r.MaxVideoWidth = 1920;
         r.MaxVideoHeight = 1080;
         r.MaxQulity = 90;
         r.MaxBitRate = 4000;
         r.MaxFrameRate = 30;
         r.IndexCur = 1;
         r.EnableQos = 0;
         RemoteVideoParamItem item;
         // As with the audio record, this fills the inherited fields and leaves the device name
         // and input list to the next lines.
         static_cast<VideoParam&>(item) = Video();
         item.CapDevice = u"USB";
         item.VideoInputList = {u"A", u"B"};
         // Two equal items show that each keeps its own input list: A and B must appear once under
         // either item, not four entries under one.
         r.ParamItems = {item, item};
         p.WriteVideoParamRep(kHost, 2, r);
     },
     {"OnVideoParamRep(1,2,{1920,1080,90,4000,30,1,0 items=['USB'['A';'B';]" + kVideoText + ";'USB'['A';'B';]" +
      kVideoText + ";]})"}},
    // A relay to a list has no single destination: it reads as the sender.
    {"6721",
     0,
     [](CConfMsgProcessor& p) {
         p.WriteStartQuickRollCall(kHost, {3, 4}, kGuid, 20);
     },
     {"OnStartQuickRollCall(1," + kG + ",20)"}},
    {"6722",
     0,
     [](CConfMsgProcessor& p) { p.WriteStopQuickRollCall(kHost, {3}, kGuid); },
     {"OnStopQuickRollCall(1," + kG + ")"}},
    {"6723",
     0,
     [](CConfMsgProcessor& p) { p.WriteAckQuickRollCall(kHost, 2, kGuid); },
     {"OnAckQuickRollCall(1,2," + kG + ")"}},
    {"6735",
     0,
     [](CConfMsgProcessor& p) {
         AudioParam a = Audio();
         p.WriteSetAudioParam(kHost, 2, a);
     },
     {"OnSetAudioParam(1,2," + kAudioText + ")"}},
    {"6737", 0, [](CConfMsgProcessor& p) { p.WriteVideoParamReq(kHost, 2); }, {"OnVideoParamReq(1,2)"}},
    {"6738",
     0,
     [](CConfMsgProcessor& p) { p.WriteVideoPollPreNotify(kHost, 9, 2, 30); },
     {"OnVideoPollPreNotify(1,9,2,30)"}},
    {"6739",
     0,
     [](CConfMsgProcessor& p) {
         std::list<DWORD> users = {3, 4};
         // Vote() holds 11 voters, one abstention and the tallies 5 and 6, but a starting vote
         // arrives with all of these at 0.
         p.WriteStartVote(kHost, users, Vote());
     },
     {"OnStartVote(1,{id=2147483649 creator=1 name='Q' desc='D' dura=10 remem=1 voted=0 giveup=0 "
      "items=[2:'Pick'('x'#0,'y'#0,);]})"}},
    {"6740", 0, [](CConfMsgProcessor& p) { p.WriteStopVote(kHost, 77); }, {"OnStopVote(1,77)"}},
    {"6741", 0, [](CConfMsgProcessor& p) { p.WriteCloseVote(kHost, 77); }, {"OnCloseVote(1,77)"}},
    {"6742",
     0,
     [](CConfMsgProcessor& p) {
         std::list<DWORD> users = {3};
         // The same vote sent as a result keeps its numbers: voted=11, giveup=1, and #5 and #6 on
         // the options.
         p.WriteBrdVoteResult(kHost, users, Vote());
     },
     {"OnBrdVoteResult(1,{id=2147483649 creator=1 name='Q' desc='D' dura=10 remem=1 voted=11 giveup=1 "
      "items=[2:'Pick'('x'#5,'y'#6,);]})"}},
    {"6743",
     0,
     [](CConfMsgProcessor& p) {
         // The destination 2 is not reported. Entry 0 must keep its choices as written, 1 before
         // 0, so the reader may not sort them.
         p.WriteVoteResult(kHost, 2, 77, 0, {{0, {1, 0}}, {1, {2}}});
     },
     {"OnVoteResult(1,77,0,[0:1,0,;1:2,;])"}},
};

class RoundTripTest : public ::testing::TestWithParam<Case> {};

// Writes one message through the processor, takes the frame the fake manager caught, renumbers it
// if the row asks for that, and feeds it to the same processor with a recording callback.
TEST_P(RoundTripTest, ReadsBackWhatWasWritten) {
    FakeSessionManager manager;
    CConfMsgProcessor processor;
    ASSERT_EQ(1, processor.Init(&manager));
    // The relay rows name kHost as their sender, so this user is given the host right before any
    // message is read.
    processor.SenderRights().SetUserRight(kHost, CConfSenderRights::kHostRight);
    GetParam().write(processor);
    // One write must produce exactly one frame. The assertion stops the test here because the next
    // line reads sent[0].
    ASSERT_EQ(1u, manager.sent.size());
    std::vector<BYTE> frame = manager.sent[0].frame;
    if (GetParam().replyId) frame = Renumber(frame, GetParam().replyId);
    RecordingCallback callback;
    processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()), &callback);
    // Compares the whole list, so a missing, extra or reordered callback fails as well as a wrong
    // value. The frame text is added to show what was read.
    EXPECT_EQ(GetParam().calls, callback.calls) << FrameText(frame);
}

INSTANTIATE_TEST_SUITE_P(EveryMessage, RoundTripTest, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
