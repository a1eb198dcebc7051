// The online-support window offscreen, with a stand-in view that records the
// scripts it is asked to run: its size, address, user agent and texts from
// the support settings, the messenger calls that follow loads, sign-ins,
// account details and logouts, and values that must stay data.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "config/confconfig.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "shell/vlpublicfunc.h"
#include "support/capturelogger.h"
#include "support/eventwait.h"
#include "support/fakewebview.h"
#include "upgrade/conversationinfoimpl.h"
#include "upgrade/conversationspage.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

// Its 15 characters matter: the log is expected to give the token's length, "access_token
// length=15", and not the token.
constexpr char kToken[] = "tok-SECRET-4711";

// The values that the expectations below are built from. AppVersionDesc and AppDeviceDesc become
// attribute names in the messenger calls, AppOsName starts the device text and the user agent, and
// 380 by 560 leads to a window of 382 by 601.
IntercomConfig DemoSupport() {
    IntercomConfig support;
    support.AppId = "vlm-app-1";
    support.AccessToken = kToken;
    support.AppVersionDesc = "Velmora version";
    support.AppDeviceDesc = "Velmora device";
    support.AppOsName = "Linux";
    support.Width = 380;
    support.Height = 560;
    return support;
}

// Builds the expected objects. A QJsonObject compares by key and value, so the order in which
// members are listed here does not matter; a repeated key keeps its last value.
QJsonObject Obj(std::initializer_list<QPair<QString, QJsonValue>> members) {
    QJsonObject o;
    for (const auto& m : members) o.insert(m.first, m.second);
    return o;
}

// The page is built by the first getInstance(), which gets its view from the factory and leaves it
// in m_view. Tests then play the web engine with finishLoad() and compare the recorded calls with
// the objects from Boot(), LoginUpdate() and DetailsUpdate(). The page, the account chain and the
// login manager are single instances, so TearDown has to clear what one test leaves for the next.
class SupportWindow : public ::testing::Test {
protected:
    void SetUp() override { Start(DemoSupport()); }

    // Separate from SetUp so that a test can call TearDown() and start again with other support
    // settings. It has to run before the page is built, since the page takes its size and user
    // agent from these settings.
    void Start(const IntercomConfig& support) {
        m_config = std::make_unique<CConfConfig>();
        m_config->LoadConfig(nullptr);
        OldClientConfig client;
        // Reads the client section, replaces the version and the support settings, and writes it
        // back, so its other fields stay as loaded.
        m_config->ReadClientConfig(client);
        client.Version = u"3.8.3.5";
        client.Intercom = support;
        m_config->WriteClientConfig(client);
        CConfConfig* config = m_config.get();
        ShellServices::setCoreConfigProvider([config] { return config; });
        ShellServices::setTraceLoggerProvider([this] { return &m_log; });
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        // Runs when the page is built, so m_view is null until a test has called getInstance().
        // The lambda captures the fixture, and TearDown therefore removes the factory.
        ConversationsPage::setViewFactory([this](QWidget* parent) {
            m_view = new FakeWebView(parent);
            return m_view;
        });
        // The chain has no pool here: it sends nothing.
        ConversationInfoImpl::createInstance(nullptr);
    }

    // Undoes Start() from the page down: the page is logged out and destroyed before the factory,
    // the account chain and the login user it works with are taken away. A test may call it early,
    // provided that it calls Start() again.
    void TearDown() override {
        ConversationsPage::onLogout();
        ConversationsPage::destroyInstance();
        ConversationsPage::setViewFactory(nullptr);
        ConversationInfoImpl::destroyInstance();
        LoginUserMgr::getInstance()->logout();
        ShellServices::reset();
    }

    // Stores the user before announcing the sign-in, as the announcement carries no user itself.
    // The user id is 1001 for any name, so Bob's expected calls hold 1001 too.
    static void SignIn(const QString& email, const QString& name) {
        LoginUser user;
        user.setUserId(1001);
        user.setEmail(email);
        user.setDisplayName(name);
        LoginUserMgr::getInstance()->setLoginUser(user);
        ConversationsPage::onImLoginSuccess();
    }

    // Opens the window as the home window does and lets its page load.
    ConversationsPage* OpenLoaded() {
        // This call must come first, as it creates the view used below. The page is shown before
        // it has loaded, so that request leaves no "show" call, and the recorded calls begin with
        // "boot".
        ConversationsPage* page = ConversationsPage::getInstance();
        page->showConversation();
        m_view->finishLoad(true);
        return page;
    }

    // Hands account details straight to the page's slot. `userName` serves as the request's name
    // and as the e-mail; the remaining values are the ones DetailsUpdate() expects, so the two
    // must be changed together.
    static void Details(ConversationsPage* page, const QString& userName, const QString& companyName) {
        page->slotUserInfoResult(userName, QStringLiteral("key"), userName, QStringLiteral("Alice Demo"),
                                 QStringLiteral("+64 21"), companyName, QStringLiteral("Software"),
                                 QStringLiteral("11-50"), QStringLiteral("https://demo.velmora.test"),
                                 QStringLiteral("Pro"), QStringLiteral("Rooms 5"), 1001, 31, 1600000000, 1700000000);
    }

    // The two attribute names with spaces are the descriptions set in DemoSupport(), not fixed
    // words of the page.
    static QJsonObject Boot() {
        return Obj({{"app_id", "vlm-app-1"}, {"Velmora version", "3.8.3.5"}, {"Velmora device", DeviceText()}});
    }
    // Worked out at run time, because the second half is the address of the machine the test runs
    // on.
    static QString DeviceText() { return QStringLiteral("Linux-") + VLPublicFunc::getInstance()->localMacAddress(); }
    static QJsonObject LoginUpdate(const QString& email, const QString& name) {
        return Obj({{"app_id", "vlm-app-1"},
                    {"user_id", "1001"},
                    {"name", name},
                    {"email", email},
                    {"Velmora device", DeviceText()},
                    {"Velmora version", "3.8.3.5"}});
    }
    // Numbers are expected as text, such as "31" for the company id 31. The company's values sit
    // in an object of their own, and the user's name and e-mail are not sent again with the
    // details.
    static QJsonObject DetailsUpdate(const QString& companyName) {
        return Obj({{"user_id", "1001"},
                    {"created_at", "1600000000"},
                    {"phone", "+64 21"},
                    {"active_time", "1700000000"},
                    {"meetings_plan", "Pro"},
                    {"rooms_plan", "Rooms 5"},
                    {"company", Obj({{"id", "31"},
                                     {"name", companyName},
                                     {"size", "11-50"},
                                     {"website", "https://demo.velmora.test"},
                                     {"industry", "Software"}})}});
    }

    std::unique_ptr<CConfConfig> m_config;
    CaptureLogger m_log;
    FakeWebView* m_view = nullptr;
};

TEST(SupportWindowHelpers, WindowSizeAndPageAddress) {
    // The window is the page area plus 2 in width and 41 in height: 380 by 560 gives 382 by 601.
    // The area is first kept within 0 to 8192, so a width of -20 gives 0 + 2 = 2 and one of 99999
    // gives 8192 + 2 = 8194.
    const struct {
        int width, height, windowWidth, windowHeight;
    } sizes[] = {
        {380, 560, 382, 601},
        {0, 0, 2, 41},         // no support section
        {-20, -1, 2, 41},      // a broken setting gives no negative size
        {99999, 10, 8194, 51}  // nor one beyond any screen
    };
    for (const auto& c : sizes)
        EXPECT_EQ(QSize(c.windowWidth, c.windowHeight), ConversationsPage::windowSizeFor(c.width, c.height))
            << c.width << "x" << c.height;
    // A folder that ends in a slash must not give a double one, which the root folder "/" would
    // also do, and a space has to be encoded as %20.
    const struct {
        const char* folder;
        const char* url;
    } urls[] = {
        {"/opt/velmora", "file:///opt/velmora/web/conversation.html"},
        {"/opt/velmora/", "file:///opt/velmora/web/conversation.html"},
        {"/opt/my velmora", "file:///opt/my%20velmora/web/conversation.html"},
        {"/", "file:///web/conversation.html"},
    };
    for (const auto& c : urls) {
        const QUrl url = ConversationsPage::pageUrlFor(QString::fromUtf8(c.folder));
        EXPECT_EQ(QString::fromLatin1(c.url), url.toString(QUrl::FullyEncoded)) << c.folder;
        // Looks at the path alone, since the full address has "//" after its scheme.
        EXPECT_FALSE(url.path().contains(QLatin1String("//"))) << c.folder;
    }
}

TEST(SupportWindowHelpers, CallsCarryTheirValuesAsData) {
    // Quotes, a back-slash, the end of a script element, a line break and the
    // two line separators: each comes back unchanged from the call's text.
    const QString hostile = QStringLiteral("O'Brien \"x\" \\ </script><script>alert(1)</script>\nline") +
                            QChar(0x2028) + QChar(0x2029) + QStringLiteral("'); alert(2); ('");
    const QString call = ConversationsPage::intercomCall({QStringLiteral("update"), Obj({{"name", hostile}})});
    EXPECT_TRUE(call.startsWith(QLatin1String("Intercom(\"update\",{"))) << call.toStdString();
    // A raw line break would end the script's string literal in the middle, and older JavaScript
    // engines treat the two separators in the same way. All three must therefore be escaped in the
    // call's text.
    EXPECT_FALSE(call.contains(QLatin1Char('\n')));
    EXPECT_FALSE(call.contains(QChar(0x2028)));
    EXPECT_FALSE(call.contains(QChar(0x2029)));
    FakeWebView view(nullptr);
    view.runJavaScript(call, nullptr);
    ASSERT_EQ(1u, view.calls().size());
    EXPECT_EQ(hostile, view.calls()[0].at(1).toObject().value("name").toString());
    EXPECT_EQ(QStringLiteral("Intercom(\"show\")"), ConversationsPage::intercomCall({QStringLiteral("show")}));
}

TEST_F(SupportWindow, BuiltFromItsSettingsAndLogsNoToken) {
    ConversationsPage* page = ConversationsPage::getInstance();
    ASSERT_NE(nullptr, m_view);
    EXPECT_EQ(QSize(382, 601), page->size());
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(page->minimumSize(), page->maximumSize());
    // The system name and the version follow each other with nothing between them.
    EXPECT_EQ(QStringLiteral("Linux3.8.3.5"), m_view->userAgent);
    EXPECT_EQ(DeviceText(), page->deviceText());
    EXPECT_EQ(0, m_view->fileUrlsAllowed) << "the local page may read no other local file";
    // Building the page starts exactly one load, before anything has asked to show the window.
    ASSERT_EQ(1u, m_view->loaded.size());
    EXPECT_EQ(ConversationsPage::pageUrlFor(QCoreApplication::applicationDirPath()), m_view->loaded[0]);
    const Qt::WindowFlags flags = page->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::BypassWindowManagerHint);
    // Window types share bits: Qt::Dialog contains the Qt::Window bit. The type is therefore
    // masked out and compared whole, where a plain test of the bit would accept a dialog as well.
    EXPECT_EQ(Qt::Window, flags & Qt::WindowType_Mask);
    VlTitleBar* bar = page->titleBar();
    EXPECT_EQ(39, bar->height());
    ASSERT_NE(nullptr, bar->findChild<QWidget*>(QStringLiteral("logo")));
    // The window has not been shown yet, so isVisible() would be false for all of its children.
    // isHidden() tells which of them were hidden on purpose.
    EXPECT_FALSE(bar->findChild<QWidget*>(QStringLiteral("logo"))->isHidden());
    EXPECT_TRUE(bar->logoLabel()->isHidden());
    EXPECT_FALSE(bar->titleLabel()->isHidden());
    EXPECT_FALSE(bar->exitButton()->isHidden());
    EXPECT_TRUE(bar->minButton()->isHidden());
    EXPECT_TRUE(bar->maxButton()->isHidden());
    EXPECT_TRUE(m_log.saw("Intercom setting app_id=vlm-app-1, access_token length=15"));
    // Searches every line logged so far, not only the settings line, for the token itself.
    for (const std::string& line : m_log.lines) EXPECT_EQ(std::string::npos, line.find(kToken)) << line;
    // Nothing runs before the page has loaded.
    page->showConversation();
    EXPECT_TRUE(m_view->scripts.isEmpty());
}

TEST_F(SupportWindow, WithoutASupportSectionTheAreaIsEmptyAndTheValuesToo) {
    // SetUp has already started with the demo settings. They are taken down and replaced by
    // default ones before the page is built.
    TearDown();
    Start(IntercomConfig());
    ConversationsPage* page = OpenLoaded();
    EXPECT_EQ(QSize(2, 41), page->size());
    // With no system name the user agent is the version alone, and the device text below starts
    // with its dash.
    EXPECT_EQ(QStringLiteral("3.8.3.5"), m_view->userAgent);
    // Nobody is signed in, so the load brings the boot call and no user update. The check also has
    // to hold before calls()[0] is read.
    ASSERT_EQ(QStringList{"boot"}, m_view->verbs());
    // Both attribute names are empty: the later value (the device) stays.
    EXPECT_EQ(Obj({{"app_id", ""}, {"", QStringLiteral("-") + VLPublicFunc::getInstance()->localMacAddress()}}),
              m_view->calls()[0].at(1).toObject());
}

TEST_F(SupportWindow, MessengerFollowsLoadsSignInDetailsAndLogout) {
    ConversationsPage* page = ConversationsPage::getInstance();
    // A failed load runs nothing, and nothing runs until a load succeeds.
    m_view->finishLoad(false);
    EXPECT_FALSE(page->isLoaded());
    SignIn(QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Alice Demo"));
    page->showConversation();
    Details(page, QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Velmora Demo Ltd"));
    // These early requests are not kept for later either. The expected list holds one "show" and
    // one details update, and both come from the calls made after the successful load.
    EXPECT_TRUE(m_view->scripts.isEmpty());

    // The load boots the messenger, then announces the user signed in already.
    m_view->finishLoad(true);
    EXPECT_TRUE(page->isLoaded());
    page->showConversation();
    Details(page, QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Velmora Demo Ltd"));
    // Details of another user are not applied.
    Details(page, QStringLiteral("bob@demo.velmora.test"), QStringLiteral("Other Ltd"));
    // Adds "shutdown" to the calls, hides the window and forgets the user. With the e-mail gone,
    // Alice's details that follow no longer match anyone.
    ConversationsPage::onLogout();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->userEmail().isEmpty());
    // Details that arrive after the logout are not applied.
    Details(page, QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Velmora Demo Ltd"));
    // The page is still loaded, so the sign-in boots the messenger again at once and then
    // announces Bob, without waiting for a load.
    SignIn(QStringLiteral("bob@demo.velmora.test"), QStringLiteral("Bob Demo"));
    // A second successful load (a navigation inside the page) boots again.
    m_view->finishLoad(true);

    // The complete list in order, so a call too many fails as surely as a missing one. Bob's boot
    // and update appear twice, once from his sign-in and once from the second load.
    const std::vector<QJsonArray> expected = {
        {"boot", Boot()},
        {"update", LoginUpdate("alice@demo.velmora.test", "Alice Demo")},
        {"show"},
        {"update", DetailsUpdate("Velmora Demo Ltd")},
        {"shutdown"},
        {"boot", Boot()},
        {"update", LoginUpdate("bob@demo.velmora.test", "Bob Demo")},
        {"boot", Boot()},
        {"update", LoginUpdate("bob@demo.velmora.test", "Bob Demo")},
    };
    const std::vector<QJsonArray> calls = m_view->calls();
    // Stops on different lengths before the loop uses one index for both lists, and prints the
    // scripts that did run.
    ASSERT_EQ(expected.size(), calls.size()) << m_view->scripts.join('\n').toStdString();
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], calls[i]) << "call " << i;
}

TEST_F(SupportWindow, OpenedAfterSignInItTakesTheUserAndTheDetailsThatCame) {
    // The record of this run's sign-in, so that the chain knows the name.
    LoginParam login;
    m_config->ReadLoginParam(login);
    login.UserName = {u"alice@demo.velmora.test"};
    login.UserPwd = "alice-demo";
    login.AccountType = 1;
    login.IsNeedMD5Encode = 1;
    m_config->WriteLoginParam(login);
    SignIn(QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Alice Demo"));
    EXPECT_EQ(nullptr, ConversationsPage::existingInstance()) << "signing in builds no window";
    ConversationInfoImpl* info = ConversationInfoImpl::getInstance();
    // The name comes from the record written above. It must be known before the details are
    // signalled, as they are taken only for the user it names.
    ASSERT_EQ(QStringLiteral("alice@demo.velmora.test"), info->userName());
    // Takes the place of the server's answer, since the chain has no pool to send with. The values
    // equal those of Details(), so DetailsUpdate() describes them as well.
    emit info->sigUserInfoResult(
        QStringLiteral("alice@demo.velmora.test"), QStringLiteral("key"), QStringLiteral("alice@demo.velmora.test"),
        QStringLiteral("Alice Demo"), QStringLiteral("+64 21"), QStringLiteral("Velmora Demo Ltd"),
        QStringLiteral("Software"), QStringLiteral("11-50"), QStringLiteral("https://demo.velmora.test"),
        QStringLiteral("Pro"), QStringLiteral("Rooms 5"), 1001, 31, 1600000000, 1700000000);
    // The chain must have kept the details before the window is opened, because the new page can
    // only get them from there.
    ASSERT_TRUE(testsupport::WaitUntil([info] { return info->lastAccountDetails() != nullptr; }, 5000));

    ConversationsPage* page = OpenLoaded();
    EXPECT_EQ(QStringLiteral("alice@demo.velmora.test"), page->userEmail());
    // The first load brings the page up to date by itself: boot, then the user, then the kept
    // details. The order matters, as an update has to follow the boot.
    const std::vector<QJsonArray> expected = {
        {"boot", Boot()},
        {"update", LoginUpdate("alice@demo.velmora.test", "Alice Demo")},
        {"update", DetailsUpdate("Velmora Demo Ltd")},
    };
    EXPECT_EQ(expected, m_view->calls()) << m_view->scripts.join('\n').toStdString();
}

TEST_F(SupportWindow, TitleFollowsTheLanguageAndTheExitButtonOnlyHides) {
    CVLLanguageManager* language = CVLLanguageManager::getInstance();
    // Both languages are loaded before either is chosen, so the switches below only have to change
    // the current one.
    language->loadLanguage(1);
    language->loadLanguage(2);
    ASSERT_TRUE(language->setLanguage(1));
    ConversationsPage* page = OpenLoaded();
    EXPECT_EQ(QStringLiteral("Online support"), page->windowTitle());
    EXPECT_EQ(QStringLiteral("Online support"), page->titleBar()->titleLabel()->text());
    // Switched while the window is open: the window title and the label in its title bar must both
    // follow without the page being built again.
    ASSERT_TRUE(language->setLanguage(2));
    EXPECT_EQ(QStringLiteral("在线支持"), page->windowTitle());
    EXPECT_EQ(QStringLiteral("在线支持"), page->titleBar()->titleLabel()->text());
    // The language manager is shared by the whole program, so the first language is put back for
    // the rest of this test and for those after it.
    ASSERT_TRUE(language->setLanguage(1));

    ASSERT_TRUE(page->isVisible());
    QTest::mouseClick(page->titleBar()->exitButton(), Qt::LeftButton);
    EXPECT_FALSE(page->isVisible());
    // Still the same object: the exit button hides the page and keeps its loaded view, so opening
    // it again needs no new load and no second "boot".
    EXPECT_EQ(page, ConversationsPage::existingInstance());
    // Opened again: the same page, loaded already, shows the messenger at once.
    m_view->scripts.clear();
    ConversationsPage::getInstance()->showConversation();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(QStringList{"show"}, m_view->verbs());
}

}  // namespace
