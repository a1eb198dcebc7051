// The tray icon's menu offscreen (no notification area): order, the
// logged-in and logged-out sets, meetings, clicks, relabelling and the
// empty menu while message boxes wait.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "msgboxtestkit.h"
#include "shell/vlsignaler.h"
#include "top/vlsystemtray.h"

using namespace msgboxtest;

namespace {

using T = VLSystemTray;

// Checks the tray object through its actions, menus and signals, without needing a real
// notification area. The fixture selects Chinese and then calls init, which creates the actions,
// so each test starts with a labelled menu in the logged-out state. Tests push state in through
// setUiStatus, setMessageBoxCount, direct slots or the shared VLSignaler hub, and read it back
// from the actions and the icon's context menu. Visibility follows the login state, while enabling
// follows meetings and open windows, and several tests depend on keeping these two apart.
class SystemTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SwitchLanguage(2);
        tray.init();
    }

    bool visible(T::Action a) const { return tray.action(a)->isVisible(); }
    bool enabled(T::Action a) const { return tray.action(a)->isEnabled(); }

    QObject owner;
    // Declared after owner, so it is destroyed first: the owner, which is the parent of the
    // actions, outlives the tray.
    T tray{&owner};
};

TEST_F(SystemTrayTest, TheMenuHoldsTheTenCommandsInOrder) {
    const QList<QAction*> items = tray.normalMenu()->actions();
    // Lists the menu from top to bottom, with -1 standing for a separator: ten commands and two
    // separators make twelve entries.
    const std::vector<int> expected = {
        T::StartMeeting,   T::ScheduleMeeting, T::JoinMeeting, T::MyDevices, T::Login, -1,
        T::SystemSettings, T::OnlineSupport,   T::About,       T::Logout,    -1,       T::Quit};
    // Fatal on purpose, because the loop indexes expected by the menu's length and a longer menu
    // would read past its end.
    ASSERT_EQ(static_cast<int>(expected.size()), items.size());
    for (int i = 0; i < items.size(); ++i) {
        if (expected[i] < 0) {
            EXPECT_TRUE(items[i]->isSeparator()) << i;
        } else {
            // Compares pointers, so the menu must hold the very actions that action() hands out,
            // not copies with the same text.
            EXPECT_EQ(tray.action(static_cast<T::Action>(expected[i])), items[i]) << i;
        }
    }
    EXPECT_EQ(QStringLiteral("NormalMenu"), tray.normalMenu()->objectName());
    EXPECT_TRUE(tray.emptyMenu()->actions().isEmpty());
    EXPECT_EQ(tray.normalMenu(), tray.trayIcon()->contextMenu());
    EXPECT_EQ(&owner, tray.action(T::Quit)->parent());
}

// One row of the state table: the status to set and whether the logged-in commands should be
// visible afterwards.
struct StateCase {
    const char* name;
    int status;
    bool loggedIn;
};

class TrayStates : public SystemTrayTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TrayStates, EachStateShowsItsSet) {
    const StateCase c = GetParam();
    tray.setUiStatus(0);  // a state other than logged out first
    // For status 4 the menu keeps the set that status 0 gave it, while uiStatus already reports 4.
    // Only 3 swaps Login in and takes the three logged-in commands out.
    tray.setUiStatus(c.status);
    EXPECT_EQ(c.status, tray.uiStatus());
    EXPECT_EQ(c.loggedIn, visible(T::StartMeeting));
    EXPECT_EQ(c.loggedIn, visible(T::ScheduleMeeting));
    EXPECT_EQ(c.loggedIn, visible(T::Logout));
    EXPECT_EQ(!c.loggedIn, visible(T::Login));
    for (T::Action always : {T::JoinMeeting, T::MyDevices, T::SystemSettings, T::OnlineSupport, T::About, T::Quit}) {
        EXPECT_TRUE(visible(always)) << always;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TrayStates,
                         ::testing::Values(StateCase{"LoggedIn", 0, true}, StateCase{"LoggedOut", 3, false},
                                           // Other states are only kept.
                                           StateCase{"Meeting", 4, true}, StateCase{"Join", 5, true}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(SystemTray, BeforeAnyStateTheMenuOffersLogIn) {
    // Built without the fixture, so no status has been set and the defaults themselves are tested.
    T tray;
    tray.init();
    EXPECT_EQ(3, tray.uiStatus());
    EXPECT_TRUE(tray.action(T::Login)->isVisible());
    EXPECT_FALSE(tray.action(T::StartMeeting)->isVisible());
    EXPECT_FALSE(tray.action(T::ScheduleMeeting)->isVisible());
    EXPECT_FALSE(tray.action(T::Logout)->isVisible());
    // Uses a temporary tray on which init was never called; asking it for an action must give
    // null.
    EXPECT_EQ(nullptr, T().action(T::Quit)) << "no actions before init";
}

// Hidden actions read as disabled; what counts is that a command made
// visible during the meeting stays off until it ends.
TEST_F(SystemTrayTest, AMeetingDisablesStartJoinLogoutAndLogin) {
    // Logged in first, because Qt reports a hidden action as disabled and the checks on
    // StartMeeting and Logout would otherwise pass for the wrong reason.
    tray.setUiStatus(0);
    emit VLSignaler::getInstance()->sig_meeting_begin();
    // Login is left out here since it is hidden in this state; it gets its own check once status 3
    // shows it.
    for (T::Action a : {T::StartMeeting, T::JoinMeeting, T::Logout}) EXPECT_FALSE(enabled(a)) << a;
    for (T::Action a : {T::ScheduleMeeting, T::MyDevices, T::SystemSettings, T::OnlineSupport, T::About, T::Quit}) {
        EXPECT_TRUE(enabled(a)) << a;
    }
    tray.setUiStatus(3);
    ASSERT_TRUE(visible(T::Login));
    EXPECT_FALSE(enabled(T::Login)) << "disabled while hidden, still disabled when shown";
    emit VLSignaler::getInstance()->sig_meeting_end();
    EXPECT_TRUE(enabled(T::Login));
    EXPECT_TRUE(enabled(T::JoinMeeting));
    // StartMeeting and Logout are hidden under status 3, so they have to be shown again before
    // their enabled flag says anything about the meeting's end.
    tray.setUiStatus(0);
    for (T::Action a : {T::StartMeeting, T::JoinMeeting, T::Logout}) EXPECT_TRUE(enabled(a)) << a;
}

TEST_F(SystemTrayTest, DevicesAndSettingsAreOffWhileTheirWindowShows) {
    // The device window's state is passed straight to the slot, while the settings window's state
    // arrives through the hub, which also tests that connection.
    tray.slot_r7DeviceShowed(true);
    EXPECT_FALSE(enabled(T::MyDevices));
    tray.slot_r7DeviceShowed(false);
    EXPECT_TRUE(enabled(T::MyDevices));
    emit VLSignaler::getInstance()->sig_systemSettingShowed(true);
    EXPECT_FALSE(enabled(T::SystemSettings));
    emit VLSignaler::getInstance()->sig_systemSettingShowed(false);
    EXPECT_TRUE(enabled(T::SystemSettings));
}

TEST_F(SystemTrayTest, OnlyASingleClickActivates) {
    QSignalSpy clicks(&tray, &T::activedByClick);
    for (auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick,
                        QSystemTrayIcon::Unknown}) {
        emit tray.trayIcon()->activated(reason);
    }
    EXPECT_EQ(0, clicks.count());
    // Trigger is the reason Qt gives for a plain click. The spy goes from 0 after four other
    // reasons to 1, so the signal is sent exactly once.
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(1, clicks.count());
}

TEST_F(SystemTrayTest, ALanguageSwitchRelabelsTheTenActionsInPlace) {
    const QList<QAction*> before = tray.normalMenu()->actions();
    // Both tables are indexed by the Action value, not by menu position: index 0 is "My devices",
    // although the menu begins with StartMeeting.
    const char* english[T::ActionCount] = {"My devices", "Start meeting",   "Schedule meeting", "Join meeting",
                                           "Log out",    "System settings", "Online support",   "About Velmora",
                                           "Quit",       "Log in"};
    const char* chinese[T::ActionCount] = {"我的设备", "开始会议", "预约会议",    "加入会议", "注销",
                                           "系统设置", "在线支持", "关于Velmora", "退出",     "登录"};
    for (int i = 0; i < T::ActionCount; ++i) {
        EXPECT_EQ(QString::fromUtf8(chinese[i]), tray.action(static_cast<T::Action>(i))->text()) << i;
    }
    SwitchLanguage(1);
    for (int i = 0; i < T::ActionCount; ++i) {
        EXPECT_EQ(QString::fromUtf8(english[i]), tray.action(static_cast<T::Action>(i))->text()) << i;
    }
    // Equal lists of pointers show that the switch changed the texts of existing actions and
    // neither rebuilt nor reordered the menu.
    EXPECT_EQ(before, tray.normalMenu()->actions());
    SwitchLanguage(2);
}

TEST_F(SystemTrayTest, WaitingBoxesSwapTheMenus) {
    struct Step {
        int count;
        bool normal;
    };
    // Any count above zero selects the empty menu, and zero or less the normal one. The steps
    // alternate, so each must really change the menu: 1 empties it, 0 restores it, 3 empties it
    // and -1 restores it.
    for (const Step s : {Step{1, false}, Step{0, true}, Step{3, false}, Step{-1, true}}) {
        tray.setMessageBoxCount(s.count);
        EXPECT_EQ(s.normal ? tray.normalMenu() : tray.emptyMenu(), tray.trayIcon()->contextMenu()) << s.count;
    }
    // Calls the switch directly, with no count involved. The last step left the normal menu in
    // place, so false has a visible effect.
    tray.showMenu(false);
    EXPECT_EQ(tray.emptyMenu(), tray.trayIcon()->contextMenu());
    tray.showMenu(true);
    EXPECT_EQ(tray.normalMenu(), tray.trayIcon()->contextMenu());
}

TEST_F(SystemTrayTest, QuitAndLogInGoToTheHubAndTheTray) {
    QSignalSpy quit(VLSignaler::getInstance(), &VLSignaler::sig_system_userQuitApp);
    QSignalSpy login(&tray, &T::login);
    tray.action(T::Quit)->trigger();
    // Works because a fresh tray is in the logged-out state; a hidden Login would be disabled, and
    // triggering it would emit nothing.
    tray.action(T::Login)->trigger();
    EXPECT_EQ(1, quit.count());
    EXPECT_EQ(1, login.count());
    // Without an application object the system commands do nothing.
    for (T::Action a : {T::MyDevices, T::StartMeeting, T::ScheduleMeeting, T::JoinMeeting, T::SystemSettings,
                        T::OnlineSupport, T::About, T::Logout}) {
        tray.action(a)->trigger();
    }
}

// No notification area here: the icon is set, showing it warns of nothing.
TEST_F(SystemTrayTest, NoNotificationAreaIsNoError) {
    // Static because a lambda converts to Qt's plain handler pointer only when it captures
    // nothing. It is cleared at once so that a repeated run in the same process starts empty.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // Qt's own plumbing for a desktop without a notification area
            // (offscreen) complains about a signal its platform lacks.
            if (type != QtDebugMsg && type != QtInfoMsg && !text.contains("QPlatformNativeInterface")) warnings << text;
        });
    tray.showIcon();
    // Hiding and showing again covers the second showing as well as the first, with the handler
    // still collecting warnings.
    tray.hideIcon();
    tray.showIcon();
    // The old handler returns before the expectations run, so later messages go their usual way
    // and are not added to the list.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());
    EXPECT_TRUE(tray.trayIcon()->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_FALSE(tray.trayIcon()->toolTip().isEmpty());
    tray.hideIcon();
}

}  // namespace
