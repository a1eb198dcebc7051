// CConfMainAction fed with the room's messages as the local conference server
// builds them (its writer), framed and read by the real message processor:
// each message must reach the right IConfMainNotify operation with the right
// arguments, after the meeting state was updated.
#include "actions/confmainaction.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/xmlhelpers.h"
#include "conference/confeventsink.h"
#include "conference/confmsgframer.h"
#include "conferencepeerwriter.h"
#include "recordingnotify.h"
#include "testcontainer.h"

using conferencepeer::ConferencePeerWriter;

namespace {

// The ids differ from one another so that a swapped sender and target shows up in the recorded
// text, as in "OnUserLeave user(7,'Bob')".
constexpr DWORD kLocal = 1;
constexpr DWORD kBob = 7;
constexpr DWORD kCarol = 8;
// A telephone whose BindAccessID equals this value is bound to the local participant.
constexpr DWORD kLocalAccess = 300;

// A participant with one audio channel, number 1, the same number that the tests pass to
// Channel("Audio", 1, ...). Audio state 0 is closed and 2 is open, so a user entering with 2 makes
// the action start receiving its audio.
RoomUserInfo User(DWORD id, const char16_t* name, BYTE audioState = 0) {
    RoomUserInfo u;
    u.UserID = id;
    u.Name = name;
    u.DisplayName = name;
    u.EnableChat = 1;
    u.Audio.HasAudio = 1;
    u.Audio.MediaID = 1;
    u.Audio.State = audioState;
    return u;
}

// A client request (what a peer client sends) to be reissued by the server.
TiXmlElement Request(WORD id) {
    TiXmlElement cmd("cmd");
    cmd.SetAttribute("id", id);
    cmd.SetAttribute("ver", "1.0");
    return cmd;
}

// A participant's state change as the room reports it: a 6509 request passed through the server's
// Reissue as 6609. UserState(kBob, {{"DataState", 2}}) carries UserID 7 and DataState 2; with an
// empty list only the UserID is there, and the caller appends channel or private-talk elements to
// the result.
TiXmlElement UserState(DWORD userId, std::initializer_list<std::pair<const char*, int>> values) {
    TiXmlElement req = Request(6509);
    XmlAddValueInt(&req, "UserID", static_cast<int>(userId));
    for (const auto& v : values) XmlAddValueInt(&req, v.first, v.second);
    return ConferencePeerWriter::Reissue(req, 6609);
}

// The kind is the element's tag, "Audio" or "Video"; ID is the channel's media number within that
// kind.
TiXmlElement Channel(const char* kind, int id, int state) {
    TiXmlElement g(kind);
    XmlAddValueInt(&g, "ID", id);
    XmlAddValueInt(&g, "State", state);
    return g;
}

// Holds a client action between a simulated server and recording fakes. Deliver frames an element
// with m_serverFramer and passes the bytes to the container's processor, which calls m_action;
// what the action then does lands in m_notify.calls, and what it sends back lands in
// m_container.sessions.sent. Device, recorder and session calls share that one timeline with the
// notifications, so a test can compare their order. Tests change the room or configuration first,
// then call Start, then deliver messages.
class MainActionTest : public ::testing::Test {
public:
    MainActionTest() : m_container(m_notify.calls) {}

    // Prepares everything but does not run the action, so that a test can still alter the room or
    // the local participant. The local audio is open (state 2), and the room is unlocked with its
    // features on, so starting raises no notification about a lock or a disabled feature.
    void SetUp() override {
        m_serverFramer.Init(&m_serverSessions, 1);
        m_container.users.SetLocalUserID(kLocal);
        RoomUserInfo local = User(kLocal, u"Me", 2);
        local.AccessID = kLocalAccess;
        m_container.users.AddUser(local);
        m_container.room.RoomID = 900;
        m_container.room.RoomUserID = kLocal;
        m_container.room.EnableChat = m_container.room.EnableP2PChat = 1;
        m_container.room.EnablePubChat = m_container.room.EnableSendFile = m_container.room.EnableRecord = 1;
        // The list is filled after the room's fields are set, so that its entry starts out equal
        // to the current room.
        m_container.roomList = {m_container.room};
        m_action.SetContainer(&m_container);
        m_action.SetConfEventSink(&m_sink);
        m_action.SetNotify(&m_notify);
    }

    // Runs even after a test that called Done itself or never started the action, so Done has to
    // bear both.
    void TearDown() override { m_action.Done(); }

public:
    // Runs the action and forgets what it raised and sent while starting.
    void Start() {
        // A failed ASSERT here leaves only this helper, not the calling test; the test goes on
        // with the failure recorded.
        ASSERT_EQ(1, m_action.Excute());
        m_notify.Clear();
        // Without this, SentIds would also list the 6517 and 6508 that starting sends.
        m_container.sessions.sent.clear();
    }

    // One server message, framed as the server frames it, read by the
    // client's processor into the action.
    void Deliver(const TiXmlElement& message) {
        char* frame = nullptr;
        int length = 0;
        // Encoding and reading both happen inside this call, so the tests compare the
        // notifications directly after Deliver returns, without waiting.
        ASSERT_EQ(1, m_serverFramer.Encode(message, &frame, &length));
        m_container.writer.ProcessMsg(reinterpret_cast<const BYTE*>(frame), static_cast<DWORD>(length), &m_action);
    }

    // What a peer client's processor sends for `write`, as a TiXmlElement.
    TiXmlElement FromPeerClient(const std::function<void(IConfMsgWriter&)>& write) {
        // The peer gets a session manager of its own, so its frames never mix with those the
        // client under test sends and SentIds reads.
        FakeSessionManager peerSessions;
        CConfMsgProcessor peer;
        peer.Init(&peerSessions);
        peer.SetSessionID(9);
        write(peer);
        // Returned as it is when the writer sent nothing; the missing id and values then make the
        // expectation of the calling test fail.
        TiXmlElement cmd("none");
        if (peerSessions.sent.empty()) return cmd;
        const std::vector<BYTE>& f = peerSessions.sent.back().frame;
        CConfMsgFramer reader;
        reader.Init(&peerSessions, 1);
        reader.Receive(reinterpret_cast<const char*>(f.data()), static_cast<unsigned>(f.size()), cmd);
        return cmd;
    }

    // Brings Bob in and drops the notification of his arrival, so the timeline starts empty with
    // him already known. With audioState 2 his audio is open from the start; the default leaves it
    // closed.
    void AddBob(BYTE audioState = 0) {
        Deliver(ConferencePeerWriter::UsersEntered({User(kBob, u"Bob", audioState)}));
        m_notify.Clear();
    }

protected:
    // Command ids of the frames the client sent, in order.
    std::vector<int> SentIds() {
        // Decodes each sent frame back into its command id. A fresh reader per frame keeps bytes
        // of one frame from reaching the next. A frame that cannot be read is left out and a
        // command without an id counts as 0, so either one breaks the comparison with the expected
        // list.
        std::vector<int> ids;
        for (const auto& s : m_container.sessions.sent) {
            TiXmlElement cmd("none");
            CConfMsgFramer reader;
            reader.Init(&m_container.sessions, 1);
            if (reader.Receive(reinterpret_cast<const char*>(s.frame.data()), static_cast<unsigned>(s.frame.size()),
                               cmd)) {
                int id = 0;
                cmd.QueryIntAttribute("id", &id);
                ids.push_back(id);
            }
        }
        return ids;
    }

    // Declared before m_container, which is constructed from its calls.
    RecordingNotify m_notify;
    TestContainer m_container;
    CConfEventSink m_sink;
    // Declared after the notification, container and sink whose addresses it is given, so it is
    // destroyed before them.
    CConfMainAction m_action;
    FakeSessionManager m_serverSessions;
    CConfMsgFramer m_serverFramer;
};

// ---- start -------------------------------------------------------------------

TEST_F(MainActionTest, ExcuteRegistersSendsInitCompleteAndAnnouncesTheLocalParticipant) {
    // Excute is called directly, because Start would wipe the very calls and frames compared here.
    ASSERT_EQ(1, m_action.Excute());
    EXPECT_EQ(&m_action, m_sink.GetEventCallBack());
    // 6517 first, then the local media (the local participant has audio).
    EXPECT_EQ((std::vector<int>{6517, 6508}), SentIds());
    EXPECT_EQ((Timeline{"OnUserEnter user(1,'Me')"}), m_notify.calls);
    m_action.Done();
    EXPECT_EQ(nullptr, m_sink.GetEventCallBack());
}

// The local record is overwritten by one that carries only an id. Without audio there is no media
// to announce, so the 6508 that otherwise follows 6517 is not sent.
TEST_F(MainActionTest, ExcuteWithoutMediaSendsOnlyInitComplete) {
    RoomUserInfo bare;
    bare.UserID = kLocal;
    m_container.users.ModifyUser(kLocal, bare);
    ASSERT_EQ(1, m_action.Excute());
    EXPECT_EQ((std::vector<int>{6517}), SentIds());
}

// Only deviations are reported: the lock and the two features switched off appear, after the local
// participant's entry, while public chat and recording stay on and raise nothing.
TEST_F(MainActionTest, ExcuteReportsALockedRoomAndEachDisabledFeature) {
    m_container.room.Lock = 1;
    m_container.room.EnableP2PChat = 0;
    m_container.room.EnableSendFile = 0;
    ASSERT_EQ(1, m_action.Excute());
    EXPECT_EQ(
        (Timeline{"OnUserEnter user(1,'Me')", "OnSetRoomLock 1", "OnRoomEnableP2PChat 0", "OnRoomEnableSendFile 0"}),
        m_notify.calls);
}

// Each of the two actions lacks exactly one collaborator. The last two checks show that the
// refusal comes before any effect: no frame is sent and the sink has no callback.
TEST_F(MainActionTest, ExcuteRefusesWithoutSinkOrNotification) {
    CConfMainAction noSink;
    noSink.SetContainer(&m_container);
    noSink.SetNotify(&m_notify);
    EXPECT_EQ(0, noSink.Excute());
    CConfMainAction noNotify;
    noNotify.SetContainer(&m_container);
    noNotify.SetConfEventSink(&m_sink);
    EXPECT_EQ(0, noNotify.Excute());
    EXPECT_TRUE(m_container.sessions.sent.empty());
    EXPECT_EQ(nullptr, m_sink.GetEventCallBack());
}

// ---- room messages, one table ------------------------------------------------

struct MessageCase {
    // Becomes part of the test's name through the generator below, so it must be unique and use
    // only letters, digits and underscores.
    const char* name;
    // A function rather than a finished element, because it runs after Bob has entered and may use
    // the fixture to write as a peer or to deliver a message beforehand.
    std::function<TiXmlElement(MainActionTest*)> message;
    Timeline expected;  // notifications and side effects, in order
};

// The parameter is an index into Cases(), not the case itself.
class MainActionMessages : public MainActionTest, public ::testing::WithParamInterface<int> {};

// Built once the fixture exists: some messages come from a peer client's writer.
std::vector<MessageCase> Cases() {
    // The chat case captures this font by value. The zeroed rest of the structure ends the face
    // name after its first letter, which gives font(-16,'A') in the expected text.
    LOGFONTW font{};
    font.lfHeight = -16;
    font.lfFaceName[0] = u'A';
    // Each expectation assumes the state that the test below sets up: the action started, the
    // local audio open, Bob present with his audio closed and Carol not in the room.
    return {
        {"UserEntersAndStartsAudio",
         [](MainActionTest*) { return ConferencePeerWriter::UsersEntered({User(kCarol, u"Carol", 2)}); },
         {"StartRecvUserAudio 8", "OnUserEnter user(8,'Carol')"}},
        {"KnownUserEntersAgainWithoutNotification",
         [](MainActionTest*) { return ConferencePeerWriter::UsersEntered({User(kBob, u"Bobby")}); },
         {}},
        {"KnownUserLeaves",
         [](MainActionTest*) { return ConferencePeerWriter::UserLeave(kBob); },
         {"OnUserLeave user(7,'Bob')"}},
        {"UnknownUserLeavesWithItsIdOnly",
         [](MainActionTest*) { return ConferencePeerWriter::UserLeave(55); },
         {"OnUserLeave user(55,'')"}},
        // Another participant put out has left the room; the one put out is
        // told who did it.
        {"AnotherUserIsKicked",
         [](MainActionTest*) { return ConferencePeerWriter::UserKicked(kLocal, kBob); },
         {"OnUserLeave user(7,'Bob')"}},
        {"LocalUserIsKicked",
         [](MainActionTest*) { return ConferencePeerWriter::UserKicked(kBob, kLocal); },
         {"CloseMainSession", "CloseLoginSession", "OnUserKicked 7"}},
        {"RoomCloses",
         [](MainActionTest*) { return ConferencePeerWriter::CloseRoom(4); },
         {"OnPreCloseRoom 4", "ExitRoom", "OnCloseRoom 4"}},
        {"UserStateWithoutValuesRaisesNothing", [](MainActionTest*) { return UserState(kBob, {}); }, {}},
        {"AudioStateOpen",
         [](MainActionTest*) {
             // State 2 opens channel 1, so reception starts before the notification, whose numbers
             // are user 7, channel 1 and state 2.
             TiXmlElement m = UserState(kBob, {});
             m.InsertEndChild(Channel("Audio", 1, 2));
             return m;
         },
         {"StartRecvUserAudio 7", "OnUserAudioState 7 1 2"}},
        {"DataState",
         [](MainActionTest*) {
             return UserState(kBob, {{"DataState", 2}});
         },
         {"OnUserDataState 7 2"}},
        {"VideoStateOncePerChannelInKeyOrder",
         [](MainActionTest*) {
             // The channels are inserted as 2, 0, 1 but reported as 0, 1, 2. The numbers in the
             // notification are user, state and channel, so "7 1 0" is channel 0 in state 1.
             TiXmlElement m = UserState(kBob, {});
             m.InsertEndChild(Channel("Video", 2, 2));
             m.InsertEndChild(Channel("Video", 0, 1));
             m.InsertEndChild(Channel("Video", 1, 2));
             return m;
         },
         {"OnUserVideoState 7 1 0", "OnUserVideoState 7 2 1", "OnUserVideoState 7 2 2"}},
        {"ScreenShare",
         [](MainActionTest*) {
             return UserState(kBob, {{"VNCState", 2}});
         },
         {"OnUserVNCState 7 2"}},
        {"MediaShare",
         [](MainActionTest*) {
             // Two values in one message give a single notification that carries both.
             return UserState(kBob, {{"AudioShareID", 3}, {"VideoShareID", 4}});
         },
         {"OnUserMediaShare 7 3 4"}},
        {"RemoteAudioOutMute",
         [](MainActionTest*) {
             return UserState(kBob, {{"AudioOutMute", 1}});
         },
         {"OnUserAudioOutMute 7 1"}},
        {"LocalAudioOutMuteReachesTheDevice",
         [](MainActionTest*) {
             // For the local participant the device is muted before the notification; for Bob, in
             // the case above, no device call is made.
             return UserState(kLocal, {{"AudioOutMute", 1}});
         },
         {"audio.SetPlayMute 1", "OnUserAudioOutMute 1 1"}},
        {"Right",
         [](MainActionTest*) {
             return UserState(kBob, {{"Right", 3}});
         },
         {"OnUserRight 7 3"}},
        {"EnableChat",
         [](MainActionTest*) {
             // Zero is a value like any other: the element being present raises the notification,
             // whereas the case without values raises none.
             return UserState(kBob, {{"EnableChat", 0}});
         },
         {"OnUserEnableChat 7 0"}},
        {"WBMark",
         [](MainActionTest*) {
             return UserState(kBob, {{"WBMarkState", 2}});
         },
         {"OnUserWBMarkState 7 2"}},
        {"GroupStateStopsAudioOfAUserInABreakoutRoom",
         [](MainActionTest* t) {
             // Bob's audio is opened first so that there is reception to stop. What this extra
             // delivery records is cleared before the real message goes out.
             TiXmlElement open = UserState(kBob, {});
             open.InsertEndChild(Channel("Audio", 1, 2));
             t->Deliver(open);
             return UserState(kBob, {{"GroupState", 2}});
         },
         {"StopRecvUserAudio 7", "OnUserGroupStateMsg 7 2"}},
        {"GroupStateOfAnUnknownUserStillNotifies",
         [](MainActionTest*) {
             // User 66 never entered the room. The group state is passed on even so, unlike the
             // data state of an unknown user, which BadServerInputIsIgnored expects to be dropped.
             return UserState(66, {{"GroupState", 2}});
         },
         {"OnUserGroupStateMsg 66 2"}},
        {"UserInfo",
         [](MainActionTest* t) {
             // The name differs from the one Bob entered with, so the expected 'Robert' can only
             // come from this update.
             RoomUserInfo info = User(kBob, u"Robert");
             info.EMail = u"bob@example.org";
             TiXmlElement req = t->FromPeerClient([&](IConfMsgWriter& w) { w.WriteUserUpdateInfo(info); });
             return ConferencePeerWriter::Reissue(req, 6609);
         },
         {"OnUserUpdateInfo user(7,'Robert')"}},
        {"RoomLock",
         [](MainActionTest* t) {
             // Lock, mode, recording and public chat all come back under 6610; the content of the
             // message, not its id, decides which notification is raised.
             return ConferencePeerWriter::Reissue(t->FromPeerClient([](IConfMsgWriter& w) { w.WriteRoomLock(1); }),
                                                  6610);
         },
         {"OnSetRoomLock 1"}},
        {"RoomMode",
         [](MainActionTest* t) {
             return ConferencePeerWriter::Reissue(t->FromPeerClient([](IConfMsgWriter& w) { w.WriteRoomMode(2); }),
                                                  6610);
         },
         {"OnSetRoomMode 2"}},
        {"RoomRecordOffStopsTheRecorderOfAnAttendee",
         [](MainActionTest* t) {
             // The recorder is stopped before the notification, so a listener is told when
             // recording has already ended.
             return ConferencePeerWriter::Reissue(t->FromPeerClient([](IConfMsgWriter& w) { w.WriteRoomRecord(0); }),
                                                  6610);
         },
         {"recorder.StopRecord", "OnSetRoomRecord 0"}},
        {"RoomPublicChatOff",
         [](MainActionTest* t) {
             return ConferencePeerWriter::Reissue(
                 t->FromPeerClient([](IConfMsgWriter& w) { w.WriteRoomEnablePubChat(0); }), 6610);
         },
         {"OnRoomEnablePubChat 0"}},
        {"Chat",
         [font](MainActionTest* t) {
             // The colour 0x112233 is recorded in decimal: 17 * 65536 + 34 * 256 + 51 = 1122867.
             TiXmlElement req =
                 t->FromPeerClient([&](IConfMsgWriter& w) { w.WriteChatMsg(kBob, 0, 0x112233, u"hello", font, 14); });
             return ConferencePeerWriter::Chat(req, kBob);
         },
         {"OnChatMsg 7 0 1122867 'hello' font(-16,'A') 14 0 null"}},
        {"WindowLayout",
         [](MainActionTest* t) {
             // Mode 3 and FullVideoID 7 show up as the first and fifth number of wnd(3,0,0,0,7,0);
             // the one list item becomes [7:1:2;].
             RoomWndState s;
             s.Mode = 3;
             s.FullVideoID = kBob;
             std::list<RECORD_VIDEOITEMPOS> pos{{kBob, 1, 2}};
             return ConferencePeerWriter::Reissue(
                 t->FromPeerClient([&](IConfMsgWriter& w) { w.WriteWndState(s, pos, 1); }), 6613);
         },
         {"OnWndState wnd(3,0,0,0,7,0) [7:1:2;] 1"}},
        {"Silent",
         [](MainActionTest* t) {
             return ConferencePeerWriter::Reissue(t->FromPeerClient([](IConfMsgWriter& w) { w.WriteCmdSilent(); }),
                                                  6614);
         },
         {"OnSilentNotify"}},
        {"MeetingNameUpdatesTheRoomFirst",
         [](MainActionTest* t) {
             // The three escaped bytes are a single character in UTF-8, so the name also tests the
             // conversion of text outside ASCII.
             return ConferencePeerWriter::Reissue(
                 t->FromPeerClient([](IConfMsgWriter& w) { w.WriteModifyMeetingName("Weekly \xE4\xBC\x9A"); }), 6627);
         },
         {"OnModifyMeetingName 'Weekly \xE4\xBC\x9A'"}},
        {"SystemMessage",
         [](MainActionTest*) { return ConferencePeerWriter::SysMsg(2, 5, "maintenance"); },
         {"OnSysMsg 5 'maintenance'"}},
        {"CloseRoomNotice",
         [](MainActionTest*) { return ConferencePeerWriter::SysMsg(1, 1, "closing"); },
         {"OnCloseRoomNotify 1 'closing'"}},
        {"ChairRightAnswer",
         [](MainActionTest*) { return ConferencePeerWriter::ChairRightRet(3, 4097); },
         {"OnReqChairRightRet 3 4097"}},
        {"MeetingVoting",
         [](MainActionTest*) { return ConferencePeerWriter::MeetingVoting(12, kBob); },
         {"OnMeetingVoting 12 7"}},
        {"ScreenControlRelayed",
         [](MainActionTest* t) {
             // Relayed messages keep the addressing that the peer wrote: from Bob (7) to the local
             // participant (1), then the state.
             return ConferencePeerWriter::Relay(
                 t->FromPeerClient([](IConfMsgWriter& w) { w.WriteVNCControlState(kBob, kLocal, 1); }), kBob);
         },
         {"OnVNCControlState 7 1 1"}},
        {"QuickRollCallRelayed",
         [](MainActionTest* t) {
             // The recorded text shows only the first field of the GUID, as eight hexadecimal
             // digits. The target list {kLocal} does not appear in the notification.
             const GUID id = {0xABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
             return ConferencePeerWriter::Relay(
                 t->FromPeerClient([&](IConfMsgWriter& w) { w.WriteStartQuickRollCall(kBob, {kLocal}, id, 30); }),
                 kBob);
         },
         {"OnStartQuickRollCall 7 {0000ABCD} 30"}},
        {"StopVoteRelayed",
         [](MainActionTest* t) {
             return ConferencePeerWriter::Relay(t->FromPeerClient([](IConfMsgWriter& w) { w.WriteStopVote(kBob, 44); }),
                                                kBob);
         },
         {"OnStopVote 7 44"}},
        {"VideoPollNoticeRelayed",
         [](MainActionTest* t) {
             // Carol has not entered, yet her id 8 is passed through unchanged.
             return ConferencePeerWriter::Relay(
                 t->FromPeerClient([](IConfMsgWriter& w) { w.WriteVideoPollPreNotify(kBob, kCarol, 1, 5); }), kBob);
         },
         {"OnVideoPollPreNotify 7 8 1 5"}},
        {"FileReceiveStateRelayed",
         [](MainActionTest* t) {
             const GUID id = {0x77, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
             return ConferencePeerWriter::Relay(
                 t->FromPeerClient([&](IConfMsgWriter& w) { w.WriteTransDataReceiveInfo(kBob, kLocal, id, 2); }), kBob);
         },
         {"OnTransDataFileStatus 7 1 {00000077} 2"}},
        {"AllowKnockDoesNothing",
         [](MainActionTest* t) {
             // The empty expectation is the point: the message arrives and raises nothing.
             return ConferencePeerWriter::Reissue(
                 t->FromPeerClient([](IConfMsgWriter& w) { w.WriteAllowKnockNotify(kBob, 1); }), 6504);
         },
         {}},
    };
}

TEST_P(MainActionMessages, ReachTheMatchingNotification) {
    // A copy is needed, since Cases() returns a temporary and a reference to its element would
    // dangle after this statement.
    const MessageCase c = Cases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    Start();
    AddBob();
    // Built only now because some cases deliver a message of their own, which has to find Bob in
    // the room.
    const TiXmlElement message = c.message(this);
    m_notify.Clear();  // what building the message delivered beforehand
    Deliver(message);
    EXPECT_EQ(c.expected, m_notify.calls);
}

// The range follows the length of the table, so a new case needs no change here. Cases() is also
// called while the tests are being registered, without a fixture; that works because the message
// functions are stored but not run.
INSTANTIATE_TEST_SUITE_P(Room, MainActionMessages, ::testing::Range(0, static_cast<int>(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Cases()[static_cast<size_t>(info.param)].name);
                         });

// ---- state behind the notifications --------------------------------------------

TEST_F(MainActionTest, HandlersUpdateTheMeetingState) {
    // The table above checks what is raised; this test checks what the handlers leave behind in
    // the container.
    Start();
    AddBob();
    Deliver(UserState(kBob, {{"DataState", 2}}));
    RoomUserInfo bob;
    ASSERT_TRUE(m_container.users.GetUser(kBob, bob));
    EXPECT_EQ(2, bob.DataState);

    Deliver(ConferencePeerWriter::Reissue(
        FromPeerClient([](IConfMsgWriter& w) { w.WriteModifyMeetingName("Renamed"); }), 6627));
    EXPECT_EQ(u"Renamed", m_container.room.Name);
    // The name is kept in two places, the current room and its entry in the room list, and a
    // rename has to reach both.
    EXPECT_EQ(u"Renamed", m_container.roomList.front().Name);

    Deliver(ConferencePeerWriter::Reissue(FromPeerClient([](IConfMsgWriter& w) { w.WriteRoomLock(1); }), 6610));
    EXPECT_EQ(1, m_container.room.Lock);
}

// Bob enters without video channels, so the first count of 1 comes from the message with Operation
// 1.
TEST_F(MainActionTest, AvInfoAddsAndReplacesChannelsAndIgnoresOtherOperations) {
    Start();
    AddBob();
    AudioChannel audio;
    CVideoChannelManager::ChannelMap videos;
    VideoChannel v;
    v.MediaID = 0;
    v.Operation = 1;
    v.Name = u"cam";
    v.Receiving = 1;
    videos[0] = v;
    Deliver(ConferencePeerWriter::UserAVInfo(kBob, audio, videos));
    RoomUserInfo bob;
    ASSERT_TRUE(m_container.users.GetUser(kBob, bob));
    EXPECT_EQ(1u, bob.VideoChannels.GetChannelCount());

    // Operation 3 is not understood: nothing changes, the notification still comes.
    videos[0].Operation = 3;
    // Channel 1 is copied after the operation was changed, so it carries 3 as well. Had the action
    // added it all the same, the count would be 2.
    videos[1] = videos[0];
    videos[1].MediaID = 1;
    Deliver(ConferencePeerWriter::UserAVInfo(kBob, audio, videos));
    ASSERT_TRUE(m_container.users.GetUser(kBob, bob));
    EXPECT_EQ(1u, bob.VideoChannels.GetChannelCount());
    // Named picks out the notifications of this one kind; the two entries stand for the two
    // deliveries, the one with the ignored operation included.
    EXPECT_EQ((Timeline{"OnUserAVInfoState 7", "OnUserAVInfoState 7"}), m_notify.Named("OnUserAVInfoState"));
}

TEST_F(MainActionTest, BadServerInputIsIgnored) {
    Start();
    // Unknown participants: nothing raised, nothing stored, no crash.
    Deliver(UserState(404, {{"DataState", 2}, {"VNCState", 2}, {"Right", 3}, {"AudioOutMute", 1}}));
    // For a known user, an audio channel in state 2 would start reception, so this also shows that
    // no device work is done for an unknown id.
    TiXmlElement video = UserState(404, {});
    video.InsertEndChild(Channel("Video", 0, 2));
    video.InsertEndChild(Channel("Audio", 1, 2));
    Deliver(video);
    // Missing elements: a 6609 without a user, a video channel without a state.
    TiXmlElement noUser = Request(6609);
    XmlAddValueInt(&noUser, "DataState", 2);
    Deliver(noUser);
    // The local participant is known, which leaves the missing State as the only reason to ignore
    // this channel.
    TiXmlElement partial = UserState(kLocal, {});
    TiXmlElement half("Video");
    XmlAddValueInt(&half, "ID", 0);
    partial.InsertEndChild(half);
    Deliver(partial);
    // A 6606 naming nobody.
    Deliver(Request(6606));
    // The timeline was not cleared in between, so this covers all five deliveries together.
    EXPECT_EQ(Timeline{}, m_notify.calls);
    // Only the local participant remains: a state message for an unknown id must not create a
    // user.
    EXPECT_EQ(1u, m_container.users.GetUserCount());
}

// Recording is disabled in the room before the start. Going to state 2 then leaves the recorder
// alone, while going back to 0 stops it before the notification.
TEST_F(MainActionTest, LocalDataStateSetsTheRecorderAsTheRoomAllows) {
    m_container.room.EnableRecord = 0;
    Start();
    Deliver(UserState(kLocal, {{"DataState", 2}}));
    Deliver(UserState(kLocal, {{"DataState", 0}}));
    EXPECT_EQ((Timeline{"OnUserDataState 1 2", "recorder.StopRecord", "OnUserDataState 1 0"}), m_notify.calls);
}

TEST_F(MainActionTest, TelephoneOfTheLocalUserSilencesTheLocalAudio) {
    Start();
    RoomUserInfo phone = User(20, u"Phone");
    phone.TerminalType = 8;
    // Matches the access id given to the local participant in SetUp, which ties user 20 to user 1.
    phone.BindAccessID = kLocalAccess;
    Deliver(ConferencePeerWriter::UsersEntered({phone}));
    RoomUserInfo bound;
    // Looks up the partner of the telephone: asked with 20, it must give the local participant.
    ASSERT_TRUE(m_container.users.GetBindUser(20, bound));
    ASSERT_EQ(kLocal, bound.UserID);
    EXPECT_EQ((Timeline{"audio.CloseCaptureDev", "audio.ClosePlayDev", "audio.SetMicMute 1", "audio.SetSendMute 1",
                        "OnUserEnter user(20,'Phone')"}),
              m_notify.calls);
    m_notify.Clear();
    // When the telephone leaves, the local devices are started again, and only then is the
    // departure reported.
    Deliver(ConferencePeerWriter::UserLeave(20));
    EXPECT_EQ((Timeline{"StartAudioDevices", "OnUserLeave user(20,'Phone')"}), m_notify.calls);
}

// ---- private talk --------------------------------------------------------------

TEST_F(MainActionTest, PrivateTalkSwitchesWhichAudioIsReceived) {
    // Local, Bob and Carol all have open audio here, so each of them has reception that the talk
    // can stop and its end can restore.
    Start();
    AddBob(2);
    Deliver(ConferencePeerWriter::UsersEntered({User(kCarol, u"Carol", 2)}));
    m_notify.Clear();
    auto talk = [&](DWORD op, DWORD user, DWORD peer, int state) {
        TiXmlElement m = UserState(user, {});
        TiXmlElement t("PrivateTalk");
        XmlAddValueInt(&t, "DstUserID", static_cast<int>(peer));
        XmlAddValueInt(&t, "State", state);
        XmlAddValueInt(&t, "OptUserID", static_cast<int>(op));
        m.InsertEndChild(t);
        Deliver(m);
    };
    // Both notifications begin with who acted, the user, the partner and the new state; the second
    // adds the old state, so "1 1 7 2 0" is a change from 0 to 2.
    talk(kLocal, kLocal, kBob, 2);
    // Everyone with open audio (the local user included) is stopped, then the partner heard.
    EXPECT_EQ((Timeline{"OnUserPrivateTalkState 1 1 7 2", "audio.SetSendMute 0", "StopRecvUserAudio 1",
                        "StopRecvUserAudio 7", "StopRecvUserAudio 8", "StartRecvUserAudio 7",
                        "recorder.OnRecvMedia 1 1 0 1 0", "OnUserPrivateTalkState2 1 1 7 2 0"}),
              m_notify.calls);
    m_notify.Clear();
    // Ending the talk reverses the switch: the partner is stopped, then everyone with open audio
    // is started again in order of id. The local audio state is still 2, so sending stays unmuted.
    talk(kLocal, kLocal, kBob, 0);
    EXPECT_EQ((Timeline{"OnUserPrivateTalkState 1 1 7 0", "audio.SetSendMute 0", "StopRecvUserAudio 7",
                        "StartRecvUserAudio 1", "StartRecvUserAudio 7", "StartRecvUserAudio 8",
                        "recorder.OnRecvMedia 1 1 0 0 0", "OnUserPrivateTalkState2 1 1 7 0 2"}),
              m_notify.calls);
}

// The local microphone is sent only while the room holds it open (audio
// state 2) or a private talk carries it to the partner; each word of the room
// on the local participant sets its sending anew, another participant's
// leaves it alone.
TEST_F(MainActionTest, TheLocalMicrophoneIsSentOnlyWhileTheRoomHoldsItOpen) {
    // SetUp leaves the local audio open, so the first step is a real change.
    Start();
    AddBob();
    auto audio = [](DWORD user, int state) {
        TiXmlElement m = UserState(user, {});
        m.InsertEndChild(Channel("Audio", 1, state));
        return m;
    };
    auto talk = [](DWORD user, DWORD peer, int state) {
        TiXmlElement m = UserState(user, {});
        TiXmlElement t("PrivateTalk");
        XmlAddValueInt(&t, "DstUserID", static_cast<int>(peer));
        XmlAddValueInt(&t, "State", state);
        XmlAddValueInt(&t, "OptUserID", static_cast<int>(kBob));
        m.InsertEndChild(t);
        return m;
    };
    // The steps build on one another and must keep their order. "closed again" puts the local
    // audio back to 0, so in the step after it only the private talk can open the microphone, and
    // once the talk ends it is muted again.
    const struct {
        const char* step;
        TiXmlElement message;
        Timeline device;  // what the audio device is told
    } steps[] = {
        {"closed by the room", audio(kLocal, 0), {"audio.SetSendMute 1"}},
        {"asking to speak", audio(kLocal, 1), {"audio.SetSendMute 1"}},
        {"opened by the room", audio(kLocal, 2), {"audio.SetSendMute 0"}},
        {"another's microphone", audio(kBob, 0), {}},
        {"closed again", audio(kLocal, 0), {"audio.SetSendMute 1"}},
        {"in a private talk", talk(kLocal, kBob, 2), {"audio.SetSendMute 0"}},
        {"the private talk ends", talk(kLocal, kBob, 0), {"audio.SetSendMute 1"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        m_notify.Clear();
        Deliver(s.message);
        // Keeps only the entries that begin with "audio.", since the state notifications and
        // reception calls recorded alongside are not the subject here.
        Timeline device;
        for (const std::string& call : m_notify.calls)
            if (call.rfind("audio.", 0) == 0) device.push_back(call);
        EXPECT_EQ(s.device, device);
    }
}

// A notification that delivers the next private-talk change from inside the
// first one, as a component may.
class ReentrantNotify : public RecordingNotify {
public:
    // Runs at most once, from within the second private-talk notification; empty means that
    // nothing is nested.
    std::function<void()> inside;
    void OnUserPrivateTalkState2(DWORD op, DWORD user, DWORD peer, BYTE s, BYTE old) override {
        RecordingNotify::OnUserPrivateTalkState2(op, user, peer, s, old);
        if (inside) {
            // Taken out and cleared before the call, because the nested change raises this same
            // notification and would otherwise run the callback again. The explicit nullptr is
            // needed, as a moved-from std::function need not be empty.
            auto once = std::move(inside);
            inside = nullptr;
            once();
        }
    }
};

TEST_F(MainActionTest, APrivateTalkChangeArrivingDuringAnotherIsHandledAfterItOnce) {
    ReentrantNotify notify;
    m_action.SetNotify(&notify);
    Start();
    AddBob();
    // Start and AddBob clear only m_notify, so the entries they cause in this local recorder are
    // dropped here.
    notify.Clear();
    notify.inside = [&] { m_action.OnUserPrivateTalkState(kBob, kBob, kCarol, 1); };
    // The handler is called directly, with state 1. The nested change to Carol is recorded after
    // both notifications of the first one, and its old state is 1, so the first change had already
    // been stored.
    m_action.OnUserPrivateTalkState(kBob, kBob, kLocal, 1);
    EXPECT_EQ((Timeline{"OnUserPrivateTalkState 7 7 1 1", "OnUserPrivateTalkState2 7 7 1 1 0",
                        "OnUserPrivateTalkState 7 7 8 1", "OnUserPrivateTalkState2 7 7 8 1 1"}),
              notify.calls);
    // The local recorder ends with this test, while TearDown still calls the action afterwards.
    m_action.SetNotify(&m_notify);
}

// ---- the local participant's own switches ------------------------------------------

TEST_F(MainActionTest, SwitchMicMutesTheDeviceAndTellsTheRoom) {
    // Three states, two device calls: 0 mutes the microphone, 2 unmutes it, and 1 leaves the
    // device as it is. The room is sent a 6509 for each of the three.
    Start();
    m_action.DoSwitchMicState(0);
    m_action.DoSwitchMicState(2);
    m_action.DoSwitchMicState(1);
    EXPECT_EQ((Timeline{"audio.SetMicMute 1", "audio.SetMicMute 0"}), m_notify.calls);
    ASSERT_EQ(3u, m_container.sessions.sent.size());
    EXPECT_EQ((std::vector<int>{6509, 6509, 6509}), SentIds());
}

TEST_F(MainActionTest, SwitchVideoWithoutChannelStoresIndexZero) {
    AVParam av;
    m_container.config.ReadAVParam(av);
    // Any value but 0 would do; it lets the check below tell a stored zero from an untouched
    // setting.
    av.DefaultVideoCapIndex = 4;
    m_container.config.WriteAVParam(av);
    Start();
    m_action.DoSwitchVideoState(2);
    m_container.config.ReadAVParam(av);
    EXPECT_EQ(0u, av.DefaultVideoCapIndex);
    EXPECT_EQ((std::vector<int>{6509}), SentIds());
}

// ---- requests of another participant for the local devices --------------------------

TEST_F(MainActionTest, AudioParamRequestIsAnsweredWithDeviceNamesAndSwappedUsers) {
    Start();
    // The request goes from Bob (7) to the local participant (1), so the answer has to name them
    // the other way round, which is the "1 7" expected below.
    Deliver(ConferencePeerWriter::Relay(FromPeerClient([](IConfMsgWriter& w) { w.WriteAudioParamReq(kBob, kLocal); }),
                                        kBob));
    ASSERT_EQ((std::vector<int>{6700}), SentIds());
    // Read our own answer back as the requester would.
    const std::vector<BYTE> f = m_container.sessions.sent.front().frame;
    TiXmlElement answer("none");
    CConfMsgFramer reader;
    reader.Init(&m_container.sessions, 1);
    ASSERT_EQ(1, reader.Receive(reinterpret_cast<const char*>(f.data()), static_cast<unsigned>(f.size()), answer));
    // The client is handed its own answer as if it were the requester, which tests writing and
    // reading of 6700 together.
    Deliver(ConferencePeerWriter::Relay(answer, kLocal));
    // The encoder is read from the configuration rather than fixed in the expected text, so the
    // test does not depend on its default.
    AudioParam stored;
    m_container.config.ReadAudioParam(stored);
    EXPECT_EQ((Timeline{"OnAudioParamRep 1 7 audio(" + std::to_string(stored.AudioEncoder) +
                        ",cap='Mic 1';'Mic 2';,play='Speaker 1';)"}),
              m_notify.Named("OnAudioParamRep"));
}

TEST_F(MainActionTest, MediaConnectionLostAndMadeAgainReachTheMainProgram) {
    // The sink reaches the action only because starting registered it as the callback.
    Start();
    m_notify.Clear();
    // The media component's notify record: first parameter 0 lost, 1 made.
    m_sink.OnMessage(WM_CONF_AVMP, 0, 0);
    m_sink.OnMessage(WM_CONF_AVMP, 1, 0);
    // A lost connection is passed on as code 4097 and a restored one as 0, so the parameter of the
    // record is translated, not forwarded.
    EXPECT_EQ((Timeline{"OnMediaConnection 4097", "OnMediaConnection 0"}), m_notify.calls);
}

// The action keeps no timer logic of its own for this id: 33 comes out of the container's timeline
// unchanged.
TEST_F(MainActionTest, TimerGoesToTheContainer) {
    Start();
    m_action.OnTimer(33);
    EXPECT_EQ((Timeline{"OnTimer 33"}), m_notify.calls);
}

}  // namespace
