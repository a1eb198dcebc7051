// The notification bridge: each core notification against the signals and
// direct actions it must give, as one table; then the cases that need a
// closer look (chat font and colour, close order, reconnect records, a
// participant that leaves before its entry is finished).
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "home/meetinginfoimpl.h"
#include "home/vlmeetinginfomgr.h"
#include "medley/soundstate.h"
#include "meetingfixture.h"
#include "panels/floatingwindow.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

using namespace meetingtest;

namespace {

// The expected log lines spell this ID out as a plain 1 ("userEnter 1", "wndState 1 ..." aside),
// so changing the constant means changing those strings too.
constexpr DWORD kLocal = 1;

// Gives each test its own container, log and manager around the status singleton. The helpers are
// public because the lambdas in kCases are not members and reach them through a BridgeTest
// reference.
class BridgeTest : public ::testing::Test {
public:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        status = VlMeetingStatus::getInstance();
        // A test starts as a plain participant: handlers read and change these flags, so a test
        // that needs a host or a bound terminal has to say so itself.
        status->setIsHost(false);
        status->setIsPresenter(false);
        status->setIsBindTerminal(false);
        manager.SetContainer(&container);
        container.users.SetLocalUserID(kLocal);
        RoomUserInfo local = User(kLocal);
        container.users.AddUser(local);
        // Recording starts once the local user is in the container, so the log holds what the test
        // itself causes.
        RecordSignals(manager, log, &context);
    }
    void TearDown() override { VlMeetingStatus::destroyInstance(); }

    // Reads the local user's current record, lets the caller change it and writes it back under
    // the same ID. Starting from the stored record keeps fields set by an earlier call; without
    // ModifyUser the change would stay in this copy.
    void SetLocal(const std::function<void(RoomUserInfo&)>& change) {
        RoomUserInfo local;
        container.users.GetLocalUser(local);
        change(local);
        container.users.ModifyUser(kLocal, local);
    }
    void Add(RoomUserInfo u) { container.users.AddUser(u); }

    // The 6509 marking writes as log lines.
    Log MarkWrites() const {
        Log out;
        // Both substrings must match, so a 6509 command about something else, or a marking state
        // carried by another command, is not counted. The order of sending is kept.
        for (const std::string& t : container.SentTexts())
            if (t.find("6509") != std::string::npos && t.find("WBMarkState") != std::string::npos) out.push_back(t);
        return out;
    }

    // Declaration order matters, since members are destroyed in reverse: the manager goes first,
    // while the container it points to and the log it was built with still exist. The context goes
    // before the log, which ends the connections made with it.
    MeetingContainer container;
    Log log;
    QObject context;
    TestManager manager{log};
    // Not owned by the fixture's members: it points to the singleton and is valid from SetUp until
    // TearDown destroys it.
    VlMeetingStatus* status = nullptr;
};

// One row of the table: prepare the container, send the notification, compare the log. The
// comparison covers the whole log in order, so an empty expected list asserts silence.
struct Case {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // May be null when the fixture's starting state is enough. What it stores in the container is
    // separate from the record handed to the notification, and several rows depend on the
    // difference.
    std::function<void(BridgeTest&)> setup;
    std::function<void(CMeetingManager&)> notify;
    Log expected;
};

// Adds the row parameter in a derived class, so that the TEST_F tests below can use BridgeTest
// without one. SetUp runs afresh for every row.
class BridgeTable : public BridgeTest, public ::testing::WithParamInterface<Case> {};

// Each pair is channel, then state, with 0 closed, 1 opening and 2 open. {{1, 2}, {3, 0}} gives
// channel 1 open and channel 3 closed. The signals print them the other way round: "userVideoState
// 7 2 1" is user 7, state 2, channel 1.
RoomUserInfo WithCameras(DWORD id, std::initializer_list<std::pair<BYTE, BYTE>> cams) {
    RoomUserInfo u = User(id);
    for (auto c : cams) AddCamera(u, c.first, c.second);
    return u;
}

// The lambdas run inside a test, when the fixture exists; building the table touches no manager or
// singleton. In the expected lines "add 7 1" is a tile for user 7, channel 1.
const Case kCases[] = {
    {"EnterLocalUser", nullptr, [](CMeetingManager& m) { m.OnUserEnter(User(kLocal)); }, {"userEnter 1"}},
    {"EnterOfflineUpdatesVideoButAnnouncesNothing",
     [](BridgeTest& t) {
         // The same record goes into the container and into the notification: the tile part of an
         // entry works from the container's copy. Offline suppresses the "userEnter" line but not
         // the video lines.
         RoomUserInfo u = WithCameras(7, {{1, 2}});
         u.Offline = 1;
         t.Add(u);
     },
     [](CMeetingManager& m) {
         RoomUserInfo u = WithCameras(7, {{1, 2}});
         u.Offline = 1;
         m.OnUserEnter(u);
     },
     {"add 7 1", "userVideoState 7 2 1"}},
    {"EnterSharingScreen",
     [](BridgeTest& t) {
         RoomUserInfo u = User(7);
         u.VNCState = 2;
         t.Add(u);
     },
     [](CMeetingManager& m) {
         RoomUserInfo u = User(7);
         u.VNCState = 2;
         m.OnUserEnter(u);
     },
     {"userEnter 7", "userVNCState 7 2"}},
    {"EnterWithTwoCamerasGivesTwoTiles",
     [](BridgeTest& t) {
         // Channel 3 is closed and gets neither a tile nor a video signal; the two open channels
         // each get their tile before their state.
         t.Add(WithCameras(7, {{1, 2}, {2, 2}, {3, 0}}));
     },
     [](CMeetingManager& m) {
         m.OnUserEnter(WithCameras(7, {{1, 2}, {2, 2}, {3, 0}}));
     },
     {"userEnter 7", "add 7 1", "userVideoState 7 2 1", "add 7 2", "userVideoState 7 2 2"}},
    {"EnterUnknownToTheUserManagerAnnouncesOnly",
     nullptr,
     [](CMeetingManager& m) {
         // The record passed in has an open camera, but the container holds no user 7. The later
         // part of the entry looks the user up there, finds nothing and adds no tile.
         m.OnUserEnter(WithCameras(7, {{1, 2}}));
     },
     {"userEnter 7"}},
    {"VideoOpenAddsTileOnce",
     [](BridgeTest& t) {
         t.Add(WithCameras(7, {{1, 2}}));
     },
     [](CMeetingManager& m) {
         m.OnUserVideoState(7, 2, 1);
         // The repeat is signalled again, but the manager already remembers a tile for user 7,
         // channel 1, so there is no second "add".
         m.OnUserVideoState(7, 2, 1);
     },
     {"add 7 1", "userVideoState 7 2 1", "userVideoState 7 2 1"}},
    {"VideoCloseOfChannelNeverAddedChangesNoTile",
     [](BridgeTest& t) {
         t.Add(WithCameras(7, {{1, 0}}));
     },
     [](CMeetingManager& m) { m.OnUserVideoState(7, 0, 1); },
     {"userVideoState 7 0 1"}},
    {"VideoCloseThenOpenAddsAgain",
     [](BridgeTest& t) {
         t.Add(WithCameras(7, {{1, 2}}));
     },
     [](CMeetingManager& m) {
         m.OnUserVideoState(7, 2, 1);
         // Closing makes the manager forget the tile, which shows in the log only through the
         // second "add" that the reopening brings.
         m.OnUserVideoState(7, 0, 1);
         m.OnUserVideoState(7, 2, 1);
     },
     {"add 7 1", "userVideoState 7 2 1", "userVideoState 7 0 1", "add 7 1", "userVideoState 7 2 1"}},
    {"VideoOpeningStateAddsNothing",
     [](BridgeTest& t) {
         // A tile needs state 2; a camera still opening is passed on as a signal without one.
         t.Add(WithCameras(7, {{1, 1}}));
     },
     [](CMeetingManager& m) { m.OnUserVideoState(7, 1, 1); },
     {"userVideoState 7 1 1"}},
    {"VideoOfUnknownChannelOrUserStillSignals",
     [](BridgeTest& t) {
         t.Add(WithCameras(7, {{1, 2}}));
     },
     [](CMeetingManager& m) {
         // Channel 9 is not in user 7's record and user 99 has no record at all. State 2 alone
         // does not make a tile; the channel must be found in the container.
         m.OnUserVideoState(7, 2, 9);
         m.OnUserVideoState(99, 2, 1);
     },
     {"userVideoState 7 2 9", "userVideoState 99 2 1"}},
    {"AVInfoFirstOpenChannelWins",
     [](BridgeTest& t) {
         // Channel 1 is still opening and is passed over; channel 2 is the first open one, so
         // channel 3 is not reported: state 2, channel 2.
         RoomUserInfo u = WithCameras(7, {{1, 1}, {2, 2}, {3, 2}});
         u.Audio.State = 2;
         t.Add(u);
     },
     [](CMeetingManager& m) { m.OnUserAVInfoState(7); },
     {"userVideoState 7 2 2", "userAudioState 7 2"}},
    {"AVInfoOpeningChannelsKeepTheLast",
     [](BridgeTest& t) {
         // With no channel open, a later opening one replaces an earlier one, so 4 wins over 1.
         // The closed channel 5 does not replace it, which leaves state 1, channel 4.
         t.Add(WithCameras(7, {{1, 1}, {4, 1}, {5, 0}}));
     },
     [](CMeetingManager& m) { m.OnUserAVInfoState(7); },
     {"userVideoState 7 1 4", "userAudioState 7 0"}},
    {"AVInfoUnknownUserGivesEmptyRecord",
     nullptr,
     [](CMeetingManager& m) { m.OnUserAVInfoState(42); },
     {"userVideoState 42 0 0", "userAudioState 42 0"}},
    {"AVInfoOfBoundTerminalIsSilent",
     [](BridgeTest& t) {
         RoomUserInfo u = WithCameras(7, {{1, 2}});
         // Type 8 is the bound telephone. Its open camera would give a video and an audio line for
         // another type of terminal.
         u.TerminalType = 8;
         t.Add(u);
     },
     [](CMeetingManager& m) { m.OnUserAVInfoState(7); },
     {}},
    {"AudioState",
     [](BridgeTest& t) { t.Add(User(7)); },
     [](CMeetingManager& m) { m.OnUserAudioState(7, 0, 1); },
     {"userAudioState 7 1"}},
    {"DataStateOfOther",
     [](BridgeTest& t) { t.Add(User(7)); },
     [](CMeetingManager& m) { m.OnUserDataState(7, 2); },
     {"userDataState 7 2", "hostNotifySignal 7"}},
    {"DataStateLocalPresenterResetsLayout",
     nullptr,
     [](CMeetingManager& m) { m.OnUserDataState(kLocal, 2); },
     {"userDataState 1 2", "hostNotifySignal 1", "wndState 1 0 0 1"}},
    {"Online", nullptr, [](CMeetingManager& m) { m.OnUserOnline(User(5)); }, {"userOnline 5"}},
    {"LeaveAnnouncesAndForgetsTiles",
     [](BridgeTest& t) {
         t.Add(WithCameras(7, {{1, 2}}));
     },
     [](CMeetingManager& m) {
         m.OnUserVideoState(7, 2, 1);
         // User 7 stays in the container, so the second "add" can come only from the manager
         // having dropped its memory of the tile. Had it kept it, the last call would log the
         // state alone.
         m.OnUserLeave(User(7));
         m.OnUserVideoState(7, 2, 1);
     },
     {"add 7 1", "userVideoState 7 2 1", "userLeave 7", "add 7 1", "userVideoState 7 2 1"}},
    {"VNCState", nullptr, [](CMeetingManager& m) { m.OnUserVNCState(3, 2); }, {"userVNCState 3 2"}},
    {"WBMarkState", nullptr, [](CMeetingManager& m) { m.OnUserWBMarkState(3, 2); }, {"userWBMarkState 3 2"}},
    {"WndState",
     nullptr,
     [](CMeetingManager& m) {
         RoomWndState s;
         // The 10 is there to be recognised in the signal; the 2 after it is the number of video
         // positions passed, and the closing 0 is the last argument.
         s.DataActive = 10;
         m.OnWndState(s, {RECORD_VIDEOITEMPOS(), RECORD_VIDEOITEMPOS()}, 0);
     },
     {"wndState 1 10 2 0"}},
    {"VNCControl", nullptr, [](CMeetingManager& m) { m.OnVNCControlState(3, 4, 1); }, {"VNCControlState 3 4 1"}},
    {"Kicked", nullptr, [](CMeetingManager& m) { m.OnUserKicked(3); }, {"userKicked 3", "closeRequest roomClosed=0"}},
    {"MainRoomLeave", nullptr, [](CMeetingManager& m) { m.OnMainRoomUserLeave(User(8)); }, {"userLeave 8"}},
    {"LiveUser", nullptr, [](CMeetingManager& m) { m.OnLiveUser(11, 12, "Zoë"); }, {"liveUser 11 12 Zoë"}},
    {"KnockEmitsNoSignal",
     nullptr,
     [](CMeetingManager& m) {
         m.OnKnockUserNotify(5, u"Knocker", 1);
         m.OnKnockUserNotify(6, u"Gone", 0);
     },
     {}},
    {"RoomLockReachesThePanels",
     nullptr,
     [](CMeetingManager& m) {
         m.OnSetRoomLock(1);
         m.OnSetRoomLock(0);
     },
     {"setRoomLock 1", "setRoomLock 0"}},
    {"AllowAllMarkingReachesThePanels",
     nullptr,
     [](CMeetingManager& m) {
         m.OnAllowAllWBMarkState(2);
         m.OnAllowAllWBMarkState(0);
     },
     {"allowAllWBMarkState 2", "allowAllWBMarkState 0"}},
    {"PreCloseClosesEveryOpenTileIncludingLocal",
     [](BridgeTest& t) {
         // No tile was announced through OnUserVideoState here, so the closing signals come from
         // the cameras in the container's records. Channel 2 is already closed and gives none.
         t.Add(WithCameras(7, {{1, 2}, {2, 0}}));
         t.Add(WithCameras(8, {{3, 2}}));
         // Channel 0 is a valid channel: the local line "userVideoState 1 0 0" means user 1, state
         // 0, channel 0.
         t.SetLocal([](RoomUserInfo& l) { AddCamera(l, 0, 2); });
     },
     [](CMeetingManager& m) { m.OnPreCloseRoom(0); },
     {"userVideoState 1 0 0", "userVideoState 7 0 1", "userVideoState 8 0 3"}},
    {"ReconnectingAsksForReconnect",
     nullptr,
     [](CMeetingManager& m) { m.OnSessionReconnecting(3); },
     {"reconnectRequest"}},
    {"ReconnectedAnswersSuccess",
     nullptr,
     [](CMeetingManager& m) { m.OnSessionReconnected(3); },
     {"reconnectResponse 1 [] -1 8 010 1"}},
    {"SessionClosedAnswersFailure",
     nullptr,
     [](CMeetingManager& m) { m.OnSessionClosed(3); },
     {"reconnectResponse 0 [] -1 8 100 1"}},
    {"NameChangeOutsideMeetingIgnored", nullptr, [](CMeetingManager& m) { m.OnModifyMeetingName("a\\b"); }, {}},
    {"IgnoredOperationsEmitNothing",
     nullptr,
     [](CMeetingManager& m) {
         // All these calls share one row and one empty expectation. A notification that comes to
         // emit something has to leave this list and get a row of its own, since the log would not
         // say which call spoke.
         GUID g = {};
         m.OnActionResult(0, 4);
         m.OnUserMediaShare(1, 1, 1);
         m.OnUserAudioOutMute(1, 1);
         m.OnUserPrivateTalkState2(1, 2, 3, 1, 0);
         m.OnUserPrivateTalkState(1, 2, 3, 1);
         m.OnUserUpdateInfo(User(3));
         m.OnCloseShareMediaPage();
         m.OnSyncShareMediaPlayInfo(u"1", u"2", 1);
         m.OnSetRoomMode(1);
         m.OnSetRoomRecord(1);
         m.OnMeetingCharNotify(u"roll", 3, 0);
         m.OnAudioParamRep(1, 2, RemoteAudioParam());
         m.OnVideoParamRep(1, 2, RemoteVideoParam());
         m.OnCameraParamRep(1, 2, {});
         m.OnSendFileNotify(1, g, u"f", 1, 2, 3, "x");
         m.OnTransDataFileStatus(1, 2, g, 1);
         m.OnAVMixParamRep(AudioMixParam(), VideoMixParam());
         m.OnSysMsg(1, u"sys");
         m.OnCloseRoomNotify(1, u"bye");
         m.OnStartQuickRollCall(1, g, 3);
         m.OnStopQuickRollCall(1, g);
         m.OnAckQuickRollCall(1, 2, g);
         // This right belongs to user 7, not the local user, so it leaves the host flag alone.
         m.OnUserRight(7, 3);
         m.OnReqChairRightRet(0, 0);
         m.OnRoomEnableChat(0);
         m.OnRoomEnableP2PChat(0);
         m.OnRoomEnablePubChat(0);
         m.OnRoomEnableSendFile(0);
         m.OnUserEnableChat(1, 0);
         m.OnVideoPollPreNotify(1, 2, 3, 4);
         m.OnOSDParamNoitfy(VideoOSDParam());
         m.OnSilentNotify();
         m.OnStartVote(1, CVoteInfo());
         m.OnStopVote(1, 2);
         m.OnCloseVote(1, 2);
         m.OnBrdVoteResult(1, CVoteInfo());
         m.OnVoteResult(1, 2, 0, {});
         // The handlers must put up with a null entry: these four calls have to return without
         // reading through it.
         m.OnAddFile(nullptr);
         m.OnDelFile(nullptr);
         m.OnAddDir(nullptr);
         m.OnDelDir(nullptr);
         m.OnRenameRep(g, u"n", 0);
         m.OnMoveFileRep(g, g, 0);
         m.OnCreateGroupRoomMsg({});
         m.OnUserGroupStateMsg(1, 1);
         m.OnUserEnterGroupRoomRep(1, GroupRoomInfo(), 1);
         m.OnUserEnterMainRoomRep(1);
         m.OnCloseGroupRoomMsg({});
         m.OnMainRoomUserChanged(User(3));
         m.OnMainRoomUserEnter(User(3));
         m.OnMainRoomUserAVInfoState(3);
         m.OnMainRoomUserAudioState(3, 0, 2);
         m.OnMainRoomUserDataState(3, 2);
         m.OnMainRoomUserVideoState(3, 2, 1);
         m.OnMainRoomUserAudioOutMute(3, 1);
         m.OnMainRoomUserPrivateTalkState(1, 2, 3, 1, 0);
         m.OnMainRoomUserRight(3, 3);
         m.OnMainRoomUserEnableChat(3, 1);
         m.OnMainRoomUserGroupStateMsg(3, 1);
         m.OnMainRoomUserUpdateInfo(User(3));
         // Unlike OnUserKicked and OnCloseRoom, the main room's versions must not ask the meeting
         // window to close.
         m.OnMainRoomUserKicked(3);
         m.OnMainRoomCloseRoom(0);
         LOGFONTW font = {};
         m.OnMainRoomChatMsg(1, 2, 0, u"x", &font, 10);
         m.OnMainRoomSysMsg(1, u"x");
         m.OnModifyMeetingDesc("d");
         m.OnMeetingVoting(1, 3);
         // The row gets a CMeetingManager reference, but the object is the fixture's TestManager,
         // so the downcast is valid. OnReconnect is then called through the interface that
         // declares it.
         static_cast<IReconnectNotify&>(static_cast<TestManager&>(m)).OnReconnect();
     },
     {}},
};

// Runs one row: setup, notification, queued work, comparison.
TEST_P(BridgeTable, NotificationGivesSignals) {
    const Case& c = GetParam();
    // A row's nullptr makes an empty std::function, and calling that would throw.
    if (c.setup) c.setup(*this);
    c.notify(manager);
    // Part of an entry is queued rather than done inside OnUserEnter. Without draining, the "add"
    // and video lines of the entry rows would not be in the log yet.
    Drain();
    EXPECT_EQ(c.expected, log);
}

// The generator uses the row's name instead of its index, so a failure reads
// Bridge/BridgeTable.NotificationGivesSignals/EnterLocalUser and stays the same when rows are
// inserted.
INSTANTIATE_TEST_SUITE_P(Bridge, BridgeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- direct actions ----

TEST_F(BridgeTest, LocalEntrySetsHostAndPresenter) {
    // The second argument is the user's right: 3 makes a host, 2 does not. DataState 2 makes the
    // presenter. There is no Drain, so both flags have to be set before OnUserEnter returns.
    RoomUserInfo me = User(kLocal, 3);
    me.DataState = 2;
    manager.OnUserEnter(me);
    EXPECT_TRUE(status->isHost());
    EXPECT_TRUE(status->isPresenter());
    // Host is taken away and given back to check both directions; data state 0 then ends the
    // presenter role.
    manager.OnUserRight(kLocal, 2);
    EXPECT_FALSE(status->isHost());
    manager.OnUserRight(kLocal, 3);
    EXPECT_TRUE(status->isHost());
    manager.OnUserDataState(kLocal, 0);
    EXPECT_FALSE(status->isPresenter());
}

TEST_F(BridgeTest, BoundTelephoneMarksTheLocalUser) {
    SetLocal([](RoomUserInfo& l) { l.BindTerminal = 1; });
    RoomUserInfo phone = User(9);
    phone.TerminalType = 8;
    // The binding goes by access ID, not user ID: 1000 + kLocal is 1001, which ties the telephone
    // to the local user, while the 4242 used further down does not.
    phone.BindAccessID = 1000 + kLocal;
    Add(phone);
    manager.OnUserEnter(phone);
    Drain();
    EXPECT_TRUE(status->isBindTerminal());
    EXPECT_EQ(Log({"userEnter 9"}), log);
    // A telephone bound to someone else changes nothing here.
    status->setIsBindTerminal(false);
    RoomUserInfo other = phone;
    other.UserID = 10;
    other.BindAccessID = 4242;
    manager.OnUserEnter(other);
    EXPECT_FALSE(status->isBindTerminal());
}

// A telephone bound to the local user takes over the audio buttons of both
// toolbars; once it hangs up, with no microphone or speaker on this PC, both
// buttons are off and neither offers a device list.
TEST_F(BridgeTest, BoundTelephoneDrivesBothToolbarsAudioButtons) {
    manager.initMeeting();
    FloatingWindow* floating = manager.getFloatingWindow();
    ASSERT_NE(nullptr, floating);
    VLPushButton* buttons[] = {manager.getMeetingUi()->getAudioBtn(), floating->getAudioBtn()};
    QPushButton* arrows[] = {manager.getMeetingUi()->getAudioArrowBtn(), floating->getAudioMoreBtn()};
    // Both toolbars start in the opposite state of what is expected, so the checks pass only if
    // the entry really changes them.
    for (VLPushButton* b : buttons) b->setEnabled(false);
    for (QPushButton* a : arrows) a->setVisible(true);
    SetLocal([](RoomUserInfo& l) { l.BindTerminal = 1; });
    RoomUserInfo phone = User(9);
    phone.TerminalType = 8;
    phone.BindAccessID = 1000 + kLocal;
    Add(phone);
    manager.OnUserEnter(phone);
    Drain();
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the meeting window's toolbar, 1 the floating window's.
        SCOPED_TRACE(i);
        EXPECT_TRUE(buttons[i]->isEnabled());
        // isHidden() reports an explicit hide. isVisible() would also be false for a button whose
        // window is not on screen, and would prove nothing.
        EXPECT_TRUE(arrows[i]->isHidden());
    }
    for (QPushButton* a : arrows) a->setVisible(true);
    // The binding and the telephone's record are gone before the leave notification, so the
    // handler sees the state after hanging up and falls back to this PC's own devices.
    SetLocal([](RoomUserInfo& l) { l.BindTerminal = 0; });
    container.users.RemoveUser(9);
    manager.OnUserLeave(phone);
    EXPECT_FALSE(status->isBindTerminal());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(buttons[i]->isEnabled());
        EXPECT_TRUE(arrows[i]->isHidden());
    }
    manager.releaseMeeting();
}

// A new name or description from the server reaches the meeting window's
// title (without backslashes) and the meeting information as received.
TEST_F(BridgeTest, RenamedMeetingReachesTheInformationWindow) {
    VlMeetingInfoMgr::createInstance();
    MeetingInfoImpl* info = VlMeetingInfoMgr::getInstance()->getImpl();
    ASSERT_NE(nullptr, info);
    // The manager ignores a new name outside a meeting, so the meeting has to be started before
    // the renaming.
    manager.initMeeting();
    manager.OnModifyMeetingName("Q\\3 review");
    manager.OnModifyMeetingDesc("Budget, then hiring");
    // The literal holds a single backslash. The title drops it and keeps the 3, while the
    // information window keeps the text as sent.
    EXPECT_EQ(QStringLiteral("Q3 review"), manager.getMeetingUi()->meetingTitle());
    EXPECT_EQ(QStringLiteral("Q\\3 review"), info->title());
    EXPECT_EQ(QStringLiteral("Budget, then hiring"), info->desc());
    manager.releaseMeeting();
    VlMeetingInfoMgr::destroyInstance();
}

TEST_F(BridgeTest, HostWithAllowAllMarkingLetsEveryNewcomerMark) {
    struct Row {
        BYTE localRight;
        int allowAll;
        size_t writes;
    };
    // The first row meets both conditions and gives one write. The second has a host but marking
    // not allowed, the third has marking allowed but right 2 instead of 3.
    const Row rows[] = {{3, 2, 1}, {3, 0, 0}, {2, 2, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.localRight) + "/" + std::to_string(r.allowAll));
        // The container lives through all rows; without clearing, the second row would still count
        // the first row's write.
        container.sessions.sent.clear();
        SetLocal([&](RoomUserInfo& l) { l.Right = r.localRight; });
        manager.OnAllowAllWBMarkState(r.allowAll);
        Add(User(7));
        manager.OnUserEnter(User(7));
        Drain();
        const Log writes = MarkWrites();
        // Stops the test on a mismatch, because writes[0] is read next.
        ASSERT_EQ(r.writes, writes.size());
        if (r.writes) {
            EXPECT_EQ("<cmd id=\"6509\"><UserID val=\"7\" /><WBMarkState val=\"2\" /></cmd>", writes[0]);
        }
    }
}

TEST_F(BridgeTest, ChatColourAndFontComeFromTheCoreRecords) {
    QColor color;
    QFont font;
    QString text;
    QString liveName;
    long liveId = 0;
    // Sender and context live in the same thread, so the lambda runs inside OnChatMsg and the
    // values can be checked without draining.
    QObject::connect(&manager, &CMeetingManager::chatMsg, &context,
                     [&](int, int, QColor c, QString t, long id, QString name, long, QString, QFont f) {
                         color = c;
                         text = t;
                         liveId = id;
                         liveName = name;
                         font = f;
                     });
    // A face name that fills all 32 units, with no terminator, and more
    // text right behind it that must not be read.
    struct {
        LOGFONTW font;
        char16_t after[4];
    } record = {};
    // The letters start again after 26, so the 32 units read A to Z and then A to F. lfFaceName is
    // the last member of LOGFONTW, which puts the Z units of `after` directly behind it.
    for (int i = 0; i < LF_FACESIZE; ++i) record.font.lfFaceName[i] = u'A' + i % 26;
    for (char16_t& c : record.after) c = u'Z';
    record.font.lfItalic = 1;
    record.font.lfUnderline = 1;
    record.font.lfStrikeOut = 0;
    record.font.lfWeight = 700;
    // Each é is one UTF-16 unit, so the 3000 units sent can be compared directly with QString's
    // size.
    const std::u16string longText(3000, u'é');
    manager.OnChatMsg(7, 0, 0x00332211, longText.c_str(), &record.font, 14, 33, "live guest");
    // The colour record keeps red in its lowest byte: 0x00332211 is red 0x11, green 0x22, blue
    // 0x33. Its top byte is 0, yet the colour must be opaque.
    EXPECT_EQ(QColor(0x11, 0x22, 0x33, 255), color);
    EXPECT_EQ(255, color.alpha());
    EXPECT_EQ(32, font.family().size());
    EXPECT_EQ(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"), font.family());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_FALSE(font.overline());
    EXPECT_EQ(QFont::Bold, font.weight());
    EXPECT_EQ(14, font.pointSize());
    EXPECT_EQ(3000, text.size());  // long texts arrive whole
    EXPECT_EQ(33, liveId);
    EXPECT_EQ(QStringLiteral("live guest"), liveName);

    // With no font record the size argument still applies, and a null name has to arrive as an
    // empty string, replacing the "live guest" left from the first message.
    manager.OnChatMsg(7, 0, 0x00FFFFFF, u"plain", nullptr, 9, 0, nullptr);
    EXPECT_EQ(QColor(255, 255, 255, 255), color);
    EXPECT_EQ(9, font.pointSize());
    EXPECT_TRUE(liveName.isEmpty());
}

TEST_F(BridgeTest, CloseRoomSetsTheFlagBeforeTheCloseRequest) {
    EXPECT_FALSE(manager.isRoomClosed());
    manager.OnCloseRoom(0);
    // The log line carries the flag's value at the time of the request; checking isRoomClosed()
    // afterwards alone would not prove the order.
    EXPECT_EQ(Log({"closeRequest roomClosed=1"}), log);
    EXPECT_TRUE(manager.isRoomClosed());
}

// Removed from the meeting: the window is told first, then the meeting
// closes as one closed on request, so the window asks nothing on its way out.
TEST_F(BridgeTest, KickTellsThenClosesWithoutTheLeavePrompt) {
    bool requestedAtClose = false;
    // Reads the flag while the close request is being delivered, which is when the window would
    // decide whether to ask. The signaler is not part of the fixture, so the connection is tied to
    // context and ends with it.
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest, &context,
                     [&] { requestedAtClose = manager.isCloseRequested(); });
    EXPECT_FALSE(manager.isCloseRequested());
    manager.OnUserKicked(3);
    EXPECT_EQ(Log({"userKicked 3", "closeRequest roomClosed=0"}), log);
    EXPECT_TRUE(requestedAtClose);
    EXPECT_FALSE(manager.isRoomClosed());
}

TEST_F(BridgeTest, PreCloseThenCloseLeavesNoTileBehind) {
    RoomUserInfo u = WithCameras(7, {{1, 2}});
    Add(u);
    manager.OnUserVideoState(7, 2, 1);
    EXPECT_TRUE(manager.isVideoAdded(7, 1));
    // The pre-close gives the closing signal and forgets the tile. The close that follows must not
    // repeat it, so the log has one "userVideoState 7 0 1".
    manager.OnPreCloseRoom(0);
    EXPECT_FALSE(manager.isVideoAdded(7, 1));
    manager.OnCloseRoom(0);
    EXPECT_EQ(Log({"add 7 1", "userVideoState 7 2 1", "userVideoState 7 0 1", "closeRequest roomClosed=1"}), log);
}

// A participant that leaves while its entry is still being finished: the
// queued rest of the entry finds no record and does nothing.
TEST_F(BridgeTest, ParticipantLeavingBeforeEntryFinishesIsNotTouched) {
    Add(WithCameras(7, {{1, 2}}));
    manager.OnUserEnter(WithCameras(7, {{1, 2}}));
    // The record goes before the queue is drained, so the rest of the entry runs against a
    // container without user 7. An "add 7 1" in the log would mean it had used an old copy.
    container.users.RemoveUser(7);
    manager.OnUserLeave(User(7));
    Drain();
    EXPECT_EQ(Log({"userEnter 7", "userLeave 7"}), log);
}

// The meeting ends (and a new one starts) before the rest of an entry runs.
TEST_F(BridgeTest, EntryContinuationDoesNotRunInTheNextMeeting) {
    Add(WithCameras(7, {{1, 2}}));
    manager.initMeeting();
    manager.OnUserEnter(WithCameras(7, {{1, 2}}));
    // User 7 is still in the container with an open camera, so a lookup would succeed. The end of
    // the meeting itself has to stop the queued work, even though a new meeting is running by the
    // time it is drained.
    manager.releaseMeeting();
    manager.initMeeting();
    Drain();
    EXPECT_EQ(Log({"userEnter 7"}), log);
    manager.releaseMeeting();
}

TEST_F(BridgeTest, AskToSpeakReachesTheHost) {
    Add(User(7));
    status->setIsHost(true);
    manager.createMeetingUi();
    MeetingUI* ui = manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    // A notice may be shown or wait behind another, so both are counted. The toast object is
    // shared between tests, hence the difference from the count before rather than a fixed number.
    const int before = VLToast::getInstance()->visibleCount(ui) + VLToast::getInstance()->waitingCount(ui);
    // Audio state 1 is the request to speak. The notice has to be there when the call returns, as
    // nothing is drained.
    manager.OnUserAudioState(7, 0, 1);
    EXPECT_EQ(before + 1, VLToast::getInstance()->visibleCount(ui) + VLToast::getInstance()->waitingCount(ui));
    EXPECT_EQ(Log({"userAudioState 7 1"}), log);
    manager.releaseMeetingUi();
}

// The host's notice of a participant asking to speak cuts the name at the
// right to 100 px in the meeting window's font.
TEST_F(BridgeTest, AskToSpeakNoticeCutsTheNameTo100Px) {
    RoomUserInfo asker = User(7);
    asker.DisplayName = u"Bartholomew Featherstonehaugh-Cholmondeley the Third";
    Add(asker);
    status->setIsHost(true);
    manager.createMeetingUi();
    MeetingUI* ui = manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    manager.OnUserAudioState(7, 0, 1);
    const QList<QLabel*> labels = VLToast::getInstance()->visibleLabels(ui);
    ASSERT_EQ(1, labels.size());
    const QString name = QString::fromStdU16String(asker.DisplayName);
    // The expected text is computed with the window's own font, so the test does not depend on
    // which fonts the machine has.
    const QString cut = QFontMetrics(ui->font()).elidedText(name, Qt::ElideRight, 100);
    // Makes sure the name really is wider than 100 px; if it were not, the checks below would say
    // nothing about cutting.
    ASSERT_NE(name, cut);
    const QString shown = labels.front()->text();
    // The notice is HTML, so the name is escaped in it and has to be searched for in that form.
    EXPECT_TRUE(shown.contains(cut.toHtmlEscaped())) << shown.toStdString();
    EXPECT_FALSE(shown.contains("the Third")) << shown.toStdString();
    manager.releaseMeetingUi();
}

// The media connection drops: the notice stays until it is back, and the
// notice that it is back replaces it at once rather than waiting behind it.
// The first connection of a join was never lost: nothing is "back" then. The
// notices go with their meeting window.
TEST_F(BridgeTest, MediaNoticeStaysUntilTheConnectionIsBack) {
    manager.createMeetingUi();
    MeetingUI* ui = manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    VLToast* toasts = VLToast::getInstance();
    // Gives the text only when exactly one notice is visible and none waits. An empty result
    // therefore also catches a second notice queued behind the first.
    const auto shown = [&] {
        const QList<QLabel*> labels = toasts->visibleLabels(ui);
        return labels.size() == 1 && toasts->waitingCount(ui) == 0 ? labels.front()->text() : QString();
    };
    manager.OnMediaConnection(0);
    EXPECT_EQ(0, toasts->visibleCount(ui)) << "joined: nothing was lost";
    // Here 0 reports a working connection and a nonzero value an interruption.
    manager.OnMediaConnection(4097);
    const QString interrupted = shown();
    EXPECT_FALSE(interrupted.isEmpty());
    manager.OnMediaConnection(0);
    const QString back = shown();
    EXPECT_FALSE(back.isEmpty());
    EXPECT_NE(interrupted, back);
    manager.OnMediaConnection(0);
    EXPECT_EQ(back, shown()) << "one notice for one return";

    manager.OnMediaConnection(4097);
    // QPointer turns null when the label is deleted, which makes the check after the release
    // possible. value(0) gives null instead of failing if no notice is shown.
    const QPointer<QLabel> left = toasts->visibleLabels(ui).value(0);
    ASSERT_FALSE(left.isNull());
    manager.releaseMeetingUi();
    EXPECT_TRUE(left.isNull()) << "the interruption notice stays after its meeting";

    // A new meeting window starts with nothing lost.
    manager.createMeetingUi();
    ui = manager.getMeetingUi();
    // The previous window was released while the connection was lost. If that state survived into
    // this window, this call would announce a return.
    manager.OnMediaConnection(0);
    EXPECT_EQ(0, toasts->visibleCount(ui));
    manager.releaseMeetingUi();
}

// A microphone or speaker stream that failed: its notice stays until the
// device works again, and that notice replaces it at once; each device
// says which it is.
TEST_F(BridgeTest, SoundDeviceNoticeStaysUntilTheDeviceWorksAgain) {
    VLToast* toasts = VLToast::getInstance();
    QStringList seen;
    for (int stream : {MEDLEY_SOUND_MICROPHONE, MEDLEY_SOUND_SPEAKER}) {
        SCOPED_TRACE(stream);
        // A new window for each device, so that the first device's notice is gone when the second
        // one is tested.
        manager.createMeetingUi();
        MeetingUI* ui = manager.getMeetingUi();
        ASSERT_NE(nullptr, ui);
        const auto shown = [&] {
            const QList<QLabel*> labels = toasts->visibleLabels(ui);
            return labels.size() == 1 && toasts->waitingCount(ui) == 0 ? labels.front()->text() : QString();
        };
        manager.OnSoundDevice(stream, false);
        const QString failed = shown();
        EXPECT_FALSE(failed.isEmpty());
        manager.OnSoundDevice(stream, true);
        const QString back = shown();
        EXPECT_FALSE(back.isEmpty());
        seen << failed << back;
        manager.releaseMeetingUi();
    }
    // Two devices with a failed and a working notice each make four texts; if any two were worded
    // alike, fewer than four would remain.
    seen.removeDuplicates();
    EXPECT_EQ(4, seen.size()) << seen.join(" | ").toStdString();
}

// The core hands over only the low byte of 8473: 0x19 for the local user
// during a meeting shows the toast; anything else does not.
TEST_F(BridgeTest, OpenVideoResultReadsTheLowByte) {
    struct Row {
        DWORD user;
        BYTE result;
        bool inMeeting;
        int toasts;
    };
    // The last three rows each change one thing from the first: the result, the user, or being in
    // a meeting. 8473 is 0x2119, so 0x19 is its low byte and 0x21 its high byte, which must not be
    // taken for it.
    const Row rows[] = {{kLocal, 0x19, true, 1}, {kLocal, 0x21, true, 0}, {7, 0x19, true, 0}, {kLocal, 0x19, false, 0}};
    EXPECT_EQ(0x19, CMeetingManager::kOpenVideoOverMaxCount);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.user) + "/" + std::to_string(r.result));
        manager.createMeetingUi();
        MeetingUI* ui = manager.getMeetingUi();
        // Set for each row after the window is created, so the row without a meeting still has a
        // window in which a wrong notice would be counted.
        container.inMeeting = r.inMeeting;
        const int before = VLToast::getInstance()->visibleCount(ui) + VLToast::getInstance()->waitingCount(ui);
        manager.OnOpenVideoResult(r.user, r.result);
        EXPECT_EQ(before + r.toasts,
                  VLToast::getInstance()->visibleCount(ui) + VLToast::getInstance()->waitingCount(ui));
        manager.releaseMeetingUi();
    }
}

}  // namespace
