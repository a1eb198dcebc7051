// The server's writers read back through the client's own processor: what the
// local server sends is what the client reads.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conference/fakesessionmanager.h"
#include "conference/recordingcallback.h"
#include "conferencepeerwriter.h"

namespace {

using conferencepeer::ConferencePeerWriter;

// Encoding goes through the processor's own framer, so the frame is written by the same object
// that then takes it apart. Members are built in order and destroyed in reverse, so `sessions`
// exists before `processor` and outlives it.
struct ReadBack {
    FakeSessionManager sessions;
    CConfMsgProcessor processor;
    RecordingCallback callback;
    ReadBack() { processor.Init(&sessions); }

    // Gives the callbacks that this one message caused, as the recorder's text. A failed encoding
    // is reported without ending the test, and what there is of the frame, possibly nothing, is
    // still processed.
    std::vector<std::string> Read(const TiXmlElement& message) {
        char* frame = nullptr;
        int length = 0;
        EXPECT_EQ(1, processor.Framer().Encode(message, &frame, &length));
        std::vector<BYTE> copy(frame, frame + length);
        // The recorder adds up calls, so without this a second Read on the same object would also
        // return those of the first.
        callback.calls.clear();
        processor.ProcessMsg(copy.data(), static_cast<DWORD>(copy.size()), &callback);
        return callback.calls;
    }
};

// TinyXML's stream output has no indentation or line breaks, so the result can be compared with a
// one-line literal, child order included.
std::string Text(const TiXmlElement& e) {
    std::string s;
    s << e;
    return s;
}

// Exact text is compared here, which pins element order and spelling: the room is `RoomID` in the
// log-in reply but `RoomId` in the transfer reply.
TEST(ConferencePeerWriter, FrontRepliesHaveTheirKnownForm) {
    conferencepeer::RoomGrant grant;
    grant.roomId = 5001;
    grant.roomNodeId = "n";
    grant.userRight = 3;
    grant.verifyMode = 1;
    grant.roomUserId = 1001;
    grant.roomSrvNodeId = "r";
    grant.token = "T";
    grant.description = "d";
    grant.servers.push_back({"TCP:127.0.0.1:1089", u"S"});
    EXPECT_EQ(
        "<cmd id=\"30015\"><Result val=\"0\" /><RoomNodeID val=\"n\" /><RoomID val=\"5001\" /><UserRight val=\"3\" />"
        "<RoomVerifyMode val=\"1\" /><RoomUserID val=\"1001\" /><RoomSrvNodeID val=\"r\" /><Token val=\"T\" />"
        "<RoomDesc val=\"d\" /><Server><SrvAddr val=\"TCP:127.0.0.1:1089\" /><SrvName val=\"S\" /></Server></cmd>",
        Text(ConferencePeerWriter::FrontRoomLoginRep(30015, 0, grant)));
    // The same filled grant is passed with a non-zero result, and none of it may appear: a refusal
    // carries the result alone.
    EXPECT_EQ("<cmd id=\"30005\"><Result val=\"8450\" /></cmd>",
              Text(ConferencePeerWriter::FrontRoomLoginRep(30005, 8450, grant)));
    EXPECT_EQ("<cmd id=\"30013\"><Result val=\"0\" /><RoomId val=\"5003\" /></cmd>",
              Text(ConferencePeerWriter::TransferRoomIDRep(0, 5003)));
}

// One reader takes all the replies in turn, so each must also read correctly after the ones before
// it.
TEST(ConferencePeerWriter, EveryReplyReadsBackThroughTheClient) {
    ReadBack r;
    conferencepeer::RoomGrant grant;
    grant.roomId = 7;
    grant.roomUserId = 9;
    grant.userRight = 2;
    grant.verifyMode = 2;
    grant.token = "tok";
    grant.servers.push_back({"TCP:127.0.0.1:5", u"srv"});
    RoomInfo listed;
    listed.RoomID = 7;
    listed.RoomAppID = 11;
    listed.MaxUserCount = 10;
    listed.CurUserCount = 2;
    // The non-ASCII letter makes the name go through the conversion from UTF-16 to the wire and
    // back.
    listed.Name = u"Räume";

    // Expected values differ from the arguments where the result is an error. Result 8449 reads
    // back as user 0 with an empty node although 1001 and 'node' were passed, and result 8469
    // gives room 4294967295, the largest 32-bit value, not the 0 passed.
    struct Case {
        TiXmlElement message;
        std::string expected;
    } cases[] = {
        {ConferencePeerWriter::FrontUserLoginRep(0, "node", 1001), "OnFrontUserLoginRep(0,{1001 'node'})"},
        {ConferencePeerWriter::FrontUserLoginRep(8449, "node", 1001), "OnFrontUserLoginRep(8449,{0 ''})"},
        {ConferencePeerWriter::FrontRoomListRep(0, "node", {listed}),
         "OnFrontRoomListRep(0,[{id=7 app=11 uid=0 chair=0 max=10 cur=2 name='Räume' verify=0 top=1 node='node' "
         "srv='' token='' mode=0 lock=0 rec=0 chat=0000 av=0 right=0 start=0 url='' desc='' remain=-1 servers=[]};])"},
        {ConferencePeerWriter::FrontRoomLoginRep(30005, 0, grant),
         "OnFrontRoomLoginRep(0,{id=7 app=0 uid=9 chair=0 max=0 cur=0 name='' verify=2 top=1 node='' srv='' "
         "token='tok' mode=0 lock=0 rec=0 chat=0000 av=0 right=2 start=0 url='' desc='' remain=-1 "
         "servers=['TCP:127.0.0.1:5':'srv';]})"},
        {ConferencePeerWriter::TransferRoomIDRep(8469, 0), "OnTransferRoomIDRep(8469,4294967295)"},
        {ConferencePeerWriter::ResultOnly(30009, 0), "OnFrontRoomLoginOutRep()"},
        {ConferencePeerWriter::UserLeave(12), "OnUserLeave(12)"},
        {ConferencePeerWriter::UserKicked(1, 12), "OnUserKicked(1,12)"},
        {ConferencePeerWriter::CloseRoom(3), "OnCloseRoom(3)"},
        {ConferencePeerWriter::ChairRightRet(3, 8471), "OnReqChairRightRet(3,8471)"},
        {ConferencePeerWriter::MeetingVoting(4, 12), "OnMeetingVoting(4,12)"},
    };
    for (Case& c : cases) {
        const std::vector<std::string> calls = r.Read(c.message);
        // Exactly one callback per message: none means the client ignored it, and `calls[0]` below
        // needs one.
        ASSERT_EQ(1u, calls.size()) << Text(c.message);
        EXPECT_EQ(c.expected, calls[0]);
    }
}

TEST(ConferencePeerWriter, ParticipantsKeepTheirChannelsAndStates) {
    ReadBack r;
    RoomUserInfo u;
    u.UserID = 1002;
    u.Right = 2;
    u.UserLevel = 1;
    u.Name = u"bob";
    u.DisplayName = u"Bob B";
    u.DataState = 2;
    u.EMail = u"b@x";
    u.Audio.HasAudio = 1;
    u.Audio.MediaID = 0;
    u.Audio.State = 1;
    u.Audio.Name = u"mic";
    VideoChannel v;
    v.MediaID = 1;
    v.State = 2;
    v.Name = u"cam";
    u.VideoChannels.AddChannel(v);
    u.PrivateTalkPeer = 1001;
    u.PrivateTalkState = 1;
    u.EnableChat = 1;

    // The same participant is given twice, and both entries must come back; the list is not
    // reduced by user ID.
    const std::vector<std::string> entered = r.Read(ConferencePeerWriter::UsersEntered({u, u}));
    ASSERT_EQ(1u, entered.size());
    std::vector<RoomUserInfo> expected = {u, u};
    // The expected text comes from handing the same structures straight to a recorder, so the
    // comparison covers whatever fields it prints without a literal to keep up to date.
    RecordingCallback direct;
    direct.OnUserEnter(expected);
    EXPECT_EQ(direct.calls[0], entered[0]);

    const std::vector<std::string> av =
        r.Read(ConferencePeerWriter::UserAVInfo(1002, u.Audio, u.VideoChannels.GetChannelMap()));
    ASSERT_EQ(1u, av.size());
    EXPECT_EQ(0u, av[0].find("OnUserAVInfoState(1002,1,1,")) << av[0];
    EXPECT_NE(std::string::npos, av[0].find("'cam'"));

    const RoomConfig none;
    RoomInfo room;
    room.Name = u"Open";
    room.EnableChat = room.EnableP2PChat = room.EnablePubChat = room.EnableSendFile = 1;
    room.RoomDesc = "desc";
    // A fixed clock of 1000 makes the start time computed below predictable, so it must be set
    // before the log-in reply is read.
    r.processor.SetClocks(nullptr, [] { return int64_t{1000}; });
    // The last two arguments lie 60 apart (160 - 100), and the reader takes that span from its own
    // clock: 1000 - 60 = 940. The server's 100 never shows, so the two clocks need not agree.
    const std::vector<std::string> login = r.Read(ConferencePeerWriter::LoginRep(0, room, none, u, 100, 160));
    ASSERT_EQ(1u, login.size());
    EXPECT_EQ(0u, login[0].find("OnEnterRoomRep(0,[],[],{id=0 app=0 uid=0 chair=0 max=0 cur=0 name='Open'"))
        << login[0];
    EXPECT_NE(std::string::npos, login[0].find("start=940 "));  // the reader's clock minus 60 s
    EXPECT_NE(std::string::npos, login[0].find("desc='desc' remain=-1"));
    EXPECT_NE(std::string::npos, login[0].find("'Bob B'"));
    // With a non-zero result the room passed in is left out, so its name reads back empty and not
    // as 'Open'.
    const std::vector<std::string> refused = r.Read(ConferencePeerWriter::LoginRep(8457, room, none, u, 0, 0));
    EXPECT_EQ(0u, refused[0].find("OnEnterRoomRep(8457,[],[],{id=0 app=0 uid=0 chair=0 max=0 cur=0 name=''"));
}

// The sender is the writer's second argument, whatever the client wrote in its message, so a
// client cannot speak under another user's ID.
TEST(ConferencePeerWriter, ForwardedMessagesNameTheServersSender) {
    TiXmlElement chat("cmd");
    chat.SetAttribute("id", 6512);
    for (const char* name : {"SrcUserID", "DstUserID", "SrcUserType", "SrcLiveUserId", "Color", "Text"}) {
        TiXmlElement e(name);
        // Every field but the text holds 7, so the 42 expected as sender can come only from the
        // argument.
        e.SetAttribute("val", std::string(name) == "Text" ? "hi" : "7");
        // InsertEndChild stores a copy, so the loop's local element may go away, but its
        // attributes must be set before this call.
        chat.InsertEndChild(e);
    }
    // Id 6512 goes out as 6612, `SrcUserType` and `SrcLiveUserId` are dropped, and the other
    // fields pass unchanged.
    EXPECT_EQ(
        "<cmd id=\"6612\"><SrcUserID val=\"42\" /><DstUserID val=\"7\" /><Color val=\"7\" /><Text val=\"hi\" /></cmd>",
        Text(ConferencePeerWriter::Chat(chat, 42)));

    // Unlike chat, a relayed message keeps its id and its inner `msg`; only the sender changes,
    // here from 1 to 42.
    TiXmlElement relay("cmd");
    relay.SetAttribute("id", 6700);
    TiXmlElement src("SrcUserID");
    src.SetAttribute("val", 1);
    relay.InsertEndChild(src);
    TiXmlElement dst("DstUserID");
    dst.SetAttribute("val", 3);
    relay.InsertEndChild(dst);
    TiXmlElement msg("msg");
    msg.SetAttribute("id", 6708);
    relay.InsertEndChild(msg);
    EXPECT_EQ("<cmd id=\"6700\"><SrcUserID val=\"42\" /><DstUserID val=\"3\" /><msg id=\"6708\" /></cmd>",
              Text(ConferencePeerWriter::Relay(relay, 42)));
    ReadBack r;
    // The client reports the inner message 6708, with sender and receiver taken from the enclosing
    // 6700.
    EXPECT_EQ(std::vector<std::string>{"OnCameraParamReq(42,3)"}, r.Read(ConferencePeerWriter::Relay(relay, 42)));
}

}  // namespace
