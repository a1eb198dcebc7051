// The meeting toolbar: the buttons of each mode and the presenter rule, the
// share-mode switch, first placement of the side dialogs, the share
// chooser's place, the recording buttons by the recorder's state, Escape in
// a side dialog, and the hide marks kept over a screen capture.
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSettings>
#include <QSignalSpy>

#include "attendees/presentpushbutton.h"
#include "meetinguifixture.h"
#include "panels/qml/meetingfunction.h"
#include "shell/vlsignaler.h"
#include "tools/meetingtoolbar.h"
#include "widgets/floatchildui.h"
#include "widgets/meetingsubui.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

namespace {

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingScreens::setOverride(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
        twoScreens();
        MeetingStator::getInstance()->reset();
        container.addUser(kLocal, 3, 2, true);
        container.users.SetLocalHostID(kLocal);
        container.inMeeting = true;
        normal.resize(800, 60);
        new QHBoxLayout(&normal);
        share.resize(600, 50);
        new QHBoxLayout(&share);
        toolbar = std::make_unique<MeetingToolbar>();
        toolbar->setDataContainer(&container);
        toolbar->setMeetingServices(&host, &checks);
        toolbar->setParentWidgets(&normal, &share);
        toolbar->connectUI(&chat, &present, &chooser, &invite, nullptr, nullptr);
        chooser.resize(200, 120);
    }
    void TearDown() override {
        toolbar.reset();
        MeetingScreens::setOverride(QRect(), QRect());
        MeetingScreens::setScreensOverride({}, 0);
        MeetingScreens::setRatiosOverride({});
        MeetingStator::getInstance()->reset();
    }
    static void twoScreens() {
        MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, 0);
    }
    void setLocalDataState(BYTE state) {
        RoomUserInfo u = container.user(kLocal);
        u.DataState = state;
        container.modify(u);
    }

    MeetingContainer container;
    FakeHost host;
    MeetingFunction checks;
    QWidget normal;
    QWidget share;
    MeetingSubUI chat;
    MeetingSubUI present;
    MeetingSubUI invite;
    FloatChildUi chooser;
    std::unique_ptr<MeetingToolbar> toolbar;
};

// Each mode's buttons; the share button then follows the local data state in
// every mode, the recording start button shows for the host in mode 0 only.
TEST_F(ToolbarTest, ButtonsOfEachMode) {
    struct Case {
        int mode;
        BYTE dataState;
        bool share, invite, polls, split, start;
    } cases[] = {
        {0, 2, true, true, true, true, true},      {0, 0, false, true, true, true, true},
        {1, 2, true, true, true, true, false},     {2, 0, false, true, true, true, false},
        {2, 2, true, true, true, true, false},     {3, 2, true, false, false, false, false},
        {3, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.dataState);
        setLocalDataState(c.dataState);
        toolbar->switchTo(0);  // every case starts from the chair's set
        toolbar->hideRecordBtn(true);
        toolbar->switchTo(c.mode);
        EXPECT_EQ(toolbar->mode(), c.mode);
        EXPECT_FALSE(toolbar->chatBtn()->isHidden());
        EXPECT_FALSE(toolbar->getPresentBtn()->isHidden());
        EXPECT_EQ(!toolbar->shareBtn()->isHidden(), c.share);
        EXPECT_EQ(!toolbar->inviteBtn()->isHidden(), c.invite);
        EXPECT_EQ(!toolbar->pollBtn()->isHidden(), c.polls);
        EXPECT_EQ(!toolbar->extraScreenBtn()->isHidden(), c.split);
        EXPECT_EQ(!toolbar->recordBtn()->isHidden(), c.start);
        EXPECT_TRUE(toolbar->getR7Btn()->isHidden());
        EXPECT_EQ(toolbar->parentWidget(), c.mode == 3 ? &share : &normal);
        EXPECT_FALSE(toolbar->isHidden());
    }
}

// The data-state rule: only the local participant's state counts, at once.
TEST_F(ToolbarTest, ShareButtonFollowsTheLocalDataState) {
    setLocalDataState(0);
    toolbar->switchTo(0);
    EXPECT_TRUE(toolbar->shareBtn()->isHidden());
    toolbar->onUserDataState(kLocal + 1, 2);
    EXPECT_TRUE(toolbar->shareBtn()->isHidden());
    toolbar->onUserDataState(kLocal, 2);
    EXPECT_FALSE(toolbar->shareBtn()->isHidden());
    toolbar->onUserDataState(kLocal, 0);
    EXPECT_TRUE(toolbar->shareBtn()->isHidden());
}

// One display or a device meeting: no split-screen button in any mode.
TEST_F(ToolbarTest, SplitScreenHiddenWithOneScreenOrADevice) {
    for (int setup = 0; setup < 2; ++setup) {
        SCOPED_TRACE(setup);
        if (setup == 0) {
            MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080)}, 0);
        } else {
            twoScreens();
            MeetingStator::getInstance()->setR7Control(42);
            MeetingStator::getInstance()->setR7Meeting(42);
        }
        for (int mode : {0, 1, 2, 3}) {
            toolbar->switchTo(mode);
            EXPECT_TRUE(toolbar->extraScreenBtn()->isHidden()) << mode;
        }
    }
}

// Share mode remembers the first mode before it; restore goes back once; the
// margin comes back while the spacing stays 10.
TEST_F(ToolbarTest, ShareModeSwitchAndRestore) {
    toolbar->restoreFromShare();
    EXPECT_EQ(toolbar->mode(), MeetingToolbar::kModeNone);
    toolbar->switchToShare();
    toolbar->restoreFromShare();  // remembered 4: stays in share mode
    EXPECT_EQ(toolbar->mode(), 3);

    toolbar->switchTo(1);
    const QMargins margins = toolbar->layout()->contentsMargins();
    toolbar->switchToShare();
    toolbar->switchToShare();
    EXPECT_EQ(toolbar->savedMode(), 1);
    EXPECT_EQ(toolbar->layout()->spacing(), 10);
    EXPECT_EQ(toolbar->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(toolbar->width(), share.width());
    toolbar->restoreFromShare();
    EXPECT_EQ(toolbar->mode(), 1);
    EXPECT_EQ(toolbar->parentWidget(), &normal);
    EXPECT_EQ(toolbar->width(), normal.width());
    EXPECT_EQ(toolbar->layout()->contentsMargins(), margins);
    EXPECT_EQ(toolbar->layout()->spacing(), 10);
    toolbar->restoreFromShare();
    EXPECT_EQ(toolbar->mode(), 1);
}

// The chat panel opens first at (0.3 W, 0.25 H), the participants dialog at
// (0.55 W, 0.25 H); a moved dialog keeps its place; closing resets the look.
TEST_F(ToolbarTest, SideDialogsFirstShowAndLooks) {
    struct Case {
        QPushButton* button;
        MeetingSubUI* dialog;
        QPoint first;
    } cases[] = {
        {toolbar->chatBtn(), &chat, QPoint(576, 270)},
        {toolbar->getPresentBtn()->button(), &present, QPoint(1056, 270)},
    };
    toolbar->switchTo(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.x());
        c.button->click();
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_EQ(MeetingToolbar::look(c.button), 1);
        EXPECT_EQ(c.dialog->pos(), c.first);
        EXPECT_FALSE(c.dialog->isFirstShow());
        c.dialog->move(100, 120);
        c.button->click();
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_EQ(MeetingToolbar::look(c.button), 0);
        c.button->click();
        EXPECT_EQ(c.dialog->pos(), QPoint(100, 120));
        QSignalSpy closed(c.dialog, &MeetingSubUI::closed);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(c.dialog, &escape);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_EQ(MeetingToolbar::look(c.button), 0);
    }
}

// A side dialog hidden otherwise than by its button or its close button
// takes the button's light with it, and a minimised one comes back at the
// next click instead of being hidden out of sight.
TEST_F(ToolbarTest, ButtonFollowsItsSideDialogOffTheScreen) {
    struct Case {
        QPushButton* button;
        MeetingSubUI* dialog;
    } cases[] = {
        {toolbar->chatBtn(), &chat},
        {toolbar->getPresentBtn()->button(), &present},
    };
    toolbar->switchTo(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        c.button->click();
        ASSERT_TRUE(c.dialog->isVisible());
        ASSERT_EQ(MeetingToolbar::look(c.button), 1);
        c.dialog->hide();
        EXPECT_EQ(MeetingToolbar::look(c.button), 0);
        c.button->click();
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_EQ(MeetingToolbar::look(c.button), 1);

        c.dialog->showMinimized();
        ASSERT_TRUE(c.dialog->isMinimized());
        c.button->click();
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_FALSE(c.dialog->isMinimized());
        EXPECT_EQ(MeetingToolbar::look(c.button), 1);
        c.button->click();
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_EQ(MeetingToolbar::look(c.button), 0);
    }
}

// The chooser sits above the share button in the meeting window and below it
// in share mode; a second click closes it; a hide by itself resets the look.
TEST_F(ToolbarTest, ShareChooserPlacementAndLook) {
    for (int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        toolbar->switchTo(mode);
        QWidget* top = toolbar->window();
        top->show();
        QSignalSpy hides(&chooser, &FloatChildUi::signalHide);
        QSignalSpy shows(&chooser, &FloatChildUi::signalShow);
        toolbar->shareBtn()->click();
        ASSERT_TRUE(chooser.isVisible());
        EXPECT_EQ(hides.count(), 1);
        EXPECT_EQ(shows.count(), 1);
        EXPECT_EQ(toolbar->shareBtn()->qssState(), 1);
        const QPoint p = toolbar->mapToGlobal(toolbar->shareBtn()->pos());
        const int bw = toolbar->shareBtn()->width();
        const int bh = toolbar->shareBtn()->height();
        const QPoint expected = mode == 3 ? QPoint(p.x() + bw / 2 - 100, p.y() + 60 + bh / 2)
                                          : QPoint(p.x() + bw / 2 - 100, p.y() - 60 - bh);
        EXPECT_EQ(chooser.pos(), expected);
        toolbar->shareBtn()->click();
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(toolbar->shareBtn()->qssState(), 0);
        toolbar->shareBtn()->click();
        chooser.hide();  // closed by a click outside: no signal
        EXPECT_EQ(toolbar->shareBtn()->qssState(), 0);
        top->hide();
    }
}

// The recording buttons by the recorder's state: start checks the screen
// and starts only when idle, then shows pause and stop and announces; pause
// and continue swap; stop brings start back.
TEST_F(ToolbarTest, RecordingButtonsByState) {
    QSignalSpy tips(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip);
    toolbar->switchTo(0);
    ASSERT_FALSE(toolbar->recordBtn()->isHidden());

    // A screen above 1080P: nothing starts, nothing is announced.
    MeetingScreens::setScreensOverride({QRect(0, 0, 2560, 1440)}, 0);
    toolbar->recordBtn()->click();
    EXPECT_EQ(container.recorder.state, 0);
    EXPECT_EQ(tips.count(), 0);
    EXPECT_FALSE(host.recordTipPending);
    twoScreens();

    toolbar->recordBtn()->click();
    EXPECT_EQ(container.recorder.state, 2);
    EXPECT_TRUE(toolbar->recordBtn()->isHidden());
    EXPECT_FALSE(toolbar->recordPauseBtn()->isHidden());
    EXPECT_FALSE(toolbar->recordStopBtn()->isHidden());
    EXPECT_EQ(toolbar->recordPauseBtn()->qssState(), 0);
    EXPECT_TRUE(host.recordTipPending);
    EXPECT_EQ(tips.count(), 1);

    toolbar->recordPauseBtn()->click();
    EXPECT_EQ(container.recorder.state, 1);
    EXPECT_EQ(toolbar->recordPauseBtn()->qssState(), 1);
    toolbar->recordPauseBtn()->click();
    EXPECT_EQ(container.recorder.state, 2);
    EXPECT_EQ(toolbar->recordPauseBtn()->qssState(), 0);
    EXPECT_EQ(tips.count(), 3);

    // Start while recording starts nothing new but still switches and
    // announces.
    container.recorder.state = 1;
    toolbar->recordBtn()->click();
    EXPECT_EQ(container.recorder.state, 1);
    EXPECT_EQ(tips.count(), 4);

    toolbar->recordStopBtn()->click();
    EXPECT_EQ(container.recorder.state, 0);
    EXPECT_EQ(container.recorder.stops, 1);
    EXPECT_FALSE(toolbar->recordBtn()->isHidden());
    EXPECT_TRUE(toolbar->recordPauseBtn()->isHidden());
    EXPECT_TRUE(toolbar->recordStopBtn()->isHidden());
    EXPECT_EQ(tips.count(), 5);
}

// hideRecordBtn acts for the account's own host only, on the buttons of the
// recorder's state.
TEST_F(ToolbarTest, HideRecordButtonForTheHostOnly) {
    toolbar->switchTo(0);
    container.recorder.state = 2;
    toolbar->hideRecordBtn(false);
    EXPECT_FALSE(toolbar->recordPauseBtn()->isHidden());
    EXPECT_FALSE(toolbar->recordStopBtn()->isHidden());
    EXPECT_FALSE(toolbar->recordBtn()->isHidden());  // left as it was
    container.users.SetLocalHostID(kLocal + 1);
    toolbar->hideRecordBtn(true);
    EXPECT_FALSE(toolbar->recordPauseBtn()->isHidden());
    container.users.SetLocalHostID(kLocal);
    toolbar->hideRecordBtn(true);
    EXPECT_TRUE(toolbar->recordPauseBtn()->isHidden());
    EXPECT_TRUE(toolbar->recordStopBtn()->isHidden());
}

// The open side windows are hidden and marked over a capture, shown again
// after it, and the marks read 0; a mark left by an earlier run is honoured.
TEST_F(ToolbarTest, HideWidgetMarksOverACapture) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Share"),
                       QStringLiteral("HideWidget"));
    toolbar->switchTo(0);
    toolbar->chatBtn()->click();
    ASSERT_TRUE(chat.isVisible());
    toolbar->hidePopWidget();
    settings.sync();
    EXPECT_FALSE(chat.isVisible());
    EXPECT_FALSE(present.isVisible());
    EXPECT_EQ(settings.value(QStringLiteral("m_chatBtn")).toInt(), 1);
    EXPECT_FALSE(settings.contains(QStringLiteral("m_presentBtn")) &&
                 settings.value(QStringLiteral("m_presentBtn")).toInt() == 1);
    EXPECT_EQ(MeetingToolbar::look(toolbar->chatBtn()), 1);
    toolbar->reShowPopWidget();
    settings.sync();
    EXPECT_TRUE(chat.isVisible());
    EXPECT_FALSE(present.isVisible());
    for (const char* key : {"m_chatBtn", "m_presentBtn", "m_inviteBtn", "m_extraScreenBtn"})
        EXPECT_EQ(settings.value(QString::fromLatin1(key)).toInt(), 0) << key;

    settings.setValue(QStringLiteral("m_presentBtn"), 1);
    settings.sync();
    toolbar->reShowPopWidget();
    EXPECT_TRUE(present.isVisible());
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("m_presentBtn")).toInt(), 0);
}

// The poll badge shows the count of unanswered polls and hides at 0.
TEST_F(ToolbarTest, PollBadge) {
    toolbar->switchTo(0);
    toolbar->slotNoPollCountChanged(3);
    EXPECT_FALSE(toolbar->pollBtn()->tipsLabel()->isHidden());
    EXPECT_EQ(toolbar->pollBtn()->tipsLabel()->text(), QStringLiteral("3"));
    toolbar->slotNoPollCountChanged(0);
    EXPECT_TRUE(toolbar->pollBtn()->tipsLabel()->isHidden());
}

}  // namespace
