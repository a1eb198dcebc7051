// The attendee panels the controller builds for a meeting: who parents them,
// what reaches them from the core's notifications, how they follow sharing,
// and that leaving a meeting frees them.
#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "attendees/attendeeservices.h"
#include "attendees/inviteui.h"
#include "attendees/joinrequestui.h"
#include "attendees/presentlistui.h"
#include "attendees/presentpushbutton.h"
#include "attendees/presentrequestui.h"
#include "devices/meetingstator.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "meeting/camerachooseui.h"
#include "meeting/meetingui.h"
#include "meeting/microphonechooseui.h"
#include "meetingfixture.h"
#include "panels/floatingwindow.h"
#include "tools/meetingtoolbar.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

using namespace meetingtest;

namespace {

constexpr DWORD kLocal = 1;

// Each test gets a controller wired to its container but not yet in a meeting. The test calls
// initMeeting itself, after it has set the rights and users the panels should start with.
class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The status object is shared by the whole process, so one that already exists is kept;
        // TearDown destroys it either way.
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        manager.SetContainer(&container);
        container.users.SetLocalUserID(kLocal);
        RoomUserInfo local = User(kLocal);
        container.users.AddUser(local);
        // The panels reach the container and the controller's signals through these static
        // pointers, so both are set before any test builds a panel.
        AttendeeServices::setContainer(&container);
        AttendeeServices::setMeetingSignals(&manager);
    }
    void TearDown() override {
        // The meeting goes first, while the services its panels use are still set. Tests that
        // released it themselves, or never started one, skip this step. The static pointers are
        // then cleared because they refer to members of this fixture, which is about to be
        // destroyed.
        if (manager.isMeetingInited()) manager.releaseMeeting();
        AttendeeServices::setMeetingSignals(nullptr);
        AttendeeServices::setContainer(nullptr);
        VlMeetingStatus::destroyInstance();
    }
    // Reads the whole record, changes one field and writes it back, so the name, access id and
    // channels set in SetUp survive. The tests call it before initMeeting.
    void SetLocalRight(BYTE right) {
        RoomUserInfo local;
        container.users.GetLocalUser(local);
        local.Right = right;
        container.users.ModifyUser(kLocal, local);
    }

    // Members are destroyed in reverse order, so the manager goes first, while the log and the
    // container it refers to still exist.
    MeetingContainer container;
    Log log;
    TestManager manager{log};
};

TEST_F(PanelsTest, InitMeetingBuildsThePanelsWithTheirParents) {
    EXPECT_EQ(nullptr, manager.getPresentListUi());
    manager.initMeeting();
    MeetingUI* ui = manager.getMeetingUi();
    ASSERT_NE(nullptr, manager.getPresentListUi());
    ASSERT_NE(nullptr, manager.getInviteUi());
    ASSERT_NE(nullptr, manager.getJoinRequestUi());
    EXPECT_EQ(ui, manager.getPresentListUi()->parentWidget());
    EXPECT_EQ(ui, manager.getInviteUi()->parentWidget());
    // The join request window has no parent, so Qt does not delete it along with the meeting
    // window; releaseMeeting has to free it separately.
    EXPECT_EQ(nullptr, manager.getJoinRequestUi()->parentWidget());
    EXPECT_FALSE(manager.getJoinRequestUi()->isVisible());
}

TEST_F(PanelsTest, RoomLockAndAllowAllMarkingReachTheAttendeePanel) {
    SetLocalRight(3);
    manager.initMeeting();
    PresentListUI* list = manager.getPresentListUi();
    ASSERT_NE(nullptr, list);
    struct Row {
        const char* name;
        std::function<void()> notify;
        VLPushButton* button;
        int state;
    };
    // The rows run in order on one panel, so each "off" row starts from the state its "on" row
    // left and proves a real change back. The marking button shows a state of its own, not the raw
    // value: notification 2 gives button state 1.
    const Row rows[] = {
        {"lock", [this] { manager.OnSetRoomLock(1); }, list->lockButton(), 1},
        {"unlock", [this] { manager.OnSetRoomLock(0); }, list->lockButton(), 0},
        {"allow all", [this] { manager.OnAllowAllWBMarkState(2); }, list->markButton(), 1},
        {"forbid all", [this] { manager.OnAllowAllWBMarkState(0); }, list->markButton(), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.notify();
        EXPECT_EQ(r.state, r.button->qssState());
    }
}

TEST_F(PanelsTest, PresenterRequestsStayHiddenWhileTheAttendeePanelIsOpen) {
    SetLocalRight(3);
    RoomUserInfo applicant = User(7);
    container.users.AddUser(applicant);
    manager.initMeeting();
    PresentRequestUI* requests = manager.getMeetingUi()->presentRequestUi();
    ASSERT_NE(nullptr, requests);
    // The attendee panel has to be open before the request arrives, since that is the condition
    // under test. The request must still be stored as a row, with only its window held back.
    manager.getPresentListUi()->show();
    requests->setUserDataState(7, 1);
    EXPECT_EQ(1, requests->rows().size());
    EXPECT_FALSE(requests->isVisible());
}

// Both toolbars' arrows open the controller's one camera and one microphone
// chooser, while the meeting window shows and while sharing. (On a room
// device, so that the choosers have rows without local devices.)
TEST_F(PanelsTest, BothToolbarsOpenTheControllersChoosers) {
    manager.initMeeting();
    // This object is shared across tests, so the values set here are undone by reset() below; left
    // in place, they would make later tests run as a room device too.
    MeetingStator::getInstance()->setR7Control(42);
    MeetingStator::getInstance()->setR7Meeting(42);
    MeetingUI* ui = manager.getMeetingUi();
    FloatingWindow* floating = manager.getFloatingWindow();
    FloatChildUi* camera = manager.getCameraChooseUi();
    FloatChildUi* microphone = manager.getMicrophoneChooseUi();
    ASSERT_TRUE(camera && microphone && floating);
    struct Row {
        const char* name;
        bool sharing;
        std::function<void()> click;
        FloatChildUi* chooser;
    };
    // The window and floating rows expect the same two pointers, which is what proves that there
    // is one chooser of each kind and not one per toolbar.
    const Row rows[] = {
        {"window camera", false, [ui] { ui->cameraArrowClicked(); }, camera},
        {"window microphone", false, [ui] { ui->audioArrowClicked(); }, microphone},
        {"floating camera", true, [floating] { floating->cameraArrowClicked(); }, camera},
        {"floating microphone", true, [floating] { floating->audioArrowClicked(); }, microphone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        manager.switchToShareMode(r.sharing, false);
        // The previous row may have left this chooser open, and a click could then close it.
        // Hiding it first, and creating the spy only afterwards, means the count covers this click
        // alone; exactly 1 also rules out a click that is handled twice.
        r.chooser->hidePopup();
        QSignalSpy opened(r.chooser, &FloatChildUi::signalShow);
        r.click();
        EXPECT_EQ(1, opened.count());
    }
    manager.switchToShareMode(false, false);
    MeetingStator::getInstance()->reset();
    // A QPointer turns null when its object is destroyed, while the raw `camera` would simply
    // dangle. The check follows straight after releaseMeeting, so the chooser must be gone by the
    // time that call returns.
    QPointer<QWidget> gone = camera;
    manager.releaseMeeting();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(nullptr, manager.getCameraChooseUi());
    EXPECT_EQ(nullptr, manager.getMicrophoneChooseUi());
}

// The toolbar's attendee button counts the attendees as they come and go.
TEST_F(PanelsTest, TheAttendeeButtonCountsTheAttendees) {
    manager.initMeeting();
    const PresentPushButton* button = manager.getMeetingToolbar()->getPresentBtn();
    ASSERT_NE(nullptr, button);
    RoomUserInfo local;
    container.users.GetLocalUser(local);
    // Being listed in the user manager since SetUp is not enough for this test: the label is read
    // only after the enter notification, first for the local user (1), then for the guest (2).
    manager.OnUserEnter(local);
    EXPECT_EQ(QStringLiteral("1"), button->tipsLabel()->text());
    RoomUserInfo guest = User(7);
    container.users.AddUser(guest);
    manager.OnUserEnter(guest);
    EXPECT_EQ(QStringLiteral("2"), button->tipsLabel()->text());
    // The user manager is updated before the controller is told, the same order as on entering, so
    // the list already lacks user 7 when the label is worked out again.
    container.users.RemoveUser(7);
    manager.OnUserLeave(guest);
    EXPECT_EQ(QStringLiteral("1"), button->tipsLabel()->text());
    // Seen on the toolbar: inside the button's own widget, not clipped off beside it.
    EXPECT_TRUE(button->rect().contains(button->tipsLabel()->geometry()));
    // isHidden is used because isVisible would also need the toolbar and its window to be on
    // screen, and this test never shows them.
    EXPECT_FALSE(button->tipsLabel()->isHidden());
}

// One run of knocks and the state it should leave. `rows` lists the expected ids in ascending
// order, whatever order the knocks came in, and `visible` is the join request window's state after
// the last knock.
struct KnockCase {
    const char* name;
    BYTE localRight;
    std::vector<std::pair<DWORD, int>> knocks;  // user id, still waiting
    std::vector<DWORD> rows;
    bool visible;
};

class KnockTable : public PanelsTest, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(KnockTable, KnocksReachTheJoinRequests) {
    const KnockCase& c = GetParam();
    SetLocalRight(c.localRight);
    manager.initMeeting();
    // Recording starts after initMeeting, so signals sent while the meeting is being set up cannot
    // fill the log, which must be empty at the end. The manager serves as context and is destroyed
    // before the log.
    RecordSignals(manager, log, &manager);
    for (const auto& k : c.knocks) manager.OnKnockUserNotify(k.first, u"Knocker", k.second);
    JoinRequestUI* join = manager.getJoinRequestUi();
    ASSERT_NE(nullptr, join);
    const QList<DWORD> ids = join->rows().keys();
    EXPECT_EQ(c.rows, std::vector<DWORD>(ids.begin(), ids.end()));
    EXPECT_EQ(c.visible, join->isVisible());
    EXPECT_EQ(Log{}, log);  // the knock signal stays silent
}

// In the second case knocks from 9, 5 and 9 leave rows 5 and 9: a repeated knock adds no second
// row, and ids are sorted. In the third, 5 and 6 knock and 5 ends, which leaves 6 and an open
// window; only when the last row goes does the window close.
const KnockCase kKnocks[] = {
    {"HostSeesTheKnock", 3, {{5, 1}}, {5}, true},
    {"HostSeesEveryKnockInIdOrder", 3, {{9, 1}, {5, 1}, {9, 1}}, {5, 9}, true},
    {"KnockEndedRemovesTheRow", 3, {{5, 1}, {6, 1}, {5, 0}}, {6}, true},
    {"LastKnockEndedClosesTheWindow", 3, {{5, 1}, {5, 0}}, {}, false},
    {"UnknownKnockEndedChangesNothing", 3, {{8, 0}}, {}, false},
    {"ParticipantSeesNoKnock", 2, {{5, 1}}, {}, false},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Knock, KnockTable, ::testing::ValuesIn(kKnocks),
                         [](const ::testing::TestParamInfo<KnockCase>& info) { return std::string(info.param.name); });

// initMeeting is not called, so there is no join request window to receive anything. Both forms
// are tried, including the end of a knock with a null name, and neither may create the window.
TEST_F(PanelsTest, KnockOutsideAMeetingIsIgnored) {
    manager.OnKnockUserNotify(5, u"Knocker", 1);
    manager.OnKnockUserNotify(5, nullptr, 0);
    EXPECT_EQ(nullptr, manager.getJoinRequestUi());
}

TEST_F(PanelsTest, OpenPanelsFloatWhileSharingAndReturnAfterwards) {
    manager.initMeeting();
    MeetingUI* ui = manager.getMeetingUi();
    PresentListUI* list = manager.getPresentListUi();
    InviteUI* invite = manager.getInviteUi();
    QWidget* screens = manager.getExtraScreenDialog();
    const std::vector<QWidget*> panels = {list, invite, screens};
    // Two panels are open and one is closed, so the test catches both a panel lost in the move and
    // one opened by it. Qt hides a widget when its parent changes, so the controller has to show
    // the open ones again itself.
    list->show();
    invite->hide();
    screens->show();

    manager.switchToShareMode(true, false);
    for (QWidget* panel : panels) {
        SCOPED_TRACE(panel->metaObject()->className());
        EXPECT_EQ(nullptr, panel->parentWidget());
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(invite->isVisible());
    EXPECT_TRUE(screens->isVisible());

    // The way back changes the parent and window flags once more, so visibility is checked a
    // second time: the panels open before sharing must be open again, and the invite panel must
    // still be closed.
    manager.switchToShareMode(false, false);
    for (QWidget* panel : panels) {
        SCOPED_TRACE(panel->metaObject()->className());
        EXPECT_EQ(ui, panel->parentWidget());
        EXPECT_FALSE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(invite->isVisible());
    EXPECT_TRUE(screens->isVisible());
}

// The same controller is used for all three rounds, so anything the first release leaves behind
// shows up in the second or third.
TEST_F(PanelsTest, ThreeMeetingsInARowFreeEveryPanel) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        manager.initMeeting();
        // QPointers are taken in each round because every initMeeting builds new panels; they turn
        // null on deletion, whereas the controller's getters only tell that it dropped its own
        // pointers.
        QPointer<QWidget> list = manager.getPresentListUi();
        QPointer<QWidget> invite = manager.getInviteUi();
        QPointer<QWidget> join = manager.getJoinRequestUi();
        ASSERT_TRUE(list && invite && join);
        manager.OnKnockUserNotify(5, u"Knocker", 1);
        // An open, floating panel must go as well.
        list->show();
        // While sharing, the attendee panel has no parent, so deleting the meeting window would
        // not take it along. Releasing in this state checks that the controller frees floating
        // panels as well.
        manager.switchToShareMode(true, true);
        manager.releaseMeeting();
        EXPECT_TRUE(list.isNull());
        EXPECT_TRUE(invite.isNull());
        EXPECT_TRUE(join.isNull());
        EXPECT_EQ(nullptr, manager.getPresentListUi());
        EXPECT_EQ(nullptr, manager.getInviteUi());
        EXPECT_EQ(nullptr, manager.getJoinRequestUi());
        // Notifications between meetings reach no freed panel.
        manager.OnKnockUserNotify(5, u"Knocker", 0);
        // These calls only have to return without touching the deleted panels; the next round then
        // starts a new meeting on the same controller.
        manager.OnSetRoomLock(1);
    }
}

}  // namespace
