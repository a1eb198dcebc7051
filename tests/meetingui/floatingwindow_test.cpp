// The floating share toolbar: what it tells the room (DataActive, the screen
// host's state) through a whiteboard share, a screen share, pause and resume
// and stop; the screen host's 36-word record and its updates; the shares
// that must not begin; the 500 ms guard of the mark button; where it slides;
// the meeting number, the control button and the recording indicator.
#include "panels/floatingwindow.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include "fakewhiteboard.h"
#include "meeting/microphonechooseui.h"
#include "meetinguifixture.h"
#include "panels/sharelistform.h"
#include "tools/marktoolbar.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlsnapframe.h"

namespace {

// The numbers a field took in the sent messages that carry it, oldest first.
std::vector<int> sentValues(const std::vector<std::string>& texts, const char* field) {
    std::vector<int> out;
    const QRegularExpression re(QStringLiteral("<%1 val=\"(\\d+)\"").arg(QLatin1String(field)));
    for (const std::string& t : texts) {
        const QRegularExpressionMatch m = re.match(QString::fromStdString(t));
        if (m.hasMatch()) out.push_back(m.captured(1).toInt());
    }
    return out;
}

class FloatingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingStator::getInstance()->reset();
        // No board and no screen painter unless a test asks for one.
        container.withBoard = false;
        container.withPaint = false;
        MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}, 0);
        MeetingScreens::setOverride(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
        container.room.LoginRoomNo = 12345678;
        container.addUser(kLocal, 3, 2, true);
        container.users.SetLocalHostID(kLocal);
        container.addUser(kOther, 2, 0);
        bar = std::make_unique<FloatingWindow>();
        bar->setDataContainer(&container);
        bar->setMarkToolBar(&marks);
        bar->initChildWidget(nullptr);
    }
    void TearDown() override {
        bar.reset();
        MessageboxManage::getInstance()->closeAll();
        MeetingScreens::setScreensOverride({}, 0);
        MeetingScreens::setOverride(QRect(), QRect());
        MeetingStator::getInstance()->reset();
    }
    std::vector<int> dataActives() const { return sentValues(container.sentTexts(), "DataActive"); }
    std::vector<int> vncStates() const { return sentValues(container.sentTexts(), "VNCState"); }
    void setLocalDataState(BYTE state) {
        RoomUserInfo u = container.user(kLocal);
        u.DataState = state;
        container.modify(u);
    }

    VLManualClock clock;
    BoardContainer container;
    MarkToolBar marks;
    std::unique_ptr<FloatingWindow> bar;
};

using Ints = std::vector<int>;

// Whiteboard: 10, then 0 at the stop; the annotation toolbar shows for the
// whiteboard with the mark button selected.
TEST_F(FloatingWindowTest, WhiteboardShareWritesTenThenZero) {
    bar->enterShare(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->wndState().DataActive, 10);
    EXPECT_EQ(dataActives(), Ints({10}));
    EXPECT_FALSE(bar->markBtn()->isHidden());
    EXPECT_EQ(bar->markBtn()->qssState(), 1);
    EXPECT_TRUE(bar->pauseShareBtn()->isHidden());
    EXPECT_TRUE(container.hostStartConfigs.empty());
    bar->stopShareBtn()->click();
    EXPECT_EQ(dataActives(), Ints({10, 0}));
    EXPECT_TRUE(vncStates().empty());
}

// Screen: the host runs on the frame's rectangle (state 2 to the room),
// DataActive 1; pause writes 0 to both, resume 1 and 2, stop 0 to both.
TEST_F(FloatingWindowTest, ScreenSharePauseResumeStop) {
    bar->getSnapframe()->setScreenIndex(0);
    bar->enterShare(false);
    ASSERT_EQ(container.hostStartConfigs.size(), 1u);
    const VNCHostConfig& started = container.hostStartConfigs.front();
    const RECT frame = bar->getSnapframe()->rect();
    const DWORD expected[36] = {3,
                                DWORD(frame.left),
                                DWORD(frame.top),
                                DWORD(frame.right),
                                DWORD(frame.bottom),
                                0,
                                0,
                                1,
                                1,
                                1,
                                0,
                                0,
                                0,
                                0,
                                0,
                                1,
                                1,
                                1,
                                1,
                                1,
                                0,
                                1,
                                1,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                1,
                                0};
    for (int i = 0; i < VNCHostConfig::kWords; ++i) EXPECT_EQ(started.Word[i], expected[i]) << "word " << i;
    EXPECT_GT(frame.right - frame.left, 0);
    EXPECT_TRUE(bar->isScreenHostRunning());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->pauseShareBtn()->isHidden());
    EXPECT_FALSE(bar->shareControlBtn()->isHidden());
    EXPECT_EQ(dataActives(), Ints({1}));
    EXPECT_EQ(vncStates(), Ints({2}));

    bar->pauseShareBtn()->click();
    EXPECT_TRUE(bar->isPaused());
    EXPECT_EQ(bar->pauseShareBtn()->qssState(), 1);
    EXPECT_FALSE(bar->markBtn()->isEnabled());
    EXPECT_EQ(dataActives(), Ints({1, 0}));
    EXPECT_EQ(vncStates(), Ints({2, 0}));
    bar->pauseShareBtn()->click();
    EXPECT_EQ(bar->pauseShareBtn()->qssState(), 0);
    EXPECT_EQ(dataActives(), Ints({1, 0, 1}));
    EXPECT_EQ(vncStates(), Ints({2, 0, 2}));

    // The frame reports its region again (as after a move to another
    // screen): the running host is re-pointed, not restarted.
    bar->getSnapframe()->setScreenIndex(0);
    ASSERT_FALSE(container.vncHost.updates.empty());
    const VNCHostConfig& moved = container.vncHost.updates.back();
    const RECT now = bar->getSnapframe()->rect();
    EXPECT_EQ(moved.Word[0], 3u);
    EXPECT_EQ(moved.Word[1], DWORD(now.left));
    EXPECT_EQ(moved.Word[3], DWORD(now.right));
    EXPECT_EQ(moved.Word[4], DWORD(now.bottom));
    EXPECT_EQ(container.hostStartConfigs.size(), 2u);  // the resume, no restart for the move

    bar->stopShareBtn()->click();
    EXPECT_EQ(dataActives(), Ints({1, 0, 1, 0}));
    EXPECT_EQ(vncStates(), Ints({2, 0, 2, 0}));
    EXPECT_FALSE(bar->isScreenHostRunning());
}

// From a whiteboard share to a screen share: 0 is written before 1.
TEST_F(FloatingWindowTest, WhiteboardToScreenWritesZeroFirst) {
    bar->enterShare(true);
    bar->enterShare(false);
    EXPECT_EQ(dataActives(), Ints({10, 0, 1}));
    // Pause, stop, share again: the pause button is back to pause.
    bar->pauseShareBtn()->click();
    bar->stopShareBtn()->click();
    bar->enterShare(false);
    EXPECT_EQ(bar->pauseShareBtn()->qssState(), 0);
    EXPECT_FALSE(bar->isPaused());
}

// A screen share that cannot begin (not the presenter, or no screen host)
// tells the room nothing, shows no bar and says why.
TEST_F(FloatingWindowTest, ShareThatCannotBeginWritesNothing) {
    for (int setup = 0; setup < 2; ++setup) {
        SCOPED_TRACE(setup);
        setLocalDataState(setup == 0 ? 0 : 2);
        container.hostWorks = setup != 0 ? false : true;
        VLToast* toasts = VLToast::getInstance();
        const int before = toasts->visibleCount(nullptr) + toasts->waitingCount(nullptr);
        bar->enterShare(false);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->wndState().DataActive, 0);
        EXPECT_TRUE(dataActives().empty());
        EXPECT_TRUE(vncStates().empty());
        EXPECT_EQ(toasts->visibleCount(nullptr) + toasts->waitingCount(nullptr), before + 1);
    }
}

// The mark button ignores clicks within 500 ms of the last accepted one (and
// of the bar's construction); over a whiteboard it hides and shows the
// annotation toolbar.
TEST_F(FloatingWindowTest, MarkButtonGuard) {
    bar->enterShare(true);
    ASSERT_EQ(bar->markBtn()->qssState(), 1);
    bar->markBtnClicked();  // within 500 ms of construction
    EXPECT_EQ(bar->markBtn()->qssState(), 1);
    clock.advance(500);
    bar->markBtnClicked();
    EXPECT_EQ(bar->markBtn()->qssState(), 0);
    EXPECT_TRUE(bar->isMarking());
    clock.advance(499);
    bar->markBtnClicked();
    EXPECT_EQ(bar->markBtn()->qssState(), 0);
    clock.advance(1);
    bar->markBtnClicked();
    EXPECT_EQ(bar->markBtn()->qssState(), 1);
    EXPECT_FALSE(bar->isMarking());
}

// Annotating a shared screen closes the share list with the bar; ending the
// annotation brings it back, and so does resuming a paused share.
TEST_F(FloatingWindowTest, TheShareListComesBackAfterAnnotatingAndAfterAPause) {
    container.withPaint = true;
    bar->enterShare(false);
    ASSERT_TRUE(bar->shareList()->isVisible());
    clock.advance(500);
    bar->markBtnClicked();
    ASSERT_TRUE(bar->isMarking());
    EXPECT_FALSE(bar->shareList()->isVisible());
    clock.advance(500);
    bar->markBtnClicked();
    ASSERT_FALSE(bar->isMarking());
    EXPECT_TRUE(bar->shareList()->isVisible());

    bar->pauseShareBtn()->click();
    bar->shareList()->close();
    bar->pauseShareBtn()->click();
    ASSERT_FALSE(bar->isPaused());
    EXPECT_TRUE(bar->shareList()->isVisible());
}

// In a meeting on a device, each new device list reaches the microphone
// arrow: shown for more than one microphone or speaker unless a telephone
// is bound, hidden otherwise; outside such a meeting the arrow is left alone.
TEST_F(FloatingWindowTest, TheMicrophoneArrowFollowsTheDevicesLists) {
    MicrophoneChooseUI chooser;
    bar->initPopUpDialog(nullptr, &chooser);
    MeetingStator::getInstance()->setR7Control(42);
    MeetingStator::getInstance()->setR7Meeting(42);
    struct Case {
        QVector<int> mics, speakers;
        bool bound;
        bool arrow;
    } cases[] = {{{0}, {0}, false, false},
                 {{0, 2}, {0}, false, true},
                 {{0}, {0, 1}, true, false},
                 {{0}, {0, 1}, false, true},
                 {{}, {}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mics.size() * 10 + c.speakers.size() + (c.bound ? 100 : 0));
        RoomUserInfo local = container.user(kLocal);
        local.BindTerminal = c.bound ? 1 : 0;
        container.modify(local);
        bar->getAudioMoreBtn()->setVisible(!c.arrow);
        R7::R7DeviceInfoList list;
        list.mics = c.mics;
        list.speakers = c.speakers;
        MeetingStator::getInstance()->slot_getR7DeviceInfoList(list);
        EXPECT_EQ(!bar->getAudioMoreBtn()->isHidden(), c.arrow);
    }
    MeetingStator::getInstance()->reset();
    bar->getAudioMoreBtn()->show();
    MeetingStator::getInstance()->slot_getR7DeviceInfoList(R7::R7DeviceInfoList());
    EXPECT_FALSE(bar->getAudioMoreBtn()->isHidden());
    bar->initPopUpDialog(nullptr, nullptr);
}

// Slid up only the bottom row stays on the primary screen, whose left and
// top count; 500 ms after a screen share starts the bar slides up.
TEST_F(FloatingWindowTest, AutoHidePositions) {
    struct Case {
        QRect primary;
        bool hide;
    } cases[] = {{QRect(0, 0, 1920, 1080), true},
                 {QRect(0, 0, 1920, 1080), false},
                 {QRect(1280, 200, 1920, 1080), true},
                 {QRect(-1920, 0, 1920, 1080), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary.left() * 10 + c.hide);
        MeetingScreens::setOverride(c.primary, c.primary);
        bar->autoHide(c.hide);
        EXPECT_EQ(bar->x(), c.primary.left() + (c.primary.width() - bar->width()) / 2);
        EXPECT_EQ(bar->y(), c.primary.top() - (c.hide ? bar->topBar()->height() : 0));
    }
    MeetingScreens::setOverride(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
    bar->autoHide(false);
    bar->enterShare(false);
    clock.advance(499);
    EXPECT_EQ(bar->y(), 0);
    clock.advance(1);
    EXPECT_EQ(bar->y(), -bar->topBar()->height());
}

// The share list starts 100 pixels right of and 200 below the toolbar's
// place, not over the corner of the screen (where the whiteboard window has
// its tabs), and stays closed until a share shows it.
TEST_F(FloatingWindowTest, TheShareListStartsRightOfAndBelowTheToolbar) {
    ASSERT_NE(nullptr, bar->shareList());
    EXPECT_EQ(bar->shareList()->pos(), bar->pos() + QPoint(100, 200));
    EXPECT_FALSE(bar->shareList()->isVisible());
}

// Only the local participant's own data state ends the local share.
TEST_F(FloatingWindowTest, OnlyTheLocalDataStateStopsTheShare) {
    bar->enterShare(false);
    bar->OnUserDataState(kOther, 0);
    EXPECT_EQ(dataActives(), Ints({1}));
    bar->OnUserDataState(kLocal, 0);
    EXPECT_EQ(dataActives(), Ints({1, 0}));
}

// The meeting number in groups; no digit is dropped.
TEST_F(FloatingWindowTest, MeetingNumber) {
    struct Case {
        int number;
        const char* shown;
    } cases[] = {{12345678, "123-456-78"}, {123456789, "123-456-789"}, {12345, "123-45"}};
    for (const Case& c : cases) {
        container.room.LoginRoomNo = c.number;
        bar->loadMeetingId();
        EXPECT_TRUE(bar->meetingIdLabel()->text().endsWith(QString::fromLatin1(c.shown)))
            << bar->meetingIdLabel()->text().toStdString();
    }
}

// The grant-control button: participants coming and going set it only while
// the host runs with two online; a terminal of type 8 changes nothing.
TEST_F(FloatingWindowTest, ControlButtonRule) {
    bar->enterShare(false);
    bar->shareControlBtn()->setEnabled(false);
    RoomUserInfo device = container.user(kOther);
    device.TerminalType = 8;
    bar->userEnter(device);
    EXPECT_FALSE(bar->shareControlBtn()->isEnabled());
    RoomUserInfo other = container.user(kOther);
    bar->userEnter(other);
    EXPECT_EQ(bar->shareControlBtn()->isEnabled(), container.users.GetOnlineUserCount() >= 2);
    bar->stopShareBtn()->click();
    bar->userLeave(other);
    EXPECT_FALSE(bar->shareControlBtn()->isEnabled());
}

// The recording indicator by the recorder's state.
TEST_F(FloatingWindowTest, RecordingIndicator) {
    struct Case {
        int state;
        bool shown;
        int look;
    } cases[] = {{2, true, 0}, {1, true, 1}, {0, false, -2}};
    for (const Case& c : cases) {
        container.recorder.state = c.state;
        bar->flustRecordTip();
        EXPECT_EQ(!bar->recordTipLabel()->isHidden(), c.shown) << c.state;
        if (c.shown) {
            EXPECT_EQ(bar->recordTipLabel()->qssState(), c.look);
        }
    }
}

// Closing the bar that the meeting's end did not ask for is refused.
TEST_F(FloatingWindowTest, UnrequestedCloseIsRefused) {
    bar->enterShare(true);
    bar->close();
    EXPECT_TRUE(bar->isVisible());
}

}  // namespace
