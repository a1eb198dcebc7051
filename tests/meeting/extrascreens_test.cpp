// The extended displays: one area per screen, shown only on enabled screens
// other than the primary; what each shows; the desktop adding a screen.
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include "devices/meetingstator.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "devices/screens/r7screensetting.h"
#include "devices/screens/r7sscreenselect.h"
#include "meeting/meetingui.h"
#include "meetingfixture.h"
#include "panels/floatingwindow.h"
#include "panels/sharelistform.h"
#include "shell/meetingscreens.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/meetingtoolbar.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "video/cmultivideoui.h"

using namespace meetingtest;

namespace {

const QRect kScreens[] = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024), QRect(3200, 0, 1024, 768)};

class ExtraScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        MeetingStator::getInstance()->reset();
        manager.SetContainer(&container);
        container.users.SetLocalUserID(1);
        RoomUserInfo local = User(1);
        container.users.AddUser(local);
    }
    void TearDown() override {
        if (manager.isMeetingInited()) manager.releaseMeeting();
        MeetingScreens::setScreensOverride({}, 0);
        MeetingStator::getInstance()->reset();
        VlMeetingStatus::destroyInstance();
    }
    void start(int screens, int primary = 0) {
        MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + screens), primary);
        manager.initMeeting();
        ui = manager.getMeetingUi();
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (CMultiVideoUI* a : manager.getExtraScreenVideoUis()) out.push_back(!a->isHidden());
        return out;
    }
    void enable(std::initializer_list<int> screens) {
        for (int s = 0; s < 8; ++s) manager.getExtraScreenDialog()->clearScreenEnabled(s);
        for (int s : screens) manager.getExtraScreenDialog()->setScreenEnabled(s, true);
    }

    MeetingContainer container;
    CMeetingManager manager;
    MeetingUI* ui = nullptr;
};

}  // namespace

// One area per screen, on its screen, all hidden at first.
TEST_F(ExtraScreensTest, OneHiddenAreaPerScreen) {
    for (int screens : {1, 2, 3}) {
        SCOPED_TRACE(screens);
        start(screens);
        ASSERT_EQ(manager.getExtraScreenVideoUis().size(), size_t(screens));
        for (int i = 0; i < screens; ++i) {
            CMultiVideoUI* area = manager.getExtraScreenVideoUis()[size_t(i)];
            EXPECT_EQ(area->geometry(), kScreens[i]);
            EXPECT_TRUE(area->isHidden());
            EXPECT_TRUE(area->isExtraScreen());
            EXPECT_FALSE(area->windowFlags().testFlag(Qt::BypassWindowManagerHint));
        }
        manager.releaseMeeting();
        EXPECT_TRUE(manager.getExtraScreenVideoUis().empty());
    }
}

// Which areas show: enabled screens other than the primary, never with one
// screen; with none shown the window's share screen is cleared, with one
// the preferred share screen becomes it when enabled.
TEST_F(ExtraScreensTest, LayoutShowsEnabledNonPrimaryScreens) {
    struct Case {
        int screens, primary;
        std::initializer_list<int> enabled;
        int preferred;
        std::vector<bool> shown;
        int shareIndex;
        int count;
    } cases[] = {
        {1, 0, {0}, 0, {false}, 0xFFFF, 0},
        {2, 0, {0}, 0, {false, false}, 0xFFFF, 0},
        {2, 0, {1}, 1, {false, true}, 1, 1},
        {3, 1, {0, 1, 2}, 2, {true, false, true}, 2, 2},
        {3, 0, {1, 2}, 0, {false, true, true}, 0xFFFF, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screens * 10 + c.primary);
        start(c.screens, c.primary);
        enable(c.enabled);
        ui->setShareScreenIndex(0xFFFF);
        ui->setPreferredShareScreen(c.preferred);
        manager.layoutExtraScreens();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(ui->shareScreenIndex(), c.shareIndex);
        EXPECT_EQ(manager.enabledExtraScreenCount(), c.count);
        manager.releaseMeeting();
    }
}

// Type 0 shows chosen users (not on the primary screen, not in a device
// meeting); type 1 the shared content, unchanged while presenting; 0xFFFF
// is refused.
TEST_F(ExtraScreensTest, DisplayChangeByType) {
    start(3);
    const QVector<long> users{1, 2};
    EXPECT_FALSE(manager.onExtraScreenDisplayChange(0xFFFF, true, EXTRAL_SCREEN_DISPLAY_VIDEO, users));

    EXPECT_TRUE(manager.onExtraScreenDisplayChange(0, true, EXTRAL_SCREEN_DISPLAY_VIDEO, users));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(manager.getUserByScreenID(0), users);

    EXPECT_TRUE(manager.onExtraScreenDisplayChange(1, true, EXTRAL_SCREEN_DISPLAY_VIDEO, users));
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(manager.getExtraScreenVideoUis()[1]->displayMode(), 1);
    EXPECT_EQ(manager.getDisplayTypeBy(1), EXTRAL_SCREEN_DISPLAY_VIDEO);

    // The shared content goes to that screen through the meeting window.
    EXPECT_TRUE(manager.onExtraScreenDisplayChange(2, true, EXTRAL_SCREEN_DISPLAY_SHARE, {}));
    EXPECT_EQ(manager.getExtraScreenVideoUis()[2]->displayMode(), 2);
    EXPECT_EQ(ui->shareScreenIndex(), 2);
    EXPECT_EQ(ui->preferredShareScreen(), 2);
    EXPECT_EQ(manager.getDisplayTypeBy(2), EXTRAL_SCREEN_DISPLAY_SHARE);
    EXPECT_EQ(manager.getDisplayTypeBy(1), EXTRAL_SCREEN_DISPLAY_VIDEO);

    // Video chosen for the share screen takes the share away from it.
    EXPECT_TRUE(manager.onExtraScreenDisplayChange(2, true, EXTRAL_SCREEN_DISPLAY_VIDEO, users));
    EXPECT_EQ(ui->shareScreenIndex(), 0xFFFF);
    EXPECT_EQ(ui->preferredShareScreen(), 0xFFFF);

    // While presenting, type 1 changes nothing.
    RoomUserInfo local;
    container.users.GetUser(1, local);
    local.DataState = 2;
    container.users.ModifyUser(1, local);
    EXPECT_TRUE(manager.onExtraScreenDisplayChange(1, false, EXTRAL_SCREEN_DISPLAY_SHARE, {}));
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));

    // Hiding the share screen's area clears the share screen.
    local.DataState = 0;
    container.users.ModifyUser(1, local);
    EXPECT_TRUE(manager.onExtraScreenDisplayChange(1, true, EXTRAL_SCREEN_DISPLAY_SHARE, {}));
    EXPECT_EQ(ui->shareScreenIndex(), 1);
    EXPECT_TRUE(manager.onExtraScreenDisplayChange(1, false, EXTRAL_SCREEN_DISPLAY_SHARE, {}));
    EXPECT_EQ(ui->shareScreenIndex(), 0xFFFF);
    EXPECT_TRUE(manager.getExtraScreenVideoUis()[1]->isHidden());

    // In a device meeting type 0 keeps the list but shows nothing.
    MeetingStator::getInstance()->setR7Control(42);
    MeetingStator::getInstance()->setR7Meeting(42);
    manager.hideExtraScreens();
    EXPECT_TRUE(manager.onExtraScreenDisplayChange(1, true, EXTRAL_SCREEN_DISPLAY_VIDEO, users));
    EXPECT_TRUE(manager.getExtraScreenVideoUis()[1]->isHidden());
    EXPECT_EQ(manager.getUserByScreenID(1), users);
}

// The local user becoming presenter takes the share off every extended
// display: those screens show video again, and the share goes back into the
// meeting window.
TEST_F(ExtraScreensTest, BecomingPresenterTakesTheShareOffTheScreens) {
    start(3);
    ASSERT_TRUE(manager.onExtraScreenDisplayChange(2, true, EXTRAL_SCREEN_DISPLAY_SHARE, {}));
    ASSERT_TRUE(manager.onExtraScreenDisplayChange(1, true, EXTRAL_SCREEN_DISPLAY_VIDEO, {1}));
    ASSERT_EQ(manager.getExtraScreenVideoUis()[2]->displayMode(), 2);
    manager.OnUserDataState(1, 2);
    EXPECT_EQ(manager.getExtraScreenVideoUis()[2]->displayMode(), 0);
    EXPECT_EQ(manager.getExtraScreenVideoUis()[1]->displayMode(), 1);
    EXPECT_EQ(ui->shareScreenIndex(), 0xFFFF);
    EXPECT_EQ(ui->preferredShareScreen(), 0xFFFF);
}

// A screen added during the meeting gets an area with the main area's
// tiles; one removed hides the areas past the count; a device meeting
// keeps every area hidden.
TEST_F(ExtraScreensTest, DesktopAddsAndRemovesScreens) {
    start(2);
    container.inMeeting = true;
    manager.getMainVideoUi()->addUserVideo(1, 0);
    manager.getMainVideoUi()->addUserVideo(2, 1);
    enable({1, 2});
    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 3), 0);
    manager.onScreenCountChanged(3);
    ASSERT_EQ(manager.getExtraScreenVideoUis().size(), 3u);
    EXPECT_EQ(manager.getExtraScreenVideoUis()[2]->tileCount(), manager.getMainVideoUi()->tileCount());
    EXPECT_EQ(manager.getExtraScreenVideoUis()[2]->geometry(), kScreens[2]);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));

    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 2), 0);
    manager.onScreenCountChanged(2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));

    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 1), 0);
    manager.onScreenCountChanged(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));

    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 3), 0);
    MeetingStator::getInstance()->setR7Control(42);
    manager.onScreenCountChanged(3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

// The split-screen button and its dialog follow the displays: hidden and
// closed when no extended display can be used (one screen left, or the
// meeting goes to a device), back when the screens are laid out again.
TEST_F(ExtraScreensTest, TheSplitScreenButtonFollowsTheDisplays) {
    start(2);
    ASSERT_TRUE(container.inMeeting);
    MeetingToolbar* toolbar = manager.getMeetingToolbar();
    QWidget* button = toolbar->extraScreenBtn();
    ExtraScreenSettingDialog* dialog = manager.getExtraScreenDialog();
    ASSERT_FALSE(button->isHidden());
    dialog->show();
    QWidget* chooser = dialog->page()->chooser();
    chooser->show();

    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 1), 0);
    manager.onScreenCountChanged(1);
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(chooser->isVisible()) << "the participant chooser stayed open without its dialog";

    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 2), 0);
    manager.onScreenCountChanged(2);
    EXPECT_FALSE(button->isHidden());

    dialog->show();
    MeetingStator::getInstance()->setR7Control(42);
    manager.onScreenCountChanged(2);
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(dialog->isVisible());
}

// While another participant's whiteboard is shown, the share list carries
// the participants' video, unless an extended display shows it.
TEST_F(ExtraScreensTest, TheShareListStepsAsideForAnExtendedDisplay) {
    start(2);
    RoomWndState state;
    state.DataActive = 10;
    manager.OnWndState(state, {}, 1);
    ShareListForm* list = manager.getFloatingWindow()->shareList();
    ASSERT_TRUE(list->isVisible());
    enable({1});
    manager.layoutExtraScreens();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(ui->isAncestorOf(manager.getMainVideoUi()));
    enable({});
    manager.layoutExtraScreens();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->videoUi(), manager.getMainVideoUi());
}

// An open screen picker shows the screens there are after a change, and
// closes, with no choice reported, when one screen is left; a closed picker
// is left alone.
TEST_F(ExtraScreensTest, AnOpenScreenPickerFollowsTheScreens) {
    start(2);
    container.inMeeting = true;
    const bool made = VlChoseSharingScreenMgr::getInstance() == nullptr;
    VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::createInstance();
    QSignalSpy counted(picker->getImpl(), &ChoseSharingScreenImpl::screenCountChanged);
    QSignalSpy closed(picker, &VlQuickWinMgr::signalClose);
    QSignalSpy chosen(picker->getImpl(), &ChoseSharingScreenImpl::selectScreenIndex);
    struct Step {
        int screens;
        bool open;
        int counts;     // reloads so far
        int lastCount;  // the screens the last reload showed
        int closes;
    };
    const Step steps[] = {{3, true, 1, 3, 0}, {2, true, 2, 2, 0}, {1, true, 2, 2, 1}, {3, false, 2, 2, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.screens);
        picker->setShowState(s.open);
        MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + s.screens), 0);
        manager.onScreenCountChanged(s.screens);
        EXPECT_EQ(counted.count(), s.counts);
        ASSERT_FALSE(counted.isEmpty());
        EXPECT_EQ(counted.last().at(0).toInt(), s.lastCount);
        EXPECT_EQ(closed.count(), s.closes);
    }
    EXPECT_EQ(chosen.count(), 0);
    picker->setShowState(false);
    if (made) VlChoseSharingScreenMgr::destroyInstance();
}

// Under xvfb-run with two Xinerama screens the desktop's own list is used.
TEST_F(ExtraScreensTest, RealScreensUnderXvfb) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "Qt sees one screen: no Xinerama screens here";
    manager.initMeeting();
    EXPECT_EQ(manager.getExtraScreenVideoUis().size(), size_t(QGuiApplication::screens().size()));
    enable({0, 1});
    manager.layoutExtraScreens();
    const int primary = MeetingScreens::primaryIndex();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(!manager.getExtraScreenVideoUis()[size_t(i)]->isHidden(), i != primary);
        EXPECT_EQ(manager.getExtraScreenVideoUis()[size_t(i)]->geometry(), QGuiApplication::screens()[i]->geometry());
    }
}
