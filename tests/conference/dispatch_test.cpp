// Hand-written messages as the servers send them, and the calls they produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "fakesessionmanager.h"
#include "recordingcallback.h"

namespace {

// Checks how CConfMsgProcessor turns command XML into callback calls. Read wraps one XML text into
// a frame with PeerFrame, passes it through ProcessMsg and returns the lines RecordingCallback
// noted; ExpectCalls does this for a table of cases. The expected strings spell out whole records,
// so a changed default shows up as well as a changed value. The processor lives for a whole test,
// and the relay tests depend on that: earlier messages set the rights that decide whether later
// ones are acted on. Fixed clocks keep times repeatable.
DWORD FixedTick() { return 123456; }
int64_t FixedClock() { return 1700000000; }

using Calls = std::vector<std::string>;

// What a message changes in the processor, such as a user's rights, still holds for the next Read
// in the same test. Between tests nothing carries over, since gtest builds a new fixture for each.
class DispatchTest : public ::testing::Test {
protected:
    // A message as a server sends it and the calls it must produce.
    struct Case {
        std::string xml;
        // Empty means that the message must be accepted without an error and still produce no
        // call.
        Calls calls;
    };

    void SetUp() override {
        ASSERT_EQ(1, m_processor.Init(&m_manager));
        // These values reappear in expected texts: the tick 123456 stamps each group room of
        // command 6623, and the clock 1700000000 is the base for a room's start time. Changing
        // either one means changing those strings.
        m_processor.SetClocks(FixedTick, FixedClock);
    }

    // Clears the recorder first, so the result holds the calls of this message alone, in the order
    // they were made.
    std::vector<std::string> Read(const std::string& xml) {
        m_callback.calls.clear();
        auto frame = PeerFrame(xml);
        // The return value must be 0 for ignored and incomplete messages too, so a message that
        // yields no call is not reported as an error. This is an EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_EQ(0, m_processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()), &m_callback));
        return m_callback.calls;
    }

    // Each message on its own.
    void ExpectCalls(const std::vector<Case>& cases) {
        // The XML is added to the failure text, since the line number would be the same for every
        // case of a table. All cases share one processor, so an entry that changes its state would
        // affect those after it.
        for (const Case& c : cases) EXPECT_EQ(c.calls, Read(c.xml)) << c.xml;
    }

    // Declared before the processor that is initialized with its address, so that it is destroyed
    // later.
    FakeSessionManager m_manager;
    CConfMsgProcessor m_processor;
    RecordingCallback m_callback;
};

// A room no element has touched, as the front server replies report it. Two fields are not zero:
// top is 1 and remain is -1. The room of OnEnterRoomRep starts from other defaults, top=0 and
// chat=1111, so this string cannot be used there.
const std::string kEmptyRoom =
    "{id=0 app=0 uid=0 chair=0 max=0 cur=0 name='' verify=0 top=1 node='' srv='' token='' mode=0 lock=0 rec=0 "
    "chat=0000 av=0 right=0 start=0 url='' desc='' remain=-1 servers=[]}";

// Success and failure have different needs. With Result 0 the login reply must carry LocalNodeID
// and the room list RoomNodeID, or no call is made. With another result the call is made
// regardless, and the rest of the message is ignored: Result 5 with node 'n' reports an empty
// node.
TEST_F(DispatchTest, FrontServerReplies) {
    // Missing numbers appear as -1. Without Result the login reply counts as a failure with -1; a
    // missing LocalUserID becomes 4294967295, which is -1 in an unsigned 32-bit value, just as -2
    // becomes 4294967294. The transferred room number is passed on only with Result 0: Result 3
    // with RoomId 1234 still reports 4294967295.
    ExpectCalls({
        {"<cmd id=\"30001\"><Result val=\"5\" /><LocalNodeID val=\"n\" /></cmd>", {"OnFrontUserLoginRep(5,{0 ''})"}},
        {"<cmd id=\"30001\"><Result val=\"0\" /></cmd>", {}},
        {"<cmd id=\"30001\"><Result val=\"0\" /><LocalNodeID val=\"n1\" /><LocalUserID val=\"-2\" /></cmd>",
         {"OnFrontUserLoginRep(0,{4294967294 'n1'})"}},
        {"<cmd id=\"30001\"><Result val=\"0\" /><LocalNodeID val=\"n1\" /></cmd>",
         {"OnFrontUserLoginRep(0,{4294967295 'n1'})"}},
        {"<cmd id=\"30001\" />", {"OnFrontUserLoginRep(-1,{0 ''})"}},
        {"<cmd id=\"30003\"><Result val=\"0\" /></cmd>", {}},
        {"<cmd id=\"30003\"><Result val=\"2\" /><RoomNodeID val=\"n\" /><RoomInfo><RoomID val=\"1\" "
         "/></RoomInfo></cmd>",
         {"OnFrontRoomListRep(2,[])"}},
        {"<cmd id=\"30009\"><Result val=\"1\" /></cmd>", {"OnFrontRoomLoginOutRep()"}},
        {"<cmd id=\"30011\" />", {"OnFrontUserLoginOutRep()"}},
        {"<cmd id=\"30013\"><Result val=\"0\" /><RoomId val=\"1234\" /></cmd>", {"OnTransferRoomIDRep(0,1234)"}},
        {"<cmd id=\"30013\"><Result val=\"3\" /><RoomId val=\"1234\" /></cmd>", {"OnTransferRoomIDRep(3,4294967295)"}},
        {"<cmd id=\"30013\"><Result val=\"0\" /></cmd>", {"OnTransferRoomIDRep(0,4294967295)"}},
        {"<cmd id=\"30005\"><Result val=\"7\" /><RoomID val=\"9\" /></cmd>",
         {"OnFrontRoomLoginRep(7," + kEmptyRoom + ")"}},
        // Requests that come back are not read.
        {"<cmd id=\"30000\" ver=\"1.2\"><ClientType val=\"1\" /></cmd>", {}},
        {"<cmd id=\"30014\" />", {}},
    });
}

// RoomNodeID stands once, beside the rooms, and is copied into each of them. The second, empty
// RoomInfo guards against values leaking from one room to the next: it must show app=0 and max=0,
// not the 11 and 100 of the room before it. It also shows that a room without RoomID is kept, with
// id 0.
TEST_F(DispatchTest, RoomListTakesTheNodeForEveryRoomAndPresetsEachValue) {
    EXPECT_EQ(Calls{"OnFrontRoomListRep(0,["
                    "{id=5 app=11 uid=0 chair=0 max=100 cur=3 name='Main' verify=0 top=1 node='nd' srv='' token='' "
                    "mode=0 lock=0 rec=0 chat=0000 av=0 right=0 start=0 url='' desc='' remain=-1 servers=[]};"
                    "{id=0 app=0 uid=0 chair=0 max=0 cur=0 name='' verify=0 top=1 node='nd' srv='' token='' "
                    "mode=0 lock=0 rec=0 chat=0000 av=0 right=0 start=0 url='' desc='' remain=-1 servers=[]};])"},
              Read("<cmd id=\"30003\"><Result val=\"0\" /><RoomNodeID val=\"nd\" />"
                   "<RoomInfo><Name val=\"Main\" /><RoomAppID val=\"11\" /><MaxUserCount val=\"100\" />"
                   "<CurUserCount val=\"3\" /><RoomID val=\"5\" /></RoomInfo><RoomInfo /></cmd>"));
}

TEST_F(DispatchTest, RoomLoginReplyBothFormsReadTheSame) {
    // Starts just after the id attribute, so the same content can be sent under both command
    // numbers.
    const std::string body =
        "><Result val=\"0\" /><RoomNodeID val=\"nd\" /><RoomID val=\"77\" /><UserRight val=\"3\" />"
        "<RoomUserID val=\"42\" /><RoomSrvNodeID val=\"srv\" /><Token val=\"t&amp;k\" /><RoomDesc val=\"d\" />"
        "<Server><SrvAddr val=\"TCP:1.2.3.4:1089\" /><SrvName val=\"北京\" /></Server>"
        "<Server><SrvAddr val=\"TCP:5.6.7.8:1089\" /></Server>"
        "<Server><SrvAddr val=\"UDP:9.9.9.9:1089\" /><SrvName val=\"x\" /></Server></cmd>";
    // Two servers remain of three: the second has no SrvName and is dropped without ending the
    // list. The token arrives as "t&k" because the XML entity is decoded. The message has no
    // element for verify, yet a successful login sets it to 1, while the failed login above leaves
    // it 0.
    const Calls expected = {
        "OnFrontRoomLoginRep(0,{id=77 app=0 uid=42 chair=0 max=0 cur=0 name='' verify=1 top=1 node='nd' srv='srv' "
        "token='t&k' mode=0 lock=0 rec=0 chat=0000 av=0 right=3 start=0 url='' desc='d' remain=-1 "
        "servers=['TCP:1.2.3.4:1089':'北京';'UDP:9.9.9.9:1089':'x';]})"};
    EXPECT_EQ(expected, Read("<cmd id=\"30005\"" + body));
    EXPECT_EQ(expected, Read("<cmd id=\"30015\"" + body));
}

// With Result 2 the RoomInfo is not read, so the name 'x' must not appear. The room configuration
// is all zero here, whereas a successful login presets it, for example to 720x576 and 30 frames.
TEST_F(DispatchTest, RoomLoginFailureStillReportsTheDefaults) {
    EXPECT_EQ(Calls{"OnEnterRoomRep(2,[],[],{id=0 app=0 uid=0 chair=0 max=0 cur=0 name='' verify=0 top=0 node='' "
                    "srv='' token='' mode=0 lock=0 rec=0 chat=1111 av=0 right=0 start=0 url='' desc='' remain=-1 "
                    "servers=[]},{000000 vote=0 00000 wnd=0 brd=0/0 rcv=0/0 0x0 br=0 fr=0 media=0},"
                    "{uid=0 acc=0 bind=0 seat=0 talk=0/0 term=1 off=0 type=0 right=0 level=0 sex=0 data=0 vnc=0 "
                    "share=0/0 mute=0 group=0 chat=0 wb=0 audio={op=0 id=0 st=0 has=0 name=''} video=[] ip='' "
                    "dept='' node='' name='' disp='' tel='' mob='' mail=''},{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0},"
                    "{node='1.2' av=0/0/''/{00000000-0000-0000-0000-000000000000} "
                    "vnc=0/0/''/{00000000-0000-0000-0000-000000000000} "
                    "wb=0/0/''/{00000000-0000-0000-0000-000000000000} "
                    "web=0/0/''/{00000000-0000-0000-0000-000000000000} file=0/''})"},
              Read("<cmd id=\"6601\" ver=\"1.2\"><Result val=\"2\" /><RoomInfo><Name val=\"x\" /></RoomInfo></cmd>"));
}

// Gives each section of the reply at least one value, so that a section read into the wrong record
// is noticed. Elements left out on purpose show the presets: the VNCServer has no CheckCode and
// gets 0, the WebDoc has no address and gets an empty one.
TEST_F(DispatchTest, RoomLoginReplyFillsEveryRecord) {
    const std::string xml =
        "<cmd id=\"6601\" ver=\"1.2\"><Result val=\"0\" /><UserSrvNodeID val=\"u\" />"
        "<NodeInfo><Node><NodeID val=\"n1\" /><NodeName val=\"Root\" /></Node>"
        "<Node><NodeID val=\"n2\" /><NodeName val=\"Sub\" /><ParentNodeID val=\"n1\" /></Node></NodeInfo>"
        "<DeptInfo><Dept><DeptID val=\"d1\" /><DeptName val=\"Sales\" /><ParentDeptID val=\"n2\" /></Dept></DeptInfo>"
        "<RoomInfo><Name val=\"Board\" /><Mode val=\"1\" /><Lock val=\"1\" /><EnableRecord val=\"1\" />"
        "<EnableChat val=\"0\" /><StartTime val=\"1000\" /><CurTime val=\"1600\" /><RemainTime val=\"30\" />"
        "<AttendUrl val=\"http://a\" /><ChairID val=\"9\" /><RoomDesc val=\"desc\" />"
        "<RoomConfig><EnableWB val=\"0\" /><EnableVote val=\"0\" /><EnableAVMix val=\"1\" /><WndMode val=\"2\" />"
        "<VideoBitrate val=\"800\" /></RoomConfig></RoomInfo>"
        "<AVSetting><UseSetting val=\"1\" /><VideoCodec val=\"5\" /><VideoSize val=\"7\" />"
        "<VideoEncoderMode val=\"1\" /><VideoQuality val=\"70\" /><VideoBitrate val=\"512000\" /></AVSetting>"
        "<UserInfo><AccessID val=\"3\" /><Right val=\"3\" /><DisplayName val=\"Me\" /><UserLevel val=\"2\" />"
        "<UserIP val=\"10.0.0.1\" /><Sex val=\"1\" /><EMail val=\"m@e\" /></UserInfo>"
        "<AVServer><AppID val=\"12\" /><CheckCode val=\"-5\" /><Addr val=\"TCP:a:1\" />"
        "<Guid val=\"{00000001-0002-0003-0405-060708090A0B}\" /></AVServer>"
        "<VNCServer><AppID val=\"13\" /><Addr val=\"TCP:v:1\" /></VNCServer>"
        "<WBDoc><AppID val=\"14\" /><CheckCode val=\"7\" /><Addr val=\"TCP:w:1\" /></WBDoc>"
        "<WebDoc><AppID val=\"15\" /></WebDoc><FilesServer><AppID val=\"30\" /><Addr val=\"TCP:f:1\" />"
        "</FilesServer></cmd>";
    // The start time is converted to the local clock: the server says the room began at 1000 and
    // it is now 1600, so 600 seconds have passed, and 1700000000 - 600 gives 1699999400. The two
    // bitrates stay apart: 800 from RoomConfig goes to the room configuration, 512000 from
    // AVSetting to the video settings. VideoSize 7 becomes 1280,720. EnableChat 0 clears just the
    // first of the four chat digits.
    EXPECT_EQ(Calls{"OnEnterRoomRep(0,[1:'n1':'Root':'';1:'n2':'Sub':'n1';],[2:'d1':'Sales':'n2';],"
                    "{id=0 app=0 uid=0 chair=9 max=0 cur=0 name='Board' verify=0 top=0 node='' srv='' token='' "
                    "mode=1 lock=1 rec=1 chat=0111 av=1 right=0 start=1699999400 url='http://a' desc='desc' "
                    "remain=30 servers=[]},"
                    "{011111 vote=0 11001 wnd=2 brd=16/16 rcv=16/16 720x576 br=800 fr=30 media=800},"
                    "{uid=0 acc=3 bind=0 seat=0 talk=0/0 term=1 off=0 type=0 right=3 level=2 sex=1 data=0 vnc=0 "
                    "share=0/0 mute=0 group=0 chat=0 wb=0 audio={op=0 id=0 st=0 has=0 name=''} video=[] "
                    "ip='10.0.0.1' dept='' node='' name='' disp='Me' tel='' mob='' mail='m@e'},"
                    "{5,1,0,70,512000,0,0,1280,720,0,0,0,0,0,0,0},"
                    "{node='1.2' av=12/-5/'TCP:a:1'/{00000001-0002-0003-0405-060708090A0B} "
                    "vnc=13/0/'TCP:v:1'/{00000000-0000-0000-0000-000000000000} "
                    "wb=14/7/'TCP:w:1'/{00000000-0000-0000-0000-000000000000} "
                    "web=15/0/''/{00000000-0000-0000-0000-000000000000} file=30/'TCP:f:1'})"},
              Read(xml));
}

TEST_F(DispatchTest, RoomVideoSizesFollowTheTable) {
    // Sizes 0 to 8 are the valid indexes. The entries 9 and -1 lie just outside on either side and
    // must fall back to 640x480 instead of reading past the table.
    const std::pair<int, std::string> sizes[] = {{0, "160,120"},   {1, "176,144"}, {2, "320,240"}, {3, "352,288"},
                                                 {4, "640,480"},   {5, "704,576"}, {6, "720,576"}, {7, "1280,720"},
                                                 {8, "1920,1080"}, {9, "640,480"}, {-1, "640,480"}};
    for (const auto& s : sizes) {
        auto calls = Read("<cmd id=\"6601\"><Result val=\"0\" /><AVSetting><UseSetting val=\"1\" /><VideoSize val=\"" +
                          std::to_string(s.first) + "\" /></AVSetting></cmd>");
        // Has to stop the test on failure, because calls[0] is read next.
        ASSERT_EQ(1u, calls.size());
        // Width and height are the eighth and ninth numbers of the settings, after seven zeros.
        // The ",0," that follows makes sure the height is matched to its end.
        EXPECT_NE(std::string::npos, calls[0].find("{0,0,0,0,0,0,0," + s.second + ",0,")) << s.first;
    }
    // A size that is not there leaves the setting at zero rather than reading another value.
    auto calls = Read("<cmd id=\"6601\"><Result val=\"0\" /><AVSetting><UseSetting val=\"4\" /></AVSetting></cmd>");
    // UseSetting 4 is chosen because 4 is also a valid size index: if it were taken for the size,
    // 640,480 would appear here.
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find("{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}"));
}

// The user list is read up to the first user that lacks a required element, and the users before
// that one are still reported. A bad user therefore also hides the good ones after it, unlike the
// server list of the login reply, where just the bad entry is dropped.
TEST_F(DispatchTest, EnteredUsersEndAtTheFirstIncompleteOne) {
    const std::string full =
        "<User><UserID val=\"5\" /><AccessID val=\"6\" /><Right val=\"3\" /><UserLevel val=\"1\" />"
        "<Name val=\"ann\" /><DisplayName val=\"Ann\" /><DataState val=\"2\" /><VNCState val=\"0\" />"
        "<SeatList val=\"4\" /><UserIP val=\"1.1.1.1\" /><Tel val=\"t\" /><UserType val=\"1\" /><Sex val=\"2\" />"
        "<Audio><ID val=\"0\" /><Name val=\"Mic\" /><State val=\"2\" /></Audio>"
        "<Audio><ID val=\"1\" /><Name val=\"Mic2\" /></Audio>"
        "<Video><ID val=\"1\" /><Name val=\"Cam\" /><State val=\"2\" /></Video>"
        "<Video><ID val=\"2\" /><Name val=\"Cam2\" /></Video>"
        "<PrivateTalk><DstUserID val=\"8\" /><State val=\"1\" /></PrivateTalk>"
        "<AudioShareID val=\"1\" /><TerminalType val=\"4\" /><EnableChat val=\"0\" /><GroupState val=\"1\" /></User>";
    // Repeated Audio elements fill one record, field by field: the second gives id 1 and name
    // 'Mic2', but has no State, so the 2 of the first one stays. Video elements are kept per id
    // and need a State, which is why camera 2 is missing.
    const std::string annText =
        "{uid=5 acc=6 bind=0 seat=4 talk=8/1 term=4 off=0 type=1 right=3 level=1 sex=2 data=2 vnc=0 share=1/0 "
        "mute=0 group=1 chat=0 wb=0 audio={op=0 id=1 st=2 has=1 name='Mic2'} "
        "video=[1={op=0 id=1 st=2 present=0 recv=0 name='Cam'};] ip='1.1.1.1' dept='' node='' name='ann' "
        "disp='Ann' tel='t' mob='' mail=''}";
    // Carries no optional element, so it shows the defaults: term=1 and chat=1, everything else
    // not named here zero or empty. The variants below are made from it by removing or adding a
    // single piece.
    const std::string minimal =
        "<User><UserID val=\"6\" /><Right val=\"2\" /><UserLevel val=\"0\" /><Name val=\"b\" />"
        "<DisplayName val=\"B\" /><DataState val=\"0\" /><VNCState val=\"0\" /></User>";
    const std::string bText =
        "{uid=6 acc=0 bind=0 seat=0 talk=0/0 term=1 off=0 type=0 right=2 level=0 sex=0 data=0 vnc=0 share=0/0 "
        "mute=0 group=0 chat=1 wb=0 audio={op=0 id=0 st=0 has=0 name=''} video=[] ip='' dept='' node='' name='b' "
        "disp='B' tel='' mob='' mail=''}";
    // Both users are reported in one call, in message order, and the first one's values do not
    // carry over into the second.
    EXPECT_EQ(Calls{"OnUserEnter([" + annText + ";" + bText + ";])"},
              Read("<cmd id=\"6602\">" + full + minimal + "</cmd>"));

    // Three users, the second without "Right": one user.
    std::string noRight = minimal;
    // 17 is the length of the removed element. The last user is complete and is still left out,
    // which proves that reading stops rather than skips.
    noRight.replace(noRight.find("<Right val=\"2\" />"), 17, "");
    EXPECT_EQ(Calls{"OnUserEnter([" + bText + ";])"},
              Read("<cmd id=\"6602\">" + minimal + noRight + minimal + "</cmd>"));

    // "PrivateTalk" without "State" ends the list before that user.
    std::string halfTalk = minimal;
    // 7 is the length of "</User>", so the element goes in just before the closing tag. An
    // optional element that is there but incomplete counts as an error, while a missing one does
    // not. The call is still made, with an empty list.
    halfTalk.insert(halfTalk.size() - 7, "<PrivateTalk><DstUserID val=\"8\" /></PrivateTalk>");
    EXPECT_EQ(Calls{"OnUserEnter([])"}, Read("<cmd id=\"6602\">" + halfTalk + minimal + "</cmd>"));

    // A name too long for its buffer ends the list too.
    std::string longName = minimal;
    // Replaces the 7 characters val="b" with a name of 600 characters. It is not cut short to fit:
    // the user is refused, and the list ends.
    longName.replace(longName.find("val=\"b\""), 7, "val=\"" + std::string(600, 'n') + "\"");
    EXPECT_EQ(Calls{"OnUserEnter([])"}, Read("<cmd id=\"6602\">" + longName + "</cmd>"));
}

// Command 6603 reads users by looser rules than 6602. DataState and VNCState are not needed, and a
// name of 600 characters leaves the name empty but keeps the user. DisplayName is still required,
// so user 10 is left out. The off=1 in the record tells the two kinds of user apart in the shared
// OnUserEnter call.
TEST_F(DispatchTest, OfflineUsersCarryTheirFlag) {
    EXPECT_EQ(Calls{"OnUserEnter([{uid=9 acc=0 bind=0 seat=2 talk=0/0 term=1 off=1 type=0 right=2 level=1 sex=0 "
                    "data=0 vnc=0 share=0/0 mute=0 group=0 chat=0 wb=0 audio={op=0 id=0 st=0 has=0 name=''} "
                    "video=[] ip='' dept='' node='' name='' disp='Zed' tel='' mob='' mail=''};])"},
              Read("<cmd id=\"6603\"><User><UserID val=\"9\" /><Right val=\"2\" /><UserLevel val=\"1\" />"
                   "<Name val=\"" +
                   std::string(600, 'z') +
                   "\" /><DisplayName val=\"Zed\" /><SeatList val=\"2\" /></User>"
                   "<User><UserID val=\"10\" /><Right val=\"2\" /><UserLevel val=\"1\" /><Name val=\"n\" /></User>"
                   "</cmd>"));
}

// For these commands a missing element either stops the call or is replaced by a default, and the
// cases fix which. A knock needs the user, the display name and the online flag, and a leave needs
// the user. A closed room without a reason is still announced, with 0, since the client has to act
// on it.
TEST_F(DispatchTest, ParticipantNotices) {
    // In command 6608 one incomplete Video discards the whole message, even the complete Audio
    // before it. Two Video entries with the same id become one, and the later wins: op=2 and name
    // 'b'. A kick with KickID 0 is ignored. An empty 6611 gives 255 and -1, the first being -1 in
    // an unsigned byte.
    ExpectCalls({
        {"<cmd id=\"6504\"><UserID val=\"4\" /></cmd>", {"OnAllowKnockUserNotify(4,0)"}},
        {"<cmd id=\"6604\"><UserID val=\"4\" /><DisplayName val=\"Kim\" /><Online val=\"1\" /></cmd>",
         {"OnKnockUserNotify(4,'Kim',1)"}},
        {"<cmd id=\"6604\"><UserID val=\"4\" /><DisplayName val=\"Kim\" /></cmd>", {}},
        {"<cmd id=\"6604\"><UserID val=\"4\" /><Online val=\"1\" /></cmd>", {}},
        {"<cmd id=\"6605\"><UserID val=\"4\" /></cmd>", {"OnUserLeave(4)"}},
        {"<cmd id=\"6605\" />", {}},
        {"<cmd id=\"6606\"><KickID val=\"1\" /><UserID val=\"4\" /></cmd>", {"OnUserKicked(1,4)"}},
        {"<cmd id=\"6606\"><KickID val=\"0\" /><UserID val=\"4\" /></cmd>", {}},
        {"<cmd id=\"6607\"><Reason val=\"3\" /></cmd>", {"OnCloseRoom(3)"}},
        {"<cmd id=\"6607\" />", {"OnCloseRoom(0)"}},
        {"<cmd id=\"6608\"><UserID val=\"4\" /><Audio><Operation val=\"1\" /><ID val=\"2\" /><Name val=\"M\" />"
         "</Audio><Video><ID val=\"1\" /></Video></cmd>",
         {}},
        {"<cmd id=\"6608\"><UserID val=\"4\" /><Video><Operation val=\"1\" /><ID val=\"1\" /><Name val=\"a\" />"
         "</Video><Video><Operation val=\"2\" /><ID val=\"1\" /><Name val=\"b\" /></Video></cmd>",
         {"OnUserAVInfoState(4,0,1,{op=0 id=0 st=0 has=0 name=''},"
          "[1={op=2 id=1 st=0 present=1 recv=0 name='b'};])"}},
        {"<cmd id=\"6608\"><Video><ID val=\"1\" /><Name val=\"a\" /></Video></cmd>", {}},
        {"<cmd id=\"6611\"><ChairRight val=\"3\" /><Result val=\"0\" /></cmd>", {"OnReqChairRightRet(3,0)"}},
        {"<cmd id=\"6611\" />", {"OnReqChairRightRet(255,-1)"}},
    });
}

// A state message carries any subset of a user's states, and each one present leads to its own
// call. The order of the calls is set by the processor, not by the message.
TEST_F(DispatchTest, UserStateCallsComeInOrderAndOnlyForWhatIsThere) {
    EXPECT_EQ(Calls{"OnUserDataState(7,2)"},
              Read("<cmd id=\"6609\"><UserID val=\"7\" /><DataState val=\"2\" /></cmd>"));
    // Without a UserID there is nobody to apply the states to, so nothing is reported.
    EXPECT_EQ(Calls{}, Read("<cmd id=\"6609\"><Right val=\"3\" /><DataState val=\"2\" /></cmd>"));
    // An id of -1 is refused as if it were missing, even though it is a readable number.
    EXPECT_EQ(Calls{}, Read("<cmd id=\"6609\"><UserID val=\"-1\" /><Right val=\"3\" /></cmd>"));
    // The elements stand in exactly the reverse order of the expected calls, with UserID last, so
    // code that reported states as it met them would fail. Videos come out by ascending id, 1
    // before 2, and video 3 is dropped for want of a State. The parentheses around the expected
    // list are needed because the preprocessor would otherwise split the macro's arguments at its
    // commas.
    EXPECT_EQ(
        (Calls{"OnUserAudioState(7,0,2)",
               "OnUserVideoState(7,[1={op=0 id=1 st=2 present=0 recv=0 name=''};2={op=0 id=2 st=0 present=0 recv=0 "
               "name=''};])",
               "OnUserDataState(7,1)", "OnUserVNCState(7,2)", "OnUserWBMarkState(7,2)", "OnOpenVideoResult(7,5)",
               "OnUserPrivateTalkState(3,7,8,1)", "OnUserMediaShare(7,1,0)", "OnUserAudioOutMute(7,1)",
               "OnUserRight(7,3)", "OnUserEnableChat(7,0)", "OnUserGroupStateMsg(7,2)",
               "OnUserUpdateInfo({uid=7 acc=0 bind=0 seat=0 talk=0/0 term=1 off=0 type=0 right=0 level=0 sex=1 "
               "data=0 vnc=0 share=0/0 mute=0 group=0 chat=0 wb=0 audio={op=0 id=0 st=0 has=0 name=''} video=[] "
               "ip='' dept='' node='' name='' disp='New' tel='' mob='' mail=''})"}),
        Read("<cmd id=\"6609\"><Info><Sex val=\"1\" /><DisplayName val=\"New\" /></Info><GroupState val=\"2\" />"
             "<EnableChat val=\"0\" /><Right val=\"3\" /><AudioOutMute val=\"1\" /><VideoShareID val=\"0\" />"
             "<AudioShareID val=\"1\" /><PrivateTalk><OptUserID val=\"3\" /><DstUserID val=\"8\" />"
             "<State val=\"1\" /></PrivateTalk><Result val=\"5\" /><WBMarkState val=\"2\" /><VNCState val=\"2\" />"
             "<DataState val=\"1\" /><Video><ID val=\"2\" /><State val=\"0\" /></Video><Video><ID val=\"1\" />"
             "<State val=\"2\" /></Video><Video><ID val=\"3\" /></Video><Audio><ID val=\"0\" /><State val=\"2\" />"
             "</Audio><UserID val=\"7\" /></cmd>"));
    // Incomplete groups make no call: AudioShareID needs VideoShareID beside it, Audio needs a
    // State, and PrivateTalk needs OptUserID. Each is skipped quietly.
    EXPECT_EQ(Calls{}, Read("<cmd id=\"6609\"><UserID val=\"7\" /><AudioShareID val=\"1\" /><Audio><ID val=\"0\" />"
                            "</Audio><PrivateTalk><DstUserID val=\"8\" /><State val=\"1\" /></PrivateTalk></cmd>"));
}

// Room state works like user state: the elements of command 6610 are sent in reverse, and the
// calls still come from mode to file sending. An empty 6610 causes no call, because absent
// switches must not be taken for 0.
TEST_F(DispatchTest, RoomStateChatAndLayout) {
    // Chat with SrcUserType 7 makes two calls, first OnLiveUser and then the message, and without
    // a Text just the first. A missing color is 4294967295. A layout needs Mode and skips a Video
    // with user 0. A notice is read from inside Data, so a Duration or Content placed outside it
    // has no effect. For command 6618, ID 1 leads to OnCloseRoomNotify and others, or none, to
    // OnSysMsg; a missing Type becomes 1, and without Msg nothing is reported.
    ExpectCalls({
        {"<cmd id=\"6610\"><EnableSendFile val=\"0\" /><EnablePubChat val=\"1\" /><EnableP2PChat val=\"0\" />"
         "<EnableChat val=\"1\" /><EnableRecord val=\"1\" /><Lock val=\"1\" /><Mode val=\"2\" /></cmd>",
         {"OnSetRoomMode(2)", "OnSetRoomLock(1)", "OnSetRoomRecord(1)", "OnRoomEnableChat(1)", "OnRoomEnableP2PChat(0)",
          "OnRoomEnablePubChat(1)", "OnRoomEnableSendFile(0)"}},
        {"<cmd id=\"6610\" />", {}},
        {"<cmd id=\"6612\"><SrcUserID val=\"5\" /><DstUserID val=\"0\" /><SrcUserType val=\"7\" />"
         "<SrcLiveUserId val=\"77\" /><SrcLiveUserName val=\"viewer\" /><Color val=\"255\" /><Text val=\"hey\" />"
         "</cmd>",
         {"OnLiveUser(5,77,'viewer')", "OnChatMsg(5,0,255,'hey',nofont,12,77,'viewer')"}},
        {"<cmd id=\"6612\"><SrcUserID val=\"5\" /><DstUserID val=\"0\" /><Text val=\"hey\" />"
         "<Font Name=\"Courier New\" Height=\"-14\" /></cmd>",
         {"OnChatMsg(5,0,4294967295,'hey',{'Courier New' w=0 h=-14 wt=0 u=0 s=0 cs=0 i=0 pf=48},12,0,null)"}},
        {"<cmd id=\"6612\"><SrcUserID val=\"5\" /><DstUserID val=\"0\" /><SrcUserType val=\"7\" />"
         "<SrcLiveUserId val=\"77\" /></cmd>",
         {"OnLiveUser(5,77,null)"}},
        {"<cmd id=\"6612\"><DstUserID val=\"0\" /><Text val=\"hey\" /></cmd>", {}},
        {"<cmd id=\"6613\"><Full val=\"1\" /></cmd>", {}},
        {"<cmd id=\"6613\"><Mode val=\"3\" /><Video><UserID val=\"0\" /><Pos val=\"1\" /></Video>"
         "<Video><UserID val=\"9\" /><MediaID val=\"1\" /><Pos val=\"2\" /></Video></cmd>",
         {"OnWndState({3,0,0,0,0,0},[9/1/2;],1)"}},
        {"<cmd id=\"6614\" />", {"OnSilentNotify()"}},
        {"<cmd id=\"6615\"><Duration val=\"5\" /><Data><Content val=\"News\" /></Data></cmd>",
         {"OnMeetingCharNotify('News',-1,4294967295)"}},
        {"<cmd id=\"6615\"><Content val=\"News\" /></cmd>", {}},
        {"<cmd id=\"6616\"><SrcUserID val=\"3\" /><FileInfo><Name val=\"f\" /><Size val=\"10\" /></FileInfo></cmd>",
         {"OnSendFileNotify(3,{00000000-0000-0000-0000-000000000000},'f',10,4294967295,0,'')"}},
        {"<cmd id=\"6616\"><SrcUserID val=\"3\" /><FileInfo><Size val=\"10\" /></FileInfo></cmd>", {}},
        {"<cmd id=\"6617\" />", {"OnRoomLockedWaiting()"}},
        {"<cmd id=\"6618\"><ID val=\"1\" /><Type val=\"4\" /><Msg val=\"bye\" /></cmd>",
         {"OnCloseRoomNotify(4,'bye')"}},
        {"<cmd id=\"6618\"><ID val=\"2\" /><Type val=\"4\" /><Msg val=\"hi\" /></cmd>", {"OnSysMsg(4,'hi')"}},
        {"<cmd id=\"6618\"><Msg val=\"hi\" /></cmd>", {"OnSysMsg(1,'hi')"}},
        {"<cmd id=\"6618\"><ID val=\"1\" /></cmd>", {}},
    });
}

// One message can carry several items, and items 2, 3 and 4 each hold a part of the play
// information. The parts are gathered and reported in a single call after the last item, not one
// call per item.
TEST_F(DispatchTest, RoomDataItems) {
    // That closing call is made even if no item brought play information, as for item 5, and then
    // has empty times and state 0. A state that is not wholly a number, such as "2x", also counts
    // as 0. For command 6620 each missing value keeps its preset: a lone Width of 320 turns
    // 640x480 into 320x480 and changes nothing else.
    ExpectCalls({
        {"<cmd id=\"6619\"><DataItem><ItemID val=\"2\" /><RoomData><currTimer val=\"00:05\" /></RoomData></DataItem>"
         "<DataItem><ItemID val=\"3\" /><RoomData><totalTimer val=\"10:00\" /></RoomData></DataItem>"
         "<DataItem><ItemID val=\"4\" /><RoomData><PlayState val=\"2\" /></RoomData></DataItem></cmd>",
         {"OnSyncShareMediaPlayInfo('00:05','10:00',2)"}},
        {"<cmd id=\"6619\"><DataItem><ItemID val=\"4\" /><RoomData><PlayState val=\"2x\" /></RoomData></DataItem>"
         "</cmd>",
         {"OnSyncShareMediaPlayInfo('','',0)"}},
        // An item without its data ends the message before the play information.
        {"<cmd id=\"6619\"><DataItem><ItemID val=\"1\" /><RoomData /></DataItem><DataItem><ItemID val=\"9\" />"
         "</DataItem></cmd>",
         {"OnCloseShareMediaPage()"}},
        {"<cmd id=\"6619\"><DataItem><ItemID val=\"5\" /><RoomData><AllowAllWBMark val=\"2\" /></RoomData>"
         "</DataItem></cmd>",
         {"OnSyncShareMediaPlayInfo('','',0)"}},
        {"<cmd id=\"6620\" />", {"OnAVMixParamRep({8,0},{640x480,10,3,1,64000,80,10})"}},
        {"<cmd id=\"6620\"><Video><Width val=\"320\" /></Video></cmd>",
         {"OnAVMixParamRep({8,0},{320x480,10,3,1,64000,80,10})"}},
        {"<cmd id=\"6622\"><DateTime><Pos val=\"1\" /></DateTime></cmd>", {}},
        {"<cmd id=\"6622\"><DateTime><Color val=\"5\" /></DateTime><UserName><Pos val=\"2\" /></UserName></cmd>",
         {"OnOSDParamNoitfy({0,0,5,2,0,0})"}},
    });
}

// Group rooms without a RoomID are skipped and the rest are still read, so room 101 is reported
// although the entry before it is bad. If no room is left, no call is made at all.
TEST_F(DispatchTest, GroupRoomsAndMeetingDetails) {
    // The tick 123456 comes from the fixed clock and is set for created rooms only; the room a
    // user enters keeps 0. Entering needs RoomID, RoomSrvNodeID, Token and SrvAddr. The meeting
    // name marks the limit of its buffer: 511 characters arrive whole, 512 give an empty name
    // instead of a cut one, and the call is made in both cases.
    ExpectCalls({
        {"<cmd id=\"6623\"><RoomInfo><RoomID val=\"100\" /><Theme val=\"A\" /><Creator val=\"5\" />"
         "<Duration val=\"30\" /><EnableJoin val=\"0\" /></RoomInfo><RoomInfo><Theme val=\"skip\" /></RoomInfo>"
         "<RoomInfo><RoomID val=\"101\" /></RoomInfo></cmd>",
         {"OnCreateGroupRoomMsg([{id=100 creator=5 tick=123456 dura=30 max=-1 join=0 leave=1 theme='A' srv='' "
          "addr='' token=''};{id=101 creator=0 tick=123456 dura=0 max=-1 join=1 leave=1 theme='' srv='' addr='' "
          "token=''};])"}},
        {"<cmd id=\"6623\"><RoomInfo><Theme val=\"A\" /></RoomInfo></cmd>", {}},
        {"<cmd id=\"6624\"><RoomID val=\"100\" /><SrcUserID val=\"5\" /><Theme val=\"A\" /><RoomSrvNodeID val=\"s\" />"
         "<Right val=\"2\" /><Token val=\"t\" /><SrvAddr val=\"TCP:g:1\" /></cmd>",
         {"OnUserEnterGroupRoomRep(5,{id=100 creator=0 tick=0 dura=0 max=-1 join=1 leave=1 theme='A' srv='s' "
          "addr='TCP:g:1' token='t'},2)"}},
        {"<cmd id=\"6624\"><RoomID val=\"100\" /><RoomSrvNodeID val=\"s\" /><SrvAddr val=\"TCP:g:1\" /></cmd>", {}},
        {"<cmd id=\"6624\"><RoomSrvNodeID val=\"s\" /><Token val=\"t\" /><SrvAddr val=\"a\" /></cmd>", {}},
        {"<cmd id=\"6625\" />", {}},
        {"<cmd id=\"6626\"><SrcUserID val=\"5\" /></cmd>", {"OnUserEnterMainRoomRep(5)"}},
        {"<cmd id=\"6627\"><Name val=\"" + std::string(512, 'n') + "\" /></cmd>", {"OnModifyMeetingName('')"}},
        {"<cmd id=\"6627\"><Name val=\"" + std::string(511, 'n') + "\" /></cmd>",
         {"OnModifyMeetingName('" + std::string(511, 'n') + "')"}},
        {"<cmd id=\"6628\" />", {"OnModifyMeetingDesc('')"}},
        {"<cmd id=\"6629\"><VoteID val=\"3\" /><UserID val=\"4\" /></cmd>", {"OnMeetingVoting(3,4)"}},
        {"<cmd id=\"6630\"><AutoBrdAudio val=\"1\" /></cmd>", {}},
    });
}

// Relays from user 1, the host.
class RelayTest : public DispatchTest {
protected:
    void SetUp() override {
        // Must come first, since it initializes the processor. Without the right given next, the
        // device control cases sent by user 1 would produce no calls.
        DispatchTest::SetUp();
        m_processor.SenderRights().SetUserRight(1, CConfSenderRights::kHostRight);
    }
    // The envelope names sender and receiver and stands beside the inner msg, not inside it. The
    // inner msg has an id of its own, which selects what is relayed.
    static std::string Relay(const std::string& envelope, const std::string& msg) {
        return "<cmd id=\"6700\">" + envelope + msg + "</cmd>";
    }
};

// The envelope is checked before the inner message. SrcUserID is required; a missing DstUserID
// takes the sender's id, so user 5 alone gives (5,5). A -1 in either place stops the message,
// which keeps "missing" and "invalid" apart for the receiver.
TEST_F(RelayTest, EnvelopeAndSubNumbers) {
    // Used wherever the envelope is not the subject. User 1 holds the host right, so an empty
    // result in these cases is due to the content or the number and not to a lack of rights.
    const std::string from1 = "<SrcUserID val=\"1\" /><DstUserID val=\"2\" />";
    // Some parts have defaults and others are required. A roll call needs its GUID but lasts 15 if
    // no Duration is given. A vote keeps only items with a Type and at least one usable option,
    // and option counts start at 0 even if the message says 9. In a vote result Giveup 1 drops the
    // answers, and a Ret without both Item and Sel is skipped. Texts that are too long are left
    // empty or, in a device list, left out, while the rest is used.
    ExpectCalls({
        {Relay("<DstUserID val=\"2\" />", "<msg id=\"6718\" />"), {}},
        {Relay("<SrcUserID val=\"5\" />", "<msg id=\"6718\" />"), {"OnAudioParamReq(5,5)"}},
        {Relay("<SrcUserID val=\"-1\" /><DstUserID val=\"2\" />", "<msg id=\"6718\" />"), {}},
        {Relay("<SrcUserID val=\"5\" /><DstUserID val=\"-1\" />", "<msg id=\"6718\" />"), {}},
        {Relay(from1, ""), {}},
        {Relay(from1, "<msg />"), {}},
        {Relay(from1, "<msg id=\"6703\" />"), {}},
        {Relay(from1, "<msg id=\"6744\" />"), {}},
        {Relay(from1, "<msg id=\"6708\" />"), {"OnCameraParamReq(1,2)"}},
        {Relay(from1, "<msg id=\"6737\" />"), {"OnVideoParamReq(1,2)"}},
        {Relay(from1, "<msg id=\"6701\" />"), {}},
        {Relay(from1, "<msg id=\"6702\"><cmd val=\"3\" /></msg>"), {"OnControlCamera(1,2,3,0)"}},
        {Relay(from1, "<msg id=\"6702\"><ID val=\"3\" /></msg>"), {}},
        {Relay(from1, "<msg id=\"6705\"><Width val=\"320\" /></msg>"),
         {"OnSetVideoParam(1,2,1,{0,0,0,0,0,0,0,320,0,0,0,0,0,0,0,0})"}},
        {Relay(from1, "<msg id=\"6706\" />"),
         {"OnTransDataFileStatus(1,2,{00000000-0000-0000-0000-000000000000},255)"}},
        {Relay(from1, "<msg id=\"6707\" />"), {}},
        {Relay(from1, "<msg id=\"6735\"><AEC val=\"1\" /></msg>"),
         {"OnSetAudioParam(1,2,{0,0,0,0,0,0,0,1,0,0,0,0,0,1})"}},
        {Relay(from1, "<msg id=\"6710\"><Name val=\"" + std::string(300, 'c') + "\" /><Port val=\"2\" /></msg>"),
         {"OnSetCameraParam(1,2,{media=0 name='' 0,0,2,0,0})"}},
        {Relay(from1,
               "<msg id=\"6719\"><PlayDevice val=\"" + std::string(600, 'p') + "\" /><PlayDevice val=\"ok\" /></msg>"),
         {"OnAudioParamRep(1,2,{{0,0,0,0,0,0,0,0,0,0,0,0,0,1} play=['ok';] cap=[]})"}},
        {Relay(from1, "<msg id=\"6720\"><MaxVideoWidth val=\"8\" /><paramitem><Width val=\"1\" /></paramitem></msg>"),
         {"OnVideoParamRep(1,2,{8,-1,-1,-1,-1,-1,-1 items=[]})"}},
        {Relay(from1, "<msg id=\"6721\"><GUID val=\"{00000001-0000-0000-0000-000000000000}\" /></msg>"),
         {"OnStartQuickRollCall(1,{00000001-0000-0000-0000-000000000000},15)"}},
        {Relay(from1, "<msg id=\"6721\"><Duration val=\"5\" /></msg>"), {}},
        {Relay(from1, "<msg id=\"6722\" />"), {}},
        {Relay(from1, "<msg id=\"6723\" />"), {}},
        {Relay(from1, "<msg id=\"6738\"><UserID val=\"9\" /><MediaID val=\"2\" /><RemainTime val=\"0\" /></msg>"), {}},
        {Relay(from1, "<msg id=\"6738\"><UserID val=\"9\" /><RemainTime val=\"5\" /></msg>"), {}},
        {Relay(from1,
               "<msg id=\"6739\"><ID val=\"3\" /><Name val=\"V\" /><Item><Type val=\"1\" />"
               "<Cont val=\"no options\" /></Item><Item><Type val=\"1\" /><Cont val=\"q\" /><Opt />"
               "<Opt><Text val=\"o\" /><Count val=\"9\" /></Opt></Item><Item><Cont val=\"c\" />"
               "<Opt><Text val=\"o\" /></Opt></Item></msg>"),
         {"OnStartVote(1,{id=3 creator=0 name='V' desc='' dura=15 remem=0 voted=0 giveup=0 "
          "items=[1:'q'('o'#0,);]})"}},
        {Relay(from1, "<msg id=\"6740\" />"), {}},
        {Relay(from1, "<msg id=\"6741\"><ID val=\"-1\" /></msg>"), {"OnCloseVote(1,4294967295)"}},
        {Relay(from1,
               "<msg id=\"6743\"><ID val=\"3\" /><Giveup val=\"1\" /><Ret><Item val=\"0\" /><Sel val=\"1\" />"
               "</Ret></msg>"),
         {"OnVoteResult(1,3,1,[])"}},
        {Relay(from1,
               "<msg id=\"6743\"><ID val=\"3\" /><Ret><Item val=\"0\" /></Ret><Ret><Sel val=\"1\" /></Ret>"
               "<Ret><Item val=\"1\" /><Sel val=\"0\" /></Ret></msg>"),
         {"OnVoteResult(1,3,0,[1:0,;])"}},
    });
}

// The right to control devices depends on what earlier messages said about the sender, so the
// order of the Read calls is part of the test. It goes from the initial host, through a new room
// login, to a host who leaves.
TEST_F(RelayTest, DeviceControlIsActedOnOnlyFromTheHostOrTheChair) {
    // Each entry is the least content that yields a call from an allowed sender. That matters: a
    // message that is ignored for being incomplete would pass the refusal checks below without
    // testing any right.
    const std::string controls[] = {"<msg id=\"6702\"><cmd val=\"1\" /></msg>", "<msg id=\"6705\" />",
                                    "<msg id=\"6707\"><VVDev val=\"1\" /></msg>", "<msg id=\"6710\" />",
                                    "<msg id=\"6735\" />"};
    auto from = [](int user) { return "<SrcUserID val=\"" + std::to_string(user) + "\" /><DstUserID val=\"2\" />"; };
    // User 5 is an attendee, user 6 unknown, user 9 will be the chair.
    Read(
        "<cmd id=\"6602\"><User><UserID val=\"5\" /><Right val=\"2\" /><UserLevel val=\"0\" /><Name val=\"a\" />"
        "<DisplayName val=\"A\" /><DataState val=\"2\" /><VNCState val=\"0\" /></User></cmd>");
    // Three kinds of sender are refused here: a known user with right 2, one the processor has not
    // heard of, and user 9, who is not the chair yet.
    for (const std::string& msg : controls) {
        // Only the number of calls is compared, as the five controls lead to different callbacks.
        // This line also proves that the message is complete, which gives the refusals after it
        // their meaning.
        EXPECT_EQ(1u, Read(Relay(from(1), msg)).size()) << msg;
        EXPECT_EQ(Calls{}, Read(Relay(from(5), msg))) << msg;
        EXPECT_EQ(Calls{}, Read(Relay(from(6), msg))) << msg;
        EXPECT_EQ(Calls{}, Read(Relay(from(9), msg))) << msg;
    }
    // Requests for parameters need no right.
    EXPECT_EQ(Calls{"OnVideoParamReq(5,2)"}, Read(Relay(from(5), "<msg id=\"6737\" />")));

    // The room names user 9 its chair; user 5 becomes host by a state change.
    Read("<cmd id=\"6601\"><Result val=\"0\" /><RoomInfo><ChairID val=\"9\" /></RoomInfo></cmd>");
    // Has to follow the login reply, which clears the rights gathered so far; sent before it, user
    // 5's new right would be lost.
    Read("<cmd id=\"6609\"><UserID val=\"5\" /><Right val=\"3\" /></cmd>");
    // The same five messages now give the opposite result for users 5 and 9, so nothing but the
    // stored rights can have made the difference.
    for (const std::string& msg : controls) {
        EXPECT_EQ(1u, Read(Relay(from(9), msg)).size()) << msg;
        EXPECT_EQ(1u, Read(Relay(from(5), msg)).size()) << msg;
        // A new room login forgot the former host.
        EXPECT_EQ(Calls{}, Read(Relay(from(1), msg))) << msg;
    }
    // A host that left has no right any more.
    Read("<cmd id=\"6605\"><UserID val=\"5\" /></cmd>");
    // One control is enough here, since the loops above have shown that all five follow the same
    // rule.
    EXPECT_EQ(Calls{}, Read(Relay(from(5), controls[0])));
}

// The state decides which rule applies. For 0 and 1 the sender just has to be a known user; for 2
// and 3 it must be sharing its screen or be the host.
TEST_F(RelayTest, RemoteControlRequestsFromAnyoneGrantsOnlyFromTheSharer) {
    // Builds a relay of message 6701 to user 2, so that the checks below differ only in the sender
    // and the state.
    auto vnc = [](int src, int state) {
        return Relay("<SrcUserID val=\"" + std::to_string(src) + "\" /><DstUserID val=\"2\" />",
                     "<msg id=\"6701\"><state val=\"" + std::to_string(state) + "\" /></msg>");
    };
    Read(
        "<cmd id=\"6602\"><User><UserID val=\"5\" /><Right val=\"2\" /><UserLevel val=\"0\" /><Name val=\"a\" />"
        "<DisplayName val=\"A\" /><DataState val=\"0\" /><VNCState val=\"0\" /></User></cmd>");
    EXPECT_EQ(Calls{"OnVNCControlState(5,2,1)"}, Read(vnc(5, 1)));
    EXPECT_EQ(Calls{"OnVNCControlState(5,2,0)"}, Read(vnc(5, 0)));
    // User 5 is known but entered with VNCState 0, so it has no screen of its own to hand out;
    // states 2 and 3 are both refused.
    EXPECT_EQ(Calls{}, Read(vnc(5, 2)));
    EXPECT_EQ(Calls{}, Read(vnc(5, 3)));
    EXPECT_EQ(Calls{}, Read(vnc(6, 1)));  // not in the room
    // The host may send state 2 without sharing anything, thanks to the right set in SetUp.
    EXPECT_EQ(Calls{"OnVNCControlState(1,2,2)"}, Read(vnc(1, 2)));
    // Once user 5 shares its screen it may hand control out.
    Read("<cmd id=\"6609\"><UserID val=\"5\" /><VNCState val=\"2\" /></cmd>");
    // The same message was refused above; only the VNCState 2 reported in between has changed.
    EXPECT_EQ(Calls{"OnVNCControlState(5,2,2)"}, Read(vnc(5, 2)));
    Read("<cmd id=\"6609\"><UserID val=\"5\" /><VNCState val=\"0\" /></cmd>");
    // The permission ends together with the sharing. It follows the latest VNCState and is not
    // kept from an earlier one.
    EXPECT_EQ(Calls{}, Read(vnc(5, 2)));
}

}  // namespace
