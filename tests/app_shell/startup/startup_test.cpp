// The application object started in this process against the real host and
// plug-ins, with a fresh home and a profile whose web service is 127.0.0.1:
// the start-up gate, the user-interface states and the services.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "../shellwindows.h"
#include "actions/dualdisplayctl.h"
#include "conference/iconfdatacontainer.h"
#include "config/confconfig.h"
#include "config/velmoragcdata.h"
#include "contacts/vladdcontactswinmgr.h"
#include "devices/r7appcontext.h"
#include "entry/iinformationbox.h"
#include "entry/meetingimpl.h"
#include "entry/r7startmeetingui.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/imshellhooks.h"
#include "im/imtbldevice.h"
#include "login/joinmeetingdialog.h"
#include "login/joinmeetingwidget.h"
#include "login/loginimpl.h"
#include "login/welcomecontainer.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"
#include "meeting/meetingui.h"
#include "nexel32/iwnetwork.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/frameworkhostloader.h"
#include "shell/homeactions.h"
#include "shell/loginusermgr.h"
#include "shell/meetingside.h"
#include "shell/singletonreciver.h"
#include "shell/topside.h"
#include "shell/vlsignaler.h"
#include "support/eventwait.h"
#include "support/fakewebview.h"
#include "support/privateenv.h"
#include "top/velmoraapp.h"
#include "top/vlmainwinmgr.h"
#include "top/vlsystemtray.h"
#include "upgrade/conversationinfoimpl.h"
#include "upgrade/conversationspage.h"
#include "vlclock/vlmanualclock.h"
#include "webservice/webservice.h"
#include "widgets/meessageboxcell.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

namespace {

std::mutex g_linesMutex;
QStringList g_lines;

void CaptureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines << text;
    fprintf(stderr, "%s\n", qPrintable(text));
}

int CountLines(const QString& line) {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    return g_lines.count(line);
}

int IndexOf(const QString& line) {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    return g_lines.indexOf(line);
}

bool WaitUntil(const std::function<bool()>& pred, int ms = 10000) { return testsupport::WaitUntil(pred, ms); }

void Emit(const StatusChange& sc) {
    emit VLSignaler::getInstance()->sig_ui_statusChange(sc);
    QCoreApplication::processEvents();
}

StatusChange Welcome(int subStatus, bool autoLogin = false, bool keepOpen = false) {
    StatusChange sc(UiWelcome, autoLogin, keepOpen);
    sc.subStatus = subStatus;
    return sc;
}

void SetLogin(qulonglong id) {
    LoginUser user;
    user.setUserId(id);
    LoginUserMgr::getInstance()->setLoginUser(user);
}

QString Maps() {
    QFile f("/proc/self/maps");
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The front server of the profile: a loopback port that takes connections
// and never answers, so that a join stays under way until the test gives it
// up (a refused connection would end it at a moment of the scheduler's
// choosing).
int SilentFrontServer(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

// Gives up the join a welcome join pressed and checks that nothing of it is
// left for the next one: no entry under way, no request, no login session.
void SettleJoin() {
    emit VLSignaler::getInstance()->sig_meeting_cancelStart();
    QCoreApplication::processEvents();
    EXPECT_FALSE(VelmoraApp::meetingProcess()->isEntryBusy());
    EXPECT_EQ(MeetingImpl::kRequestNone, VelmoraApp::meetingImpl()->requestType());
    EXPECT_EQ(0, VelmoraApp::dataContainer()->GetLoginSessionID());
}

}  // namespace

TEST(Startup, GateOpensTheWelcomeWindowAfterHostContainerAndLookup) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    ASSERT_NE(nullptr, welcome);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_LT(IndexOf("start to init framework"), IndexOf("VelmoraApp checkUpgrade"));
    EXPECT_LT(IndexOf("VelmoraApp checkUpgrade"), IndexOf("ui change to welcome."));
    EXPECT_TRUE(isFrameworkHostStarted());
    EXPECT_NE(nullptr, VelmoraApp::dataContainer()->GetSessionManager());
    const QString maps = Maps();
    const QString bin = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(maps.contains(bin + "/Nexel32.so"));
    EXPECT_TRUE(maps.contains(bin + "/Kvlink32.so"));
    // The codec plug-ins are the audio/video host's: the client maps none.
    for (const char* codec : {"Kvpixpipe", "Corvalen", "Kvhwpress", "Kvhwunpack", "xvidcore"})
        EXPECT_FALSE(maps.contains(codec)) << codec;
    EXPECT_FALSE(maps.contains("WebEngine")) << "no web engine at the welcome point";
    // The support page's account chain is there; its window is not built.
    EXPECT_NE(nullptr, ConversationInfoImpl::getInstance());
    EXPECT_EQ(nullptr, ConversationsPage::existingInstance());
    EXPECT_NE(nullptr, VelmoraApp::webService());
    EXPECT_EQ(2, VelmoraApp::webService()->GetRequestMode());
    // From the profile: the stored retry count is bounded, the CA file is kept.
    EXPECT_EQ(5u, VelmoraApp::webService()->m_dwRetryCount);
    EXPECT_EQ(std::string("/nonexistent/ws-ca.pem"), VelmoraApp::webService()->GetCaFile());
    EXPECT_EQ(VelmoraApp::webService(), VelmoraApp::dataContainer()->GetGloabalWebService());
    EXPECT_NE(nullptr, VelmoraApp::meetingManager());
}

// Start-up lists the display devices once, one per screen, for the callers
// that show content on a second display; shutdown empties the list (checked
// in main, after the application object has gone).
TEST(Startup, StartUpListsEachScreensDisplayDeviceOnce) {
    const size_t screens = static_cast<size_t>(QGuiApplication::screens().size());
    ASSERT_GT(screens, 0u);
    EXPECT_EQ(screens, CDualDisplayCtl::m_lsDisplayDev.size());
    EXPECT_EQ(screens, static_cast<size_t>(CDualDisplayCtl::m_dwRealDevCount));
    EXPECT_EQ(screens > 1 ? 1 : 0, CDualDisplayCtl::IsSupportDualMode());
}

// The subsystems reach the services through the base kit's lookups: each must
// give the very object the application holds, and the collector must take
// what it is handed.
TEST(Startup, BaseKitLookupsGiveTheApplicationsOwnObjects) {
    const std::vector<std::pair<const char*, std::pair<const void*, const void*>>> cases = {
        {"dataContainer", {CoreServices::dataContainer(), VelmoraApp::dataContainer()}},
        {"confEventSink", {CoreServices::confEventSink(), VelmoraApp::confEventSink()}},
        {"webService", {CoreServices::webService(), VelmoraApp::webService()}},
        {"threadPool", {CoreServices::threadPool(), VelmoraApp::threadPool()}},
        {"webUrlMeet", {CoreServices::webUrlMeet(), VelmoraApp::webUrlMeet()}},
        {"meetingManager", {MeetingSide::meetingManager(), VelmoraApp::meetingManager()}},
        {"qmlEngine", {CoreServices::qmlEngine(), VelmoraApp::qmlEngine()}},
    };
    for (const auto& [name, objects] : cases) {
        EXPECT_NE(nullptr, objects.first) << name;
        EXPECT_EQ(objects.second, objects.first) << name;
    }
    EXPECT_EQ(VelmoraApp::isLogin(), AppServices::isLogin());
    EXPECT_EQ(VelmoraApp::dataDirectory(), AppServices::dataDirectory());

    VelmoraApp* app = VelmoraApp::instance();
    const size_t before = app->gcPending();
    EXPECT_TRUE(CoreServices::addGcData(nullptr));  // stays, like any unmarked one
    EXPECT_EQ(before + 1, app->gcPending());
}

// What the subsystems ask the top to do through the base kit reaches the
// application's own tray and windows.
TEST(Startup, BaseKitActionsReachTheApplicationsOwnObjects) {
    QSystemTrayIcon* icon = VelmoraApp::systemTray()->trayIcon();
    const bool wasShown = icon->isVisible();
    for (bool shown : {false, true, false}) {
        TopSide::setTrayIconShown(shown);
        EXPECT_EQ(shown, icon->isVisible());
    }
    TopSide::setTrayIconShown(wasShown);

    // The browser engine stays out of this process: a stand-in view.
    ConversationsPage::setViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
    TopSide::showOnlineSupport();
    ConversationsPage* page = ConversationsPage::existingInstance();
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->isVisible());
    TopSide::hideOpenWindows();
    EXPECT_FALSE(page->isVisible());
    TopSide::restoreOpenWindows();
    EXPECT_TRUE(page->isVisible());
    page->close();
}

// The home side's questions and requests to the meeting side and the top
// reach the application's own meeting controller, MeetingImpl and SystemImpl.
TEST(Startup, TheHomeSidesRequestsReachTheApplicationsObjects) {
    CMeetingManager* manager = VelmoraApp::meetingProcess()->getMeetingManager();
    ASSERT_NE(nullptr, manager);
    QWidget chooser;
    QWidget* const oldChooser = manager->getR7StartMeetingUi();
    manager->setR7StartMeetingUi(&chooser);
    manager->setCreatingMeetingUi(true);
    EXPECT_EQ(&chooser, MeetingSide::startMeetingChooser());
    EXPECT_TRUE(MeetingSide::creatingMeetingWindow());
    manager->setR7StartMeetingUi(oldChooser);
    manager->setCreatingMeetingUi(false);
    EXPECT_FALSE(MeetingSide::creatingMeetingWindow());

    // A join without a number is refused by MeetingImpl itself, in words.
    QSignalSpy refused(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    MeetingSide::joinMeetingByNumber(0, QStringLiteral("Ann"), QString());
    ASSERT_EQ(1, refused.count());
    EXPECT_FALSE(refused.at(0).at(0).value<MeetingResponse>().success);
    MessageboxManage::getInstance()->closeAll();  // the refusal's box
    testsupport::FlushDeferredDeletes();

    struct Window {
        const char* name;
        void (*open)();
        VlQuickWinMgr* (*mgr)();
    };
    const Window windows[] = {
        {"add contacts", &HomeActions::showAddContacts,
         [] { return static_cast<VlQuickWinMgr*>(VlAddContactsWinMgr::getInstance()); }},
        {"schedule", &HomeActions::scheduleMeeting,
         [] { return static_cast<VlQuickWinMgr*>(VlScheduleMeetingWinMgr::getInstance()); }},
    };
    for (const Window& w : windows) {
        VlQuickWinMgr* mgr = w.mgr();
        ASSERT_NE(nullptr, mgr) << w.name;
        w.open();
        EXPECT_TRUE(mgr->showState()) << w.name;
        mgr->immediateClose();
    }
}

TEST(Startup, ProxyOffHandsTheDirectModeToTheNetwork) {
    DWORD mode = 0;
    ASSERT_EQ(S_OK, VelmoraApp::dataContainer()->GetNetwork()->GetMode(&mode));
    EXPECT_EQ(0x4000u, mode);
}

namespace {
std::mutex g_postMutex;
std::vector<std::pair<int, int>> g_posted;
std::atomic<int> g_offThread{0};
void Record(void* param) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++g_offThread;
    const auto value = reinterpret_cast<intptr_t>(param);
    std::lock_guard<std::mutex> lock(g_postMutex);
    g_posted.emplace_back(static_cast<int>(value >> 16), static_cast<int>(value & 0xFFFF));
}
}  // namespace

TEST(Startup, PostToUiThreadFromFourThreadsKeepsEachThreadsOrder) {
    constexpr int kPerThread = 500;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kPerThread; ++i)
                postToUiThread(FunctionMsgHandler<&Record>::instance(),
                               reinterpret_cast<void*>(static_cast<intptr_t>((t << 16) | i)));
            postToUiThread(nullptr, nullptr);  // ignored
        }));
        threads.back()->start();
    }
    for (auto& t : threads) t->wait();
    ASSERT_TRUE(WaitUntil([] {
        std::lock_guard<std::mutex> lock(g_postMutex);
        return g_posted.size() == 4u * kPerThread;
    }));
    int next[4] = {0, 0, 0, 0};
    for (const auto& [t, i] : g_posted) {
        ASSERT_EQ(next[t], i) << "thread " << t;
        ++next[t];
    }
    EXPECT_EQ(0, g_offThread.load());
}

struct WelcomePageCase {
    int subStatus;
    int page;
};

class WelcomePages : public ::testing::TestWithParam<WelcomePageCase> {};

TEST_P(WelcomePages, SubStatusChoosesThePage) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    welcome->switchToPage(1);
    Emit(Welcome(GetParam().subStatus, false, true));
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(GetParam().page, welcome->page());
}

INSTANTIATE_TEST_SUITE_P(Table, WelcomePages,
                         // 8: the saved start page, here the login page shown just before.
                         ::testing::Values(WelcomePageCase{0, 1}, WelcomePageCase{4, 2}, WelcomePageCase{8, 1}));

struct StatusCase {
    int status;
    const char* line;  // nullptr: none
    int lastStatus;    // what the meeting driver holds afterwards
};

class EveryStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(EveryStatus, WritesItsLineAndReachesTheMeetingDriver) {
    const StatusCase c = GetParam();
    const int before = c.line ? CountLines(c.line) : 0;
    StatusChange sc(c.status);
    sc.joinText1 = "12345678";
    sc.joinText2 = "Ann";
    Emit(sc);
    if (c.line) {
        EXPECT_EQ(before + 1, CountLines(c.line));
    }
    EXPECT_EQ(c.lastStatus, VelmoraApp::meetingProcess()->uiStatus());
    // The join it pressed is under way; give it up before the next case.
    if (c.status == UiWelcomeJoin) SettleJoin();
}

INSTANTIATE_TEST_SUITE_P(Table, EveryStatus,
                         ::testing::Values(StatusCase{UiNormal, "ui change to normal.", UiNormal},
                                           StatusCase{UiMeetingList, "ui change to meetinglist.", UiMeetingList},
                                           StatusCase{UiLinkmanList, "ui change to linkmanlist.", UiLinkmanList},
                                           StatusCase{UiWelcome, "ui change to welcome.", UiWelcome},
                                           StatusCase{UiMeeting, "ui change to meeting", UiMeeting},
                                           // Logged out: both ask for the welcome window in turn.
                                           StatusCase{UiJoinMeeting, nullptr, UiWelcome},
                                           // The join it presses shows the meeting's loading screen.
                                           StatusCase{UiWelcomeJoin, nullptr, UiMeeting},
                                           StatusCase{UiThirdLogin, "ui change to ThirdLogin", UiWelcome},
                                           StatusCase{8, "ui change to unknow.", 8},
                                           StatusCase{-1, "ui change to unknow.", -1}));

TEST(Startup, NormalHidesTheWelcomeWindow) {
    Emit(Welcome(8, false, true));
    ASSERT_TRUE(VelmoraApp::welcomeContainer()->isVisible());
    Emit(StatusChange(UiNormal));
    EXPECT_FALSE(VelmoraApp::welcomeContainer()->isVisible());
}

TEST(Startup, JoinMeetingOpensTheDialogOnlyWhenLoggedIn) {
    JoinMeetingDialog* dialog = VelmoraApp::joinMeetingDialog();
    const int prepared = dialog->preparedCount();
    Emit(StatusChange(UiJoinMeeting));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(2, VelmoraApp::welcomeContainer()->page());
    EXPECT_TRUE(VelmoraApp::welcomeContainer()->isVisible());

    SetLogin(0x100000000ull);
    Emit(StatusChange(UiJoinMeeting));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prepared + 1, dialog->preparedCount());
    dialog->hide();
    LoginUserMgr::getInstance()->logout();
}

TEST(Startup, WelcomeJoinFillsTheJoinPageAndPressesJoin) {
    QSignalSpy join(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest);
    StatusChange sc(UiWelcomeJoin);
    sc.joinText1 = "98765432";
    sc.joinText2 = "Bob";
    Emit(sc);
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    EXPECT_EQ(2, welcome->page());
    EXPECT_EQ(QString("98765432"), welcome->joinMeetingWidget()->number());
    ASSERT_EQ(1, join.count());
    EXPECT_EQ(QString("Bob"), join.at(0).at(0).value<MeetingRequest>().text1);
    EXPECT_EQ(98765432, join.at(0).at(0).value<MeetingRequest>().roomNo);
    // The join is under way (the loading screen): give it up so that later
    // tests see no late answer of it.
    EXPECT_EQ(UiMeeting, VelmoraApp::meetingProcess()->uiStatus());
    SettleJoin();
}

// Both welcome states replace a start that waits in the device chooser: the
// chooser closes without an answer, so the start is given up quietly.
TEST(Startup, WelcomeStatesCloseAnOpenDeviceChooserWithoutAnswer) {
    auto* chooser = qobject_cast<R7StartMeetingUI*>(VelmoraApp::meetingManager()->getR7StartMeetingUi());
    ASSERT_NE(nullptr, chooser);
    for (UIStatus status : {UiWelcome, UiWelcomeJoin}) {
        chooser->clearClosedByOther();
        chooser->show();
        QSignalSpy cancelled(chooser, &R7StartMeetingUI::cancelMeeting);
        StatusChange sc(status);
        sc.subStatus = 4;
        sc.joinText1 = "98765432";
        sc.joinText2 = "Bob";
        Emit(sc);
        EXPECT_TRUE(chooser->closedSilently()) << status;
        EXPECT_FALSE(chooser->isVisible()) << status;
        EXPECT_EQ(0, cancelled.count()) << status;
        EXPECT_EQ(2, VelmoraApp::welcomeContainer()->page()) << status;
        if (status == UiWelcomeJoin) SettleJoin();
    }
}

// A click on the tray icon shows the home window only to a signed-in user.
TEST(Startup, TrayClickShowsTheHomeWindowOnlyWhenSignedIn) {
    LoginUserMgr::getInstance()->logout();
    QSignalSpy shown(VlMainWinMgr::getInstance(), &VlQuickWinMgr::signalShow);
    QSignalSpy active(VlMainWinMgr::getInstance(), &VlQuickWinMgr::signalActive);
    emit VelmoraApp::systemTray()->activedByClick();
    EXPECT_EQ(0, shown.count() + active.count());
    SetLogin(21);
    emit VelmoraApp::systemTray()->activedByClick();
    EXPECT_EQ(1, shown.count() + active.count());
    VlMainWinMgr::getInstance()->immediateClose();
    LoginUserMgr::getInstance()->logout();
}

// In a meeting, a click on the tray icon brings the hidden meeting window
// back as well.
TEST(Startup, TrayClickBringsBackTheMeetingWindow) {
    CMeetingManager* manager = VelmoraApp::meetingProcess()->getMeetingManager();
    ASSERT_NE(nullptr, manager);
    SetLogin(21);
    manager->createMeetingUi();
    MeetingUI* window = manager->getMeetingUi();
    ASSERT_NE(nullptr, window);
    window->hide();
    emit VelmoraApp::systemTray()->activedByClick();
    EXPECT_TRUE(window->isVisible());
    manager->releaseMeetingUi();
    VlMainWinMgr::getInstance()->immediateClose();
    LoginUserMgr::getInstance()->logout();
}

TEST(Startup, ThirdLoginWithoutATypeAsksForTheWelcomeWindow) {
    const int welcomes = CountLines("ui change to welcome.");
    Emit(StatusChange(UiThirdLogin));
    QCoreApplication::processEvents();
    EXPECT_EQ(welcomes + 1, CountLines("ui change to welcome."));
    EXPECT_EQ(-1, IndexOf("third login widget close"));

    // No usable provider here: the attempt fails, a box says so, and its
    // answer brings the welcome window back.
    StatusChange google(UiThirdLogin);
    google.googleLogin = true;
    Emit(google);
    QCoreApplication::processEvents();
    EXPECT_NE(-1, IndexOf("third login widget close"));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<MeessageBoxCell*>(w);
        if (box && box->isVisible()) box->yesButton()->click();
    }
    testsupport::FlushDeferredDeletes();
    EXPECT_EQ(welcomes + 2, CountLines("ui change to welcome."));
}

TEST(Startup, AutomaticLoginNeedsTheFlagSavedPasswordAndAutoLogin) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    IConfConfig* cfg = VelmoraApp::dataContainer()->GetConfig();
    struct Case {
        bool ask;
        uint32_t savePwd, autoLogin;
        bool starts;
    };
    for (const Case& c :
         {Case{true, 1, 1, true}, Case{true, 1, 0, false}, Case{true, 0, 1, false}, Case{false, 1, 1, false}}) {
        LoginParam login;
        cfg->ReadLoginParam(login);
        login.SavePwd = c.savePwd;
        login.AutoLogin = c.autoLogin;
        cfg->WriteLoginParam(login);
        const int before = welcome->autoLoginsStarted();
        Emit(Welcome(8, c.ask, true));
        EXPECT_EQ(before + (c.starts ? 1 : 0), welcome->autoLoginsStarted()) << c.ask << c.savePwd << c.autoLogin;
    }
    LoginParam login;
    cfg->ReadLoginParam(login);
    login.SavePwd = 0;
    login.AutoLogin = 0;
    cfg->WriteLoginParam(login);
}

TEST(Startup, LoginImAndLogoutMoveBetweenNormalAndWelcome) {
    QSignalSpy status(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange);
    emit ImTblDevice::getInstance()->loginImSucess(false);
    EXPECT_EQ(0, status.count());
    emit ImTblDevice::getInstance()->loginImSucess(true);
    ASSERT_EQ(1, status.count());
    EXPECT_EQ(UiNormal, status.at(0).at(0).value<StatusChange>().status);
    EXPECT_EQ(3, status.at(0).at(0).value<StatusChange>().subStatus);

    SetLogin(9);
    emit VLSignaler::getInstance()->sig_logoutResponse(true, true);
    QCoreApplication::processEvents();
    ASSERT_EQ(2, status.count());
    const StatusChange back = status.at(1).at(0).value<StatusChange>();
    EXPECT_EQ(UiWelcome, back.status);
    EXPECT_EQ(0, back.subStatus);
    EXPECT_TRUE(back.autoLogin);
    EXPECT_TRUE(back.keepOpenOnClose);
    EXPECT_FALSE(VelmoraApp::isLogin());
    EXPECT_EQ(1, VelmoraApp::welcomeContainer()->page());
}

// A logout, also the one an IM kick starts (the IM side asks sign-in through
// the base kit), closes the meeting without the leave question: the close is
// marked as asked for first.
TEST(Startup, LogoutMarksTheMeetingCloseAsAskedFor) {
    CMeetingManager* manager = VelmoraApp::meetingProcess()->getMeetingManager();
    ASSERT_NE(nullptr, manager);
    const std::pair<const char*, void (*)()> logouts[] = {
        {"sign-in", [] { VelmoraApp::loginImpl()->logout(true); }},
        {"IM kick", [] { ImShellHooks::instance().logout(true); }},
    };
    for (const auto& [name, logout] : logouts) {
        manager->setCloseRequested(false);
        SetLogin(9);
        logout();
        QCoreApplication::processEvents();
        EXPECT_TRUE(manager->isCloseRequested()) << name;
        manager->setCloseRequested(false);
        EXPECT_FALSE(VelmoraApp::isLogin()) << name;
    }
}

TEST(Startup, TheFinishedCheckOpensTheFirstWindowOnlyOnce) {
    const int welcomes = CountLines("ui change to welcome.");
    emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(welcomes, CountLines("ui change to welcome."));
}

namespace {
class Garbage : public VelmoraGcData {
public:
    Garbage(std::atomic<int>* deleted, QThread** thread) : m_deleted(deleted), m_thread(thread) {}
    ~Garbage() override {
        *m_thread = QThread::currentThread();
        ++*m_deleted;
    }
    bool isNeedDelete() override { return m_ready; }
    bool m_ready = false;

private:
    std::atomic<int>* m_deleted;
    QThread** m_thread;
};
}  // namespace

TEST(Startup, TheCollectorDeletesMarkedObjectsOnTheUiThread) {
    std::atomic<int> deleted{0};
    QThread* where = nullptr;
    VelmoraApp* app = VelmoraApp::instance();
    auto* marked = new Garbage(&deleted, &where);
    marked->m_ready = true;
    auto* kept = new Garbage(&deleted, &where);
    const size_t before = app->gcPending();
    std::unique_ptr<QThread> t(QThread::create([&] {
        app->addGcData(marked);
        app->addGcData(kept);
        app->addGcData(nullptr);
    }));
    t->start();
    t->wait();
    ASSERT_TRUE(WaitUntil([&] { return deleted.load() == 1; }, 3000));
    EXPECT_EQ(QCoreApplication::instance()->thread(), where);
    EXPECT_EQ(before + 2, app->gcPending());  // the unmarked one and the null one stay
    // At exit whatever is left is deleted once the workers have stopped.
}

// Connection lost and restored: one toast each for 5000 ms without anchor,
// the second waiting for the first; other states say nothing.
// A profile that never chose a language speaks English, whatever the
// locale (the suite also runs under LANG=C and en_US): the welcome, sign-in
// and join texts and the weekdays come from the English table.
TEST(Startup, AFreshProfileSpeaksEnglish) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    EXPECT_EQ(1, lan->languageType());
    EXPECT_EQ(1, lan->currentLanguage());
    const struct {
        const char* key;
        const char* chinese;
        const char* english;
    } texts[] = {{"VL10154", "加入", "Join"},
                 {"VL10450", "请输入会议室号", "Enter the meeting number"},
                 {"VL10401", "网页参数解析错误!", "The web link could not be read!"},
                 {"VL01027", "星期一", "Monday"}};
    for (const auto& t : texts)
        EXPECT_EQ(QString::fromLatin1(t.english), lan->text(QString::fromLatin1(t.key), QString::fromUtf8(t.chinese)))
            << t.key;
}

TEST(Startup, NetworkChangeShowsTheLostAndRestoredToasts) {
    VLManualClock clock;
    VLToast* toast = VLToast::getInstance();
    const auto shownText = [toast] {
        const QList<QLabel*> labels = toast->visibleLabels(nullptr);
        return labels.isEmpty() ? QString() : labels.first()->text();
    };
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    const QString lost = lan->text(QStringLiteral("VL10395"), QStringLiteral("网络连接似乎已断开"));
    const QString back = lan->text(QStringLiteral("VL10397"), QStringLiteral("网络连接已恢复！"));
    ASSERT_FALSE(lost.isEmpty());
    VelmoraApp* app = VelmoraApp::instance();
    app->slot_networkchange(2);
    app->slot_networkchange(-1);
    EXPECT_EQ(0, toast->visibleCount(nullptr));
    app->slot_networkchange(0);
    app->slot_networkchange(1);
    EXPECT_EQ(1, toast->visibleCount(nullptr));
    EXPECT_EQ(1, toast->waitingCount(nullptr));
    EXPECT_TRUE(shownText().contains(lost.toHtmlEscaped())) << shownText().toStdString();
    clock.advance(4999);
    EXPECT_TRUE(shownText().contains(lost.toHtmlEscaped()));
    clock.advance(1);
    EXPECT_TRUE(shownText().contains(back.toHtmlEscaped())) << shownText().toStdString();
    clock.advance(5000);
    EXPECT_EQ(0, toast->visibleCount(nullptr));
    EXPECT_EQ(0, toast->waitingCount(nullptr));
}

namespace {
int LiveBoxes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<MeessageBoxCell*>(w) ? 1 : 0;
    return n;
}

void FlushBoxes() { testsupport::FlushDeferredDeletes(); }

bool TrayMenuIsNormal() {
    VLSystemTray* tray = VelmoraApp::systemTray();
    return tray->trayIcon()->contextMenu() == tray->normalMenu();
}
}  // namespace

// A failed login shows the login flow's text as it is, in a box that takes
// the tray's menu away while it waits; after an external-account login the
// answer brings the welcome window back.
TEST(Startup, AFailedLoginShowsTheServerTextAsPlainText) {
    struct Case {
        bool third;
        int welcomes;  // status changes the answer asks for
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        const QString text = QStringLiteral("<b>Wrong</b> password &amp; <a href=x>retry</a>");
        emit VLSignaler::getInstance()->sig_loginResponse(false, text, c.third);
        QCoreApplication::processEvents();
        MeessageBoxCell* box = ShownBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(text, box->textLabel()->text());
        EXPECT_EQ(Qt::PlainText, box->textLabel()->textFormat());
        EXPECT_FALSE(box->noButton()->isVisible());
        EXPECT_FALSE(TrayMenuIsNormal());
        QSignalSpy status(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange);
        box->yesButton()->click();
        FlushBoxes();
        ASSERT_EQ(c.welcomes, status.count()) << c.third;
        if (c.welcomes) {
            EXPECT_EQ(UiWelcome, status.at(0).at(0).value<StatusChange>().status);
        }
        EXPECT_EQ(0, LiveBoxes());
        EXPECT_TRUE(TrayMenuIsNormal());
    }
}

TEST(Startup, TheTrayFollowsTheStateAndTheHubsMenuSwitch) {
    VLSystemTray* tray = VelmoraApp::systemTray();
    ASSERT_NE(nullptr, tray);
    EXPECT_EQ(VelmoraApp::instance(), tray->parent());
    EXPECT_FALSE(tray->trayIcon()->icon().isNull());
    Emit(StatusChange(UiNormal));
    EXPECT_EQ(UiNormal, tray->uiStatus());
    EXPECT_TRUE(tray->action(VLSystemTray::Logout)->isVisible());
    EXPECT_FALSE(tray->action(VLSystemTray::Login)->isVisible());
    Emit(Welcome(8, false, true));
    EXPECT_EQ(UiWelcome, tray->uiStatus());
    EXPECT_FALSE(tray->action(VLSystemTray::Logout)->isVisible());
    EXPECT_TRUE(tray->action(VLSystemTray::Login)->isVisible());

    emit VLSignaler::getInstance()->sig_systemTrayMenuShow(false);
    EXPECT_FALSE(TrayMenuIsNormal());
    emit VLSignaler::getInstance()->sig_systemTrayMenuShow(true);
    EXPECT_TRUE(TrayMenuIsNormal());
}

// Join meeting from the tray goes through the system object.
TEST(Startup, TheTraysJoinCommandAsksForTheJoinState) {
    QSignalSpy status(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange);
    VelmoraApp::systemTray()->action(VLSystemTray::JoinMeeting)->trigger();
    QCoreApplication::processEvents();
    // Logged out, the join state asks for the welcome window in turn (that
    // request reaches the spy first, from inside the first one).
    QList<int> states;
    for (const QList<QVariant>& args : status) states << args.at(0).value<StatusChange>().status;
    EXPECT_TRUE(states.contains(UiJoinMeeting));
    EXPECT_EQ(2, states.size());
}

TEST(Startup, CloseAllHandsTheTrayACountOfZero) {
    MessageboxManage* boxes = MessageboxManage::getInstance();
    int calls = 0;
    for (int id : {4, 1, 2}) {
        MessageBoxInfo info;
        info.id = id;
        info.text = QString::number(id);
        info.callback = [&calls](MessageBoxReply) { ++calls; };
        boxes->showQuestion(info);
    }
    EXPECT_FALSE(TrayMenuIsNormal());
    boxes->closeAll();
    FlushBoxes();
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0, LiveBoxes());
    EXPECT_TRUE(TrayMenuIsNormal());
}

// The meeting entry's boxes (a failed schedule: box 4) and the device
// dialogs' boxes wait in the application's queue like every other box.
TEST(Startup, EntryAndDeviceBoxesGoThroughTheApplicationsQueue) {
    IInformationBox* deviceBoxes = R7AppContext::informationBox();
    ASSERT_NE(nullptr, deviceBoxes);
    emit VLSignaler::getInstance()->sig_meeting_scheduleResponse(false, false, QStringLiteral("schedule failed"), 7,
                                                                 false);
    bool replied = false;
    deviceBoxes->showInformation(5, QStringLiteral("Velmora"), QStringLiteral("device offline"),
                                 [&replied] { replied = true; });
    EXPECT_EQ(2, LiveBoxes());
    EXPECT_FALSE(TrayMenuIsNormal());
    QStringList order;
    while (MeessageBoxCell* box = ShownBox()) {
        order << box->textLabel()->text();
        box->yesButton()->click();
        FlushBoxes();
    }
    EXPECT_EQ((QStringList{"schedule failed", "device offline"}), order);  // the lower id first
    EXPECT_TRUE(replied);
    EXPECT_EQ(0, LiveBoxes());
    EXPECT_TRUE(TrayMenuIsNormal());
}

TEST(Startup, QuitWithoutAMeetingStopsTheWebServiceAndQuits) {
    QSignalSpy closing(VLSignaler::getInstance(), &VLSignaler::sig_userAboutQuickWinClose);
    // The browser engine stays out of this process: a stand-in view.
    ConversationsPage::setViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
    ConversationsPage::getInstance();
    emit VLSignaler::getInstance()->sig_system_userQuitApp();
    QCoreApplication::processEvents();
    EXPECT_EQ(1, closing.count());
    EXPECT_TRUE(VelmoraApp::webService()->IsStopped());
    EXPECT_EQ(nullptr, ConversationsPage::existingInstance());
}

int main(int argc, char** argv) {
    if (!UseScratchHome()) return 2;
    int frontPort = 0;
    const int front = SilentFrontServer(&frontPort);
    if (front < 0) {
        fprintf(stderr, "no loopback port for the front server\n");
        return 2;
    }
    {
        CConfConfig profile;
        profile.LoadConfig(nullptr);
        LoginParam login;
        profile.ReadLoginParam(login);
        login.WebServiceAddr = u"http://127.0.0.1/";
        login.SetServerAddr = 1;
        login.LastServerAddr = u"127.0.0.1";
        login.WebServiceRetryCount = 1000;
        login.WebServiceCaFile = "/nonexistent/ws-ca.pem";
        profile.WriteLoginParam(login);
        NetworkParam net;
        profile.ReadNetParam(net);
        net.UseProxy = 0;
        net.ProxyType = 2;  // replaced by the direct mode while UseProxy is off
        net.SetServerPort = 1;
        net.ServerPort = static_cast<uint32_t>(frontPort);
        profile.WriteNetParam(net);
        profile.SaveConfig();
    }
    // The road is followed by the top's debug lines, off unless asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.app.debug=true"));
    qInstallMessageHandler(&CaptureMessages);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = 1;
    {
        VelmoraApp app(argc, argv);
        if (!app.init()) return 3;
        if (!WaitUntil([] { return CountLines("ui change to welcome.") > 0; }, 20000)) {
            fprintf(stderr, "the welcome window never came\n");
            return 4;
        }
        rc = RUN_ALL_TESTS();
    }
    if (!CDualDisplayCtl::m_lsDisplayDev.empty() || CDualDisplayCtl::m_dwRealDevCount != 0) {
        fprintf(stderr, "the display device list outlived the application object\n");
        rc = 5;
    }
    ::close(front);
    return rc;
}
