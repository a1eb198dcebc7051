// The home window and the object behind its menus: placement and texts,
// account pages (the key code only into https addresses), the update check
// during a meeting, the meeting-call handler, list reloads and the order in
// which windows close before a logout.
#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <functional>
#include <vector>

#include "app_texts/shelltestenv.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/vladdcontactswinmgr.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/recurringmeetinglistimpl.h"
#include "home/vlaudiotestmgr.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/meetingcall.h"
#include "im/vlmeetingstatus.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "qmlfixture.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "shell/omsurlconfig.h"
#include "shell/vllanguage.h"
#include "shell/vlscreen.h"
#include "shell/vlsignaler.h"
#include "support/eventwait.h"
#include "support/shippedlanguages.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "top/vlaboutwinmgr.h"
#include "top/vlmainwinimpl.h"
#include "top/vlmainwinmgr.h"

namespace {

// QDesktopServices calls a URL handler by slot name through the meta object, so this class needs
// Q_OBJECT and open must stay a slot. As the class lives in a .cpp file, its meta code comes in
// through the .moc include at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    // Addresses are kept in the order of opening; the tests index into them and compare counts
    // before and after a call.
    void open(const QUrl& url) { opened.push_back(url); }

public:
    std::vector<QUrl> opened;
};

// Fixture for the home window tests. While a test runs, http and https addresses opened through
// QDesktopServices land in m_urls and start no browser.
class MainWindowTest : public QmlSingletonsTest {
protected:
    void SetUp() override {
        QmlSingletonsTest::SetUp();
        // Both schemes are caught, so a page opened over plain http shows up in m_urls as well and
        // cannot pass unnoticed.
        QDesktopServices::setUrlHandler("https", &m_urls, "open");
        QDesktopServices::setUrlHandler("http", &m_urls, "open");
    }
    // URL handlers are registered for the whole process and point at m_urls, which dies with the
    // fixture right after this, so they are taken out first.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        QmlSingletonsTest::TearDown();
    }
    VlMainWinImpl* impl() { return VlMainWinMgr::getInstance()->mainWinImpl(); }
    // Puts the user straight into LoginUserMgr, with no login window or server involved. Only the
    // key code varies, since the account page tests look for it in the opened address.
    void logIn(const QString& keyCode) {
        LoginUser user;
        user.setUserId(42);
        user.setDisplayName("Ada");
        user.setKeyCode(keyCode);
        LoginUserMgr::getInstance()->setLoginUser(user);
    }

    UrlRecorder m_urls;
};

// Builds the expected text through the same language manager the program uses, so a check does not
// depend on one fixed language. The key is plain ASCII, but the text is Chinese and must be read
// as UTF-8; fromLatin1 would garble it.
QString tr(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}

TEST_F(MainWindowTest, OpensAtTheRightOfThePrimaryScreenWithItsMenusAndTabs) {
    makeEngine();
    VlMainWinMgr::getInstance()->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(VlMainWinMgr::getInstance()->showState());
    // 352 + 2 * 6 = 364.
    EXPECT_EQ(win->width(), 352 + 2 * 6);
    const VlScreen* screen = VlScreen::getInstance();
    // The right edge stays 30 short of the screen's: on the 800 wide offscreen screen x is 800 -
    // 364 - 30 = 406.
    EXPECT_EQ(win->x(), screen->priW() - win->width() - 30);
    // The offscreen screen (800 x 600) is lower than the window.
    EXPECT_EQ(win->height(), 600);
    EXPECT_EQ(win->y(), 0);
    EXPECT_TRUE(win->flags() & Qt::FramelessWindowHint);

    struct Entry {
        const char* object;
        const char* property;
        const char* key;
        const char* text;
    };
    // One row for each labelled item: its object name in QML, the property that holds the text,
    // and the key and source text from which tr() makes the expected value.
    const Entry entries[] = {
        {"menuMyPlan", "text", "VL10240", "我的套餐"},
        {"menuUpdatePlan", "text", "VL10158", "升级"},
        {"menuLogout", "text", "VL10330", "注销"},
        {"menuSystemSetting", "text", "VL10384", "系统设置"},
        {"menuOnlineSupport", "text", "VL00831", "在线支持"},
        {"menuHelp", "text", "VL10209", "帮助"},
        {"menuCheckUpdate", "text", "VL10320", "检查更新"},
        {"menuAbout", "text", "VL10141", "关于Velmora"},
        {"tab_VlMainHome", "toolTipText", "VL10071", "主页"},
        {"tab_VlMainMeetingList", "toolTipText", "VL10076", "会议"},
        {"tab_VlMainChats", "toolTipText", "VL00384", "消息"},
        {"tab_VlMainContacts", "toolTipText", "VL10484", "通讯录"},
        {"searchField", "placeholderText", "VL00933", "搜索"},
    };
    for (const Entry& e : entries) {
        QObject* item = find(win, e.object);
        // Ends the test on a missing item, because the next line reads through the pointer; the
        // object name in the message tells which row failed.
        ASSERT_NE(item, nullptr) << e.object;
        EXPECT_EQ(item->property(e.property).toString(), tr(e.key, e.text)) << e.object;
    }
    // The logout entry is off while a meeting runs.
    QObject* logout = find(win, "menuLogout");
    ASSERT_NE(logout, nullptr);
    EXPECT_TRUE(logout->property("enabled").toBool());
    // The window stays open and no events are processed before the check, so the entry has to
    // follow the meeting state at once, not only when the menu is next opened.
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    EXPECT_FALSE(logout->property("enabled").toBool());
}

// The home window opens at the right, 13 % down the screen, at its full
// size where the screen has room; on a lower screen (1366 x 768, 1920 x 1080
// at twice the scale) it is no taller than the screen and moves up, so that
// the tab bar stays on the screen; it is never smaller than its pages need.
struct PlacementCase {
    // A primary screen size, as written into VlScreen, with the window height and top edge
    // expected for it.
    QSize screen;
    int height;
    int y;
};

// Adds the parameter to the existing fixture, so the tests keep makeEngine, window and find along
// with GetParam.
class MainWindowPlacement : public MainWindowTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MainWindowPlacement, TheWholeWindowIsOnTheScreenAndHoldsItsMinimumSize) {
    const PlacementCase c = GetParam();
    // 364 x 532.
    const QSize minimum(352 + 2 * 6, 520 + 2 * 6);
    makeEngine();
    VlScreen* screen = VlScreen::getInstance();
    ASSERT_NE(screen, nullptr);
    // The sizes are written into VlScreen before show(), so that the window is placed by them and
    // not by the real offscreen screen.
    screen->setPriX(0);
    screen->setPriY(0);
    screen->setPriW(c.screen.width());
    screen->setPriH(c.screen.height());
    VlMainWinMgr::getInstance()->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->height(), c.height);
    EXPECT_EQ(win->y(), c.y);
    EXPECT_EQ(win->x(), c.screen.width() - win->width() - 30);
    EXPECT_EQ(win->minimumSize(), minimum);
    auto* tabs = qobject_cast<QQuickItem*>(find(win, "tabBar"));
    ASSERT_NE(tabs, nullptr);
    // On the 683 x 384 screen even the minimum height of 532 does not fit, so the tab bar cannot
    // be on the screen and the check is left out. The 540 high screen still counts. mapToScene
    // gives a position inside the window; adding win->y() makes it a screen position.
    if (c.screen.height() >= minimum.height()) {
        EXPECT_LE(win->y() + tabs->mapToScene(QPointF(0, tabs->height())).y(), c.screen.height());
    }
    // At its minimum size the page stack still holds the home page's buttons
    // between the search field and the tab bar.
    win->resize(minimum);
    // A window may take its new size only after events have run, so the size is waited for and not
    // read at once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return win->size() == minimum; }));
    auto* stack = qobject_cast<QQuickItem*>(find(win, "pageStack"));
    auto* start = qobject_cast<QQuickItem*>(find(win, "home_startMeeting"));
    auto* add = qobject_cast<QQuickItem*>(find(win, "home_addContacts"));
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(add, nullptr);
    // The items may be laid out later than the window resizes. Positions are compared only once
    // the top of the tab bar has come inside the new height of 532.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return tabs->mapToScene(QPointF(0, 0)).y() < minimum.height(); }));
    // The start button is checked against the top of the page stack and the add contacts button
    // against the tab bar, which bounds the group of buttons from both sides.
    EXPECT_GE(start->mapToScene(QPointF(0, 0)).y(), stack->mapToScene(QPointF(0, 0)).y());
    EXPECT_LE(add->mapToScene(QPointF(0, add->height())).y(), tabs->mapToScene(QPointF(0, 0)).y());
}

// The full height is 682 + 12 = 694. On 1080, 13 % is 140 and 140 + 694 = 834 fits. On 768, 13 %
// is about 99 and 99 + 694 = 793 does not fit, so the window moves up to 768 - 694 = 74. On 540
// the height is cut to 540. On 384 the minimum of 532 wins over the screen, and the window starts
// at 0 and runs past the bottom.
INSTANTIATE_TEST_SUITE_P(Screens, MainWindowPlacement,
                         ::testing::Values(PlacementCase{{1920, 1080}, 682 + 2 * 6, 140},
                                           PlacementCase{{1366, 768}, 682 + 2 * 6, 768 - (682 + 2 * 6)},
                                           PlacementCase{{960, 540}, 540, 0},
                                           PlacementCase{{683, 384}, 520 + 2 * 6, 0}));

// Under xvfb-run, without a window manager and with openbox: asked by
// another program (xdotool, as a user's resize through the window manager
// would) to make the home window 100 x 100, the window stays at its minimum
// size, held by the window manager where there is one, else by itself.
class MainWindowRealX : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is the window manager's program name, or empty for a bare X server. The test skips
// itself off xcb or when a needed program is not installed.
TEST_P(MainWindowRealX, AResizeFromOutsideStopsAtTheMinimumSize) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display (xvfb-run)";
    const QString manager = QString::fromLatin1(GetParam());
    // xprop is needed in both cases, as the run without a manager also asks whether one is there.
    QStringList programs = {QStringLiteral("xdotool"), QStringLiteral("xprop")};
    if (!manager.isEmpty()) programs << manager;
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty()) GTEST_SKIP() << "needs " << program.toStdString();
    // A window manager that follows the EWMH standard sets this property on the root window, and
    // xprop then prints a window id. An xprop that fails or takes longer than 5 seconds counts as
    // no manager.
    const auto wmRuns = [] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
    };
    // Declared outside the branch so the manager lives for the whole test. If an ASSERT leaves
    // early, the QProcess destructor kills it, so it does not run on into the next test.
    QProcess wm;
    if (!manager.isEmpty()) {
        wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm.start(manager, QStringList());
        ASSERT_TRUE(wm.waitForStarted());
        // waitForStarted only tells that the process was launched. The home window must not be
        // shown before the manager has taken charge of the display, hence the second wait.
        ASSERT_TRUE(testsupport::WaitUntil(wmRuns, 20000)) << "the window manager did not start";
    } else {
        // A manager already on the display would hold the minimum size itself, and this run would
        // no longer show that the window does so alone.
        ASSERT_FALSE(wmRuns()) << "a window manager runs";
    }
    makeEngine();
    VlMainWinMgr::getInstance()->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    // The window must be mapped on the X server before another program can resize it by its id.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    // If the window already had its minimum size, the wait below would succeed without any resize
    // having happened.
    ASSERT_NE(win->size(), win->minimumSize());
    // On xcb winId() is the X window id that xdotool expects. execute() blocks until xdotool has
    // ended; the new size reaches the window through later X events, so it is waited for.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(win->winId()),
                                                  QStringLiteral("100"), QStringLiteral("100")});
    EXPECT_TRUE(testsupport::WaitUntil([&] { return win->size() == win->minimumSize(); }, 10000))
        << win->width() << "x" << win->height();
    // The home window is closed while the manager still runs; only then is the manager asked to
    // end.
    VlMainWinMgr::getInstance()->userAboutQuickWinClose();
    if (!manager.isEmpty()) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
}

// The empty name is the run without a window manager.
INSTANTIATE_TEST_SUITE_P(WindowManagers, MainWindowRealX, ::testing::Values("", "openbox"));

// The language picked in QML relabels the open home window from the shipped
// tables, both ways.
TEST_F(MainWindowTest, ALanguageSwitchRelabelsTheOpenWindow) {
    shelltest::CoreConfigScope config;  // the current language is kept there
    // This helper and VlLanguage::switchLanguage count differently: here 1 gives the English
    // texts, while further down switchLanguage(1) gives Chinese and switchLanguage(0) English.
    SwitchToShippedLanguage(1);
    makeEngine();
    VlMainWinMgr::getInstance()->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    QObject* stack = find(win, "pageStack");
    ASSERT_NE(stack, nullptr);
    // Put the meeting list on the stack too, so its tabs are checked.
    QVariant switched;
    // A function written in QML without types takes and returns QVariant, so both the result and
    // the argument are passed as one. The home page's buttons must still be found after the
    // switch, since the table below lists them too.
    ASSERT_TRUE(QMetaObject::invokeMethod(stack, "switchPage", Q_RETURN_ARG(QVariant, switched),
                                          Q_ARG(QVariant, QStringLiteral("VlMainMeetingList"))));

    struct Entry {
        const char* object;
        const char* property;
        const char* english;
        const char* chinese;
    };
    // Both languages are written out here instead of going through tr(): a lookup on both sides
    // would agree even if the shipped table lacked the entry.
    const Entry entries[] = {
        {"menuMyPlan", "text", "My plan", "我的套餐"},
        {"menuUpdatePlan", "text", "Upgrade", "升级"},
        {"menuLogout", "text", "Log out", "注销"},
        {"menuSystemSetting", "text", "System settings", "系统设置"},
        {"menuOnlineSupport", "text", "Online support", "在线支持"},
        {"menuHelp", "text", "Help", "帮助"},
        {"menuCheckUpdate", "text", "Check for updates", "检查更新"},
        {"menuAbout", "text", "About Velmora", "关于Velmora"},
        {"tab_VlMainHome", "toolTipText", "Home", "主页"},
        {"tab_VlMainMeetingList", "toolTipText", "Meeting", "会议"},
        {"tab_VlMainChats", "toolTipText", "Messages", "消息"},
        {"tab_VlMainContacts", "toolTipText", "Contacts", "通讯录"},
        {"searchField", "placeholderText", "Search", "搜索"},
        {"home_startMeeting", "text", "Start meeting", "开始会议"},
        {"home_scheduleMeeting", "text", "Schedule meeting", "预约会议"},
        {"home_joinMeeting", "text", "Join meeting", "加入会议"},
        {"home_addContacts", "text", "Add contacts", "添加联系人"},
    };
    // An ASSERT inside the lambda returns from the lambda only, which is why it returns nothing.
    // The test itself goes on, so the when text tells which of the three rounds failed.
    const auto expectTexts = [&](bool english, const char* when) {
        for (const Entry& e : entries) {
            QObject* item = find(win, e.object);
            ASSERT_NE(item, nullptr) << e.object;
            // Both sides are compared as UTF-8; toStdString() also makes this a comparison of
            // contents, not of pointers.
            EXPECT_EQ(item->property(e.property).toString().toStdString(), english ? e.english : e.chinese)
                << e.object << " " << when;
        }
        const char* meetingTabs[][2] = {
            {"Upcoming", "即将开始"}, {"Past meetings", "历史会议"}, {"Recurring meetings", "定期会议"}};
        // The row number is part of the object name: row 0 belongs to meetingTab0, so the rows
        // must keep the order of the tabs.
        for (int i = 0; i < 3; ++i) {
            QObject* tab = find(win, QStringLiteral("meetingTab%1").arg(i));
            ASSERT_NE(tab, nullptr) << i;
            // Reads the label that is drawn inside the tab, not a property of the tab, so a label
            // that missed the change would be noticed.
            QObject* label = tab->property("contentItem").value<QObject*>();
            ASSERT_NE(label, nullptr) << i;
            EXPECT_EQ(label->property("text").toString().toStdString(), meetingTabs[i][english ? 0 : 1])
                << "meeting tab " << i << " " << when;
        }
    };
    expectTexts(true, "at first");
    // Window and pages stay open across both switches, so the texts must change in the existing
    // items, without being built anew.
    VlLanguage::getInstance()->switchLanguage(1);
    expectTexts(false, "after the switch to Chinese");
    VlLanguage::getInstance()->switchLanguage(0);
    expectTexts(true, "after the switch back");
}

// The About window's notice follows the language like every other text.
TEST_F(MainWindowTest, TheAboutNoticeFollowsTheLanguage) {
    shelltest::CoreConfigScope config;
    // Gives English, as the first expected notice shows.
    SwitchToShippedLanguage(1);
    makeEngine();
    VlAboutWinMgr::getInstance()->show();
    QQuickWindow* about = window("VlAboutWin");
    ASSERT_NE(about, nullptr);
    QObject* notice = find(about, "aboutNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Copyright © Velmora. All rights reserved."));
    VlLanguage::getInstance()->switchLanguage(1);
    EXPECT_EQ(notice->property("text").toString(), QString::fromUtf8("版权所有 © Velmora。保留所有权利。"));
    // Returns to English, the language the test began with.
    VlLanguage::getInstance()->switchLanguage(0);
}

TEST_F(MainWindowTest, AccountPagesNeedAUserAndPutTheKeyCodeOnlyIntoHttps) {
    OmsUrlConfig* oms = ConfigMgr::getInstance()->omsUrlConfig();
    ASSERT_NE(oms, nullptr);
    // The placeholder stands in the address twice, so replacing only the first one would fail the
    // comparison below.
    oms->setPlan("https://account.example/plan?k=#keycode#&again=#keycode#");
    oms->setUpdatePlan("https://account.example/upgrade");
    // Both addresses are already set, so nobody being logged in is the only reason left for
    // nothing to open.
    impl()->myPlan();
    impl()->updatePlan();
    EXPECT_TRUE(m_urls.opened.empty());  // nobody logged in

    logIn("K3Y");
    impl()->myPlan();
    impl()->updatePlan();
    // Checked with ASSERT because the next lines index into the list.
    ASSERT_EQ(m_urls.opened.size(), 2u);
    EXPECT_EQ(m_urls.opened[0], QUrl("https://account.example/plan?k=K3Y&again=K3Y"));
    EXPECT_EQ(m_urls.opened[1], QUrl("https://account.example/upgrade"));

    // A key code never travels in the clear.
    oms->setPlan("http://account.example/plan?k=#keycode#");
    // The same user and the same placeholder as before, but over http: the count has to stay at 2.
    impl()->myPlan();
    EXPECT_EQ(m_urls.opened.size(), 2u);

    // This address has no key code in it and may open over http. Its arrival also shows that the
    // recorder does catch http, so the unchanged count above means that nothing was opened.
    oms->setHelp("http://help.example/");
    LoginUserMgr::getInstance()->logout();
    impl()->help();  // no login needed
    ASSERT_EQ(m_urls.opened.size(), 3u);
    EXPECT_EQ(m_urls.opened[2], QUrl("http://help.example/"));
}

// An entry whose address the configuration leaves empty says so; nothing opens.
TEST_F(MainWindowTest, PagesWithoutAnAddressSaySo) {
    OmsUrlConfig* oms = ConfigMgr::getInstance()->omsUrlConfig();
    ASSERT_NE(oms, nullptr);
    oms->setPlan("");
    // An address of nothing but blanks counts as empty as well.
    oms->setUpdatePlan(" ");
    oms->setHelp("");
    // With a user logged in, a missing login cannot be what keeps the pages shut.
    logIn("K3Y");
    QSignalSpy toasts(impl(), &VlMainWinImpl::sigToastMsg);
    impl()->myPlan();
    impl()->updatePlan();
    impl()->help();
    EXPECT_TRUE(m_urls.opened.empty());
    // One toast for each of the three calls, and the loop below expects the same text in all of
    // them.
    ASSERT_EQ(toasts.count(), 3);
    for (const QList<QVariant>& toast : toasts)
        EXPECT_EQ(toast.at(0).toString(), tr("VL90751", "未配置此页面的地址。"));
}

TEST_F(MainWindowTest, UpdateCheckDuringAMeetingOnlyToasts) {
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    QSignalSpy toasts(impl(), &VlMainWinImpl::sigToastMsg);
    impl()->checkUpdate();
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), tr("VL10095", "会议正在进行中,暂不能升级"));
    // The toast must be the whole answer, with no modal dialog left open over the meeting.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, ASecondImLoginKeepsTheOneMeetingCall) {
    EXPECT_EQ(impl()->meetingCallObject(), nullptr);
    impl()->createMeetingCall();
    // QPointer turns null when the object is deleted. Comparing addresses alone could be fooled by
    // a new object at the same place, so the test checks both that the first one lives and that it
    // is still the one in use.
    QPointer<meetingCall> first = impl()->meetingCallObject();
    ASSERT_FALSE(first.isNull());
    impl()->createMeetingCall();
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(impl()->meetingCallObject(), first.data());
}

// Each source of meeting news is fired once, and the loaded signals of the three lists show which
// of them were read again.
TEST_F(MainWindowTest, MeetingNewsReloadsTheLists) {
    VlMeetingListMgr* lists = VlMeetingListMgr::getInstance();
    QSignalSpy schedule(lists->getScheduleImpl(), &VlMeetingListScheduleImpl::loaded);
    QSignalSpy historical(lists->getHistoricalImpl(), &VlMeetingListHistoricalImpl::loaded);
    QSignalSpy recurring(lists->getRecurringImpl(), &RecurringMeetingListImpl::loaded);
    QSignalSpy news(impl(), &VlMainWinImpl::signalNewMeetingMsg);

    // The four numbers are how often each signal is expected for one firing of act.
    struct Case {
        const char* name;
        std::function<void()> act;
        int schedule, historical, recurring, news;
    };
    VLSignaler* hub = VLSignaler::getInstance();
    // For the schedule response the first argument decides whether anything happens at all, and
    // the second adds the recurring list. A scheduled meeting never reloads the historical list
    // here, while a refresh request or an IM message reloads all three.
    const Case cases[] = {
        {"failed schedule", [&] { emit hub->sig_meeting_scheduleResponse(false, false, "x", 1, true); }, 0, 0, 0, 0},
        {"schedule", [&] { emit hub->sig_meeting_scheduleResponse(true, false, "", 1, false); }, 1, 0, 0, 1},
        {"recurring schedule", [&] { emit hub->sig_meeting_scheduleResponse(true, true, "", 1, true); }, 1, 0, 1, 1},
        {"refresh request", [&] { emit hub->sig_meeting_listRefreshRequest(); }, 1, 1, 1, 1},
        {"IM meeting message", [&] { impl()->slotRecvMeetingMsg(); }, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The spies live across all rows, so they are emptied first; otherwise the counts of
        // earlier rows would add up.
        schedule.clear();
        historical.clear();
        recurring.clear();
        news.clear();
        c.act();
        // No events are processed after act(), so the signals have to be emitted within the call
        // itself.
        EXPECT_EQ(schedule.count(), c.schedule) << c.name;
        EXPECT_EQ(historical.count(), c.historical) << c.name;
        EXPECT_EQ(recurring.count(), c.recurring) << c.name;
        EXPECT_EQ(news.count(), c.news) << c.name;
    }
}

TEST_F(MainWindowTest, ClosingBeforeLogoutGoesInOrderAndEndsWithTheMainWindow) {
    std::vector<QString> order;
    // Notes a manager's name when it emits signalClose. The name is captured by value, since the
    // parameter is gone once watch returns, while order is shared by reference so that all
    // managers write into one list.
    const auto watch = [&order](VlQuickWinMgr* mgr, const char* name) {
        QObject::connect(mgr, &VlQuickWinMgr::signalClose, [&order, name] { order.push_back(name); });
    };
    watch(VlAudioTestMgr::getInstance(), "audioTest");
    watch(VlChoseSharingScreenMgr::getInstance(), "choseSharingScreen");
    watch(VlHistoricalMeetingInfoMgr::getInstance(), "historical");
    watch(VlInvitationMgr::getInstance(), "invitation");
    watch(VlMeetingInfoMgr::getInstance(), "meetingInfo");
    watch(VlScheduleMeetingDetailMgr::getInstance(), "scheduleDetail");
    watch(VlSystemSettingMgr::getInstance(), "systemSetting");
    watch(VlAboutWinMgr::getInstance(), "about");
    watch(VlAddContactsWinMgr::getInstance(), "addContacts");
    watch(VlScheduleMeetingWinMgr::getInstance(), "scheduleMeeting");
    watch(VlContactsDetailWinMgr::getInstance(), "contactsDetail");
    watch(VlLocalCalendarWinMgr::getInstance(), "localCalendar");
    watch(VlOutlookCalendarWinMgr::getInstance(), "outlookCalendar");
    watch(VlGoogleCalendarWinMgr::getInstance(), "googleCalendar");
    watch(ChatsContentWinMgr::getInstance(), "chatsContent");
    watch(RecurringMeetingDetailWinMgr::getInstance(), "recurringDetail");
    // The main window is watched for signalDestroy, not signalClose, as it is to be torn down at
    // the end and not just closed.
    QObject::connect(VlMainWinMgr::getInstance(), &VlQuickWinMgr::signalDestroy,
                     [&order] { order.push_back("main:destroy"); });

    // This one signal starts the whole sequence. No engine is made, so the order is seen from the
    // managers' signals alone, without any QML window.
    emit VLSignaler::getInstance()->sig_userAboutQuickWinClose();
    // Comparing the whole list catches a watched manager that is left out, closes twice or comes
    // at the wrong place. A new window in the sequence needs both a watch above and an entry here.
    const std::vector<QString> expected = {"audioTest",       "choseSharingScreen", "historical",     "invitation",
                                           "meetingInfo",     "scheduleDetail",     "systemSetting",  "about",
                                           "addContacts",     "scheduleMeeting",    "contactsDetail", "localCalendar",
                                           "outlookCalendar", "googleCalendar",     "chatsContent",   "recurringDetail",
                                           "main:destroy"};
    EXPECT_EQ(order, expected);
}

// The close button hides the home window where the notification area can
// bring it back; without one it quits the program, as the window manager's
// close does.
TEST_F(MainWindowTest, ClosingTheHomeWindowQuitsWhereNoTrayCanBringItBack) {
    makeEngine();
    VlMainWinMgr* mgr = VlMainWinMgr::getInstance();
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        // The probe stands in for the real question whether a notification area exists. It is kept
        // beyond this statement, so tray is captured by value.
        VlMainWinMgr::setTrayProbe([tray] { return tray; });
        mgr->show();
        QQuickWindow* win = window("VlMainWin");
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(win->isVisible());
        auto* close = qobject_cast<QQuickItem*>(find(win, "closeButton"));
        ASSERT_NE(close, nullptr);
        // Made anew in each pass, so the count starts at 0.
        QSignalSpy quit(VLSignaler::getInstance(), &VLSignaler::sig_system_userQuitApp);
        // The click is given in window coordinates, so the centre of the button is mapped from the
        // item into the scene.
        const QPointF centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
        QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        EXPECT_EQ(tray ? 0 : 1, quit.count());
        if (tray) {
            EXPECT_FALSE(win->isVisible());
            EXPECT_FALSE(mgr->showState());
        }
        // The window manager's close button asks the same.
        mgr->show();
        ASSERT_TRUE(win->isVisible());
        quit.clear();
        // close() sends the window a close event, which is the way a window manager's request
        // arrives, and not the way of the button's click.
        win->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(tray ? 0 : 1, quit.count());
        // The content is still there after the close, so the window was only hidden or a quit was
        // asked for; nothing was torn down.
        EXPECT_NE(win->property("contentBarObj").value<QObject*>(), nullptr);
        // This does drop the content, so the pass without a tray starts by building the window's
        // content again.
        mgr->userAboutQuickWinClose();
    }
    // The probe is static and would outlast this test; an empty function takes the test's answer
    // out again.
    VlMainWinMgr::setTrayProbe({});
}

TEST_F(MainWindowTest, DestroyedWindowClosesAndOpensAgainWithItsContent) {
    makeEngine();
    VlMainWinMgr* mgr = VlMainWinMgr::getInstance();
    mgr->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    // The path taken before a logout: the content goes, but the window object itself stays, and so
    // win may still be used below.
    mgr->userAboutQuickWinClose();
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(mgr->showState());
    EXPECT_EQ(win->property("contentBarObj").value<QObject*>(), nullptr);

    // A second show() has to build the content again, not merely make an empty frame visible.
    mgr->show();
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(mgr->showState());
    EXPECT_NE(win->property("contentBarObj").value<QObject*>(), nullptr);
}

// What the contacts could not do is said in a toast over the home window;
// an empty message shows nothing.
TEST_F(MainWindowTest, ContactsErrorsShowAToastOverTheWindow) {
    makeEngine();
    VlMainWinMgr::getInstance()->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    // A toast is recognised among the top level windows by its tips property; property() gives an
    // invalid value for a window that does not declare it. Hidden toasts are left out, so one made
    // in advance does not count.
    auto toasts = [] {
        QList<QWindow*> shown;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->property("tips").isValid()) shown << w;
        return shown;
    };
    ImContactsImpl* contacts = ImContactsMgr::getInstance()->contactsImpl();
    emit contacts->sigErrorMsg(QString());
    EXPECT_TRUE(toasts().isEmpty());
    emit contacts->sigErrorMsg(QStringLiteral("The invitation could not be sent."));
    const QList<QWindow*> shown = toasts();
    // Exactly one, and checked with ASSERT because first() needs a non-empty list.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->property("tips").toString(), QStringLiteral("The invitation could not be sent."));
    // The transient parent is what keeps the toast above the home window and tied to it.
    EXPECT_EQ(shown.first()->transientParent(), win);
}

// The open search panel covers the home page, background and clicks, and
// ends above the tab bar.
TEST_F(MainWindowTest, SearchPanelHidesTheHomePageAndLeavesTheTabBar) {
    makeEngine();
    VlMainWinMgr::getInstance()->show();
    QQuickWindow* win = window("VlMainWin");
    ASSERT_NE(win, nullptr);
    auto* panel = qobject_cast<QQuickItem*>(find(win, "searchPanel"));
    auto* tabBar = qobject_cast<QQuickItem*>(find(win, "tabBar"));
    auto* button = qobject_cast<QQuickItem*>(find(win, "home_scheduleMeeting"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(tabBar, nullptr);
    ASSERT_NE(button, nullptr);
    // Worked out once, while the button is in the open, so that both presses hit the same point
    // with and without the panel.
    const QPoint onButton = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // Tells whether a press gets through to the button by reading its down state between press and
    // release. The release is sent in either case, so no pressed state is carried over into the
    // next call.
    auto pressReaches = [&] {
        QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, onButton);
        const bool down = button->property("down").toBool();
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, onButton);
        return down;
    };
    // The counter-check: without it, a point that misses the button would make the last check pass
    // for the wrong reason.
    EXPECT_TRUE(pressReaches()) << "the point is on the button";

    panel->setProperty("open", true);
    // The panel may take a while to reach its full height, and its edge is only worth checking
    // then. The first condition is needed because a panel still at 0 could already equal an
    // implicit height of 0.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->height() > 0 && panel->height() == panel->property("implicitHeight").toReal(); }, 5000));
    EXPECT_LE(panel->mapToScene(QPointF(0, panel->height())).y(), tabBar->mapToScene(QPointF(0, 0)).y());
    auto* background = qobject_cast<QQuickItem*>(find(panel, "searchBackground"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->isVisible());
    // Visible is not enough: with an alpha below 255 the home page would shine through.
    EXPECT_EQ(background->property("color").value<QColor>().alpha(), 255);
    EXPECT_FALSE(pressReaches()) << "the panel keeps the click";
}

}  // namespace

#include "mainwin_test.moc"
