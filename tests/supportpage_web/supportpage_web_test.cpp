// The online-support window in the real browser: the web module is loaded by
// the first opening only; a recording stand-in for the messenger keeps each
// call's arguments, read back with a script, so that the boot, show, update
// and shutdown calls are checked as the page sees them, hostile values
// included. Also: the user agent, no reading of other local files, typed
// keys, a failed load, and the page the build installs.
// Runs under xvfb-run only: the browser engine needs X and GL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <memory>

#include "config/confconfig.h"
#include "eventwait.h"
#include "privateenv.h"
#include "qtmessagecapture.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "shell/vlpublicfunc.h"
#include "upgrade/conversationinfoimpl.h"
#include "upgrade/conversationspage.h"
#include "velmora_test_paths.h"
#include "web/ivlwebview.h"
#include "web/vlwebmodule.h"

namespace {

using testsupport::WaitUntil;

QUrl StubUrl() {
    return QUrl::fromLocalFile(QString::fromStdString(testpaths::DataDir("/support/conversation_stub.html")));
}

// Runs a script in the page and waits (bounded) for its value.
QVariant RunJs(IVLWebView* view, const QString& script) {
    // The callback holds its own share of the result pair, so an answer that arrives after the
    // wait has given up still writes to live memory. On a time-out the caller gets an invalid
    // QVariant, which reads as false, 0 or empty text.
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    view->runJavaScript(script, [state](const QVariant& v) {
        state->second = v;
        state->first = true;
    });
    WaitUntil([state] { return state->first; }, 10000 * testsupport::kWaitScale);
    return state->second;
}

// Polls by running the script again until its value converts to true. A page that is still loading
// or reloading answers undefined or nothing, which counts as false, so callers can start the wait
// before the objects they ask for exist.
bool WaitForJs(IVLWebView* view, const QString& script) {
    return WaitUntil([&] { return RunJs(view, script).toBool(); }, 30000 * testsupport::kWaitScale);
}

// The calls the stand-in recorded, each as its argument list.
QJsonArray StubCalls(IVLWebView* view) {
    return QJsonDocument::fromJson(
               RunJs(view, QStringLiteral("JSON.stringify(window.intercomCalls || [])")).toString().toUtf8())
        .array();
}

// Looks for a part of a library name among the files mapped into this process, which tells whether
// the library is loaded without calling into it. A maps file that cannot be opened counts as not
// mapped.
bool Mapped(const char* part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

// Computed at run time because the hardware address differs between machines; the boot and update
// calls must both carry this same text.
QString DeviceText() { return QStringLiteral("Linux-") + VLPublicFunc::getInstance()->localMacAddress(); }

// Quotes, a back-slash, the end of a script element, a line break and a line
// separator: all must reach the page as they are.
const QString kHostile = QStringLiteral("O'Brien \"Al\" \\ </script><script>window.pwned=1</script>\nnext") +
                         QChar(0x2028) + QStringLiteral("');window.pwned=2;('");

// Gives each test its own configuration and support window, with the stub page in place of the
// real one. The windows, the sign-in state and the providers are process-wide, so TearDown has to
// undo what SetUp and the test changed.
class SupportPageBrowser : public ::testing::Test {
protected:
    // The configuration values and the page address must be in place before a test first calls
    // ConversationsPage::getInstance(), since the tests check what the window takes from them.
    void SetUp() override {
        m_config = std::make_unique<CConfConfig>();
        m_config->LoadConfig(nullptr);
        OldClientConfig client;
        m_config->ReadClientConfig(client);
        client.Version = u"3.8.3.5";
        client.Intercom.AppId = "vlm-app-1";
        client.Intercom.AccessToken = "tok-SECRET-4711";
        client.Intercom.AppVersionDesc = "Velmora version";
        client.Intercom.AppDeviceDesc = "Velmora device";
        client.Intercom.AppOsName = "Linux";
        client.Intercom.Width = 380;
        client.Intercom.Height = 560;
        m_config->WriteClientConfig(client);
        // The provider hands out a plain pointer that the fixture owns. It stays good because
        // TearDown resets ShellServices before m_config is destroyed with the fixture.
        CConfConfig* config = m_config.get();
        ShellServices::setCoreConfigProvider([config] { return config; });
        // The login manager is created once and kept for the later tests; TearDown logs it out
        // instead of destroying it.
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        // No REST pool: the account chain sends nothing here.
        ConversationInfoImpl::createInstance(nullptr);
        ConversationsPage::setPageUrlOverride(StubUrl());
    }
    // Logs out while the window still exists, then destroys the window, and goes on to take away
    // the override, the account object and the configuration provider, so nothing the window may
    // use goes before it.
    void TearDown() override {
        ConversationsPage::onLogout();
        ConversationsPage::destroyInstance();
        ConversationsPage::setPageUrlOverride(QUrl());
        ConversationInfoImpl::destroyInstance();
        LoginUserMgr::getInstance()->logout();
        ShellServices::reset();
    }

    // The user must be stored before the sign-in notice is given, because the notice carries no
    // data. The number 1001 is expected back in the page as the text "1001".
    static void SignIn(const QString& email, const QString& name) {
        LoginUser user;
        user.setUserId(1001);
        user.setEmail(email);
        user.setDisplayName(name);
        LoginUserMgr::getInstance()->setLoginUser(user);
        ConversationsPage::onImLoginSuccess();
    }

    // Waits until the stand-in holds `count` calls; returns them.
    static QJsonArray WaitForCalls(IVLWebView* view, int count) {
        // Waits for at least the count, not exactly that many, so that a surplus call ends the
        // wait and then shows up in the caller's comparison. On a time-out the shorter list is
        // returned and the comparison fails there.
        WaitUntil([&] { return StubCalls(view).size() >= count; }, 30000 * testsupport::kWaitScale);
        return StubCalls(view);
    }

    std::unique_ptr<CConfConfig> m_config;
};

// This test stands first in the file because a loaded library stays mapped: the check that signing
// in loads no engine can hold only while no earlier test in the same process has opened the
// window.
TEST_F(SupportPageBrowser, EngineLoadsOnFirstOpeningAndTheMessengerSeesTheCalls) {
    SignIn(QStringLiteral("alice@demo.velmora.test"), kHostile);
    EXPECT_FALSE(Mapped("WebEngine")) << "signing in loads no web engine";
    EXPECT_FALSE(VLWebModule::isLoaded());

    ConversationsPage* page = ConversationsPage::getInstance();
    page->showConversation();
    EXPECT_TRUE(Mapped("WebEngine")) << "the first opening loads it";
    IVLWebView* view = page->view();
    ASSERT_NE(nullptr, view) << "the web module did not load";
    ASSERT_TRUE(WaitUntil([page] { return page->isLoaded(); }, 30000 * testsupport::kWaitScale));

    // The boot call carries the application, version and device but nothing about the user; the
    // user's fields follow in a separate update. The same boot object is expected again after
    // logging out and after a reload.
    QJsonObject boot;
    boot.insert("app_id", "vlm-app-1");
    boot.insert("Velmora version", "3.8.3.5");
    boot.insert("Velmora device", DeviceText());
    QJsonObject user;
    user.insert("app_id", "vlm-app-1");
    user.insert("user_id", "1001");
    user.insert("name", kHostile);
    user.insert("email", "alice@demo.velmora.test");
    user.insert("Velmora device", DeviceText());
    user.insert("Velmora version", "3.8.3.5");
    // The first opening gives boot and update but no show. The second opening, with the page
    // already loaded, adds just one show, which makes three calls.
    QJsonArray expected = {QJsonArray{"boot", boot}, QJsonArray{"update", user}};
    EXPECT_EQ(expected, WaitForCalls(view, 2));

    page->showConversation();
    expected.append(QJsonArray{"show"});
    EXPECT_EQ(expected, WaitForCalls(view, 3));

    // Passes the hostile text in two places and the times as numbers. The checks below follow the
    // company name, and see 1600000000 arrive as the text "1600000000".
    page->slotUserInfoResult(QStringLiteral("alice@demo.velmora.test"), QStringLiteral("key"),
                             QStringLiteral("alice@demo.velmora.test"), kHostile, QStringLiteral("+64 21"), kHostile,
                             QStringLiteral("Software"), QStringLiteral("11-50"),
                             QStringLiteral("https://demo.velmora.test"), QStringLiteral("Pro"),
                             QStringLiteral("Rooms 5"), 1001, 31, 1600000000, 1700000000);
    const QJsonArray withDetails = WaitForCalls(view, 4);
    ASSERT_EQ(4, withDetails.size());
    // Index 3 is the fourth call and index 1 its second element, the object that follows the name
    // of the call.
    const QJsonObject details = withDetails.at(3).toArray().at(1).toObject();
    EXPECT_EQ(kHostile, details.value("company").toObject().value("name").toString());
    EXPECT_EQ(QStringLiteral("1600000000"), details.value("created_at").toString());
    EXPECT_EQ(QStringLiteral("1001"), details.value("user_id").toString());
    // An undefined page variable comes back as an invalid QVariant. Had either script fragment in
    // kHostile run, the variable would hold 1 or 2.
    EXPECT_EQ(QVariant(), RunJs(view, QStringLiteral("window.pwned"))) << "a value ran as script";

    ConversationsPage::onLogout();
    EXPECT_FALSE(page->isVisible());
    // Logging out adds two calls to the four before it: a shutdown at index 4, then at index 5 a
    // boot without user data, ready for an anonymous visitor.
    const QJsonArray afterLogout = WaitForCalls(view, 6);
    ASSERT_EQ(6, afterLogout.size());
    EXPECT_EQ(QJsonArray{"shutdown"}, afterLogout.at(4).toArray());
    EXPECT_EQ((QJsonArray{"boot", boot}), afterLogout.at(5).toArray());

    // A second load (a navigation inside the page): the messenger is booted again.
    RunJs(view, QStringLiteral("window.oldPage = true; location.reload(); true"));
    // The mark set on the old window object disappears with the reload. Without that condition the
    // old page's six calls would satisfy the wait before the new page exists.
    ASSERT_TRUE(WaitForJs(view, QStringLiteral("!window.oldPage && !!window.intercomCalls && "
                                               "window.intercomCalls.length >= 1")));
    // The user has logged out by now, so the new page gets the boot alone and no update.
    EXPECT_EQ((QJsonArray{QJsonArray{"boot", boot}}), StubCalls(view));
}

TEST_F(SupportPageBrowser, UserAgentAndNoReadingOfOtherLocalFiles) {
    ConversationsPage* page = ConversationsPage::getInstance();
    IVLWebView* view = page->view();
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(WaitUntil([page] { return page->isLoaded(); }, 30000 * testsupport::kWaitScale));
    EXPECT_EQ(QStringLiteral("Linux3.8.3.5"), RunJs(view, QStringLiteral("navigator.userAgent")).toString());

    // The same read from a view that allows it, to show the probe works.
    std::unique_ptr<QWidget> holder = std::make_unique<QWidget>();
    IVLWebView* open = VLWebModule::createView(holder.get());
    ASSERT_NE(nullptr, open);
    open->setLocalContentCanAccessFileUrls(true);
    // The handler below holds a reference to this local, which is destroyed before the holder and
    // its view. The handlers are therefore cleared at the end of the test.
    bool openLoaded = false;
    IVLWebView::Handlers handlers;
    handlers.loadFinished = [&openLoaded](bool ok) { openLoaded = ok; };
    open->setHandlers(handlers);
    open->load(StubUrl());
    ASSERT_TRUE(WaitUntil([&] { return openLoaded; }, 30000 * testsupport::kWaitScale));

    const QString secret =
        QUrl::fromLocalFile(QString::fromStdString(testpaths::DataDir("/support/local_secret.txt"))).toString();
    // The script starts from 'pending' and ends as 'read:' with the text or as 'denied', whether
    // the refusal comes as an error event or as an exception. The final true gives RunJs a plain
    // value to return.
    const QString probe = QStringLiteral(
                              "window.readResult = 'pending';"
                              "try { var x = new XMLHttpRequest();"
                              "  x.onload = function () { window.readResult = 'read:' + x.responseText; };"
                              "  x.onerror = function () { window.readResult = 'denied'; };"
                              "  x.open('GET', '%1'); x.send(); } catch (e) { window.readResult = 'denied'; }"
                              "true")
                              .arg(secret);
    // Both views run the same probe on the same file, so a 'denied' from the support window is due
    // to its settings and not to a wrong path.
    for (IVLWebView* v : {view, open}) {
        RunJs(v, probe);
        ASSERT_TRUE(WaitForJs(v, QStringLiteral("window.readResult !== 'pending'")));
    }
    EXPECT_EQ(QStringLiteral("denied"), RunJs(view, QStringLiteral("window.readResult")).toString());
    EXPECT_TRUE(RunJs(open, QStringLiteral("window.readResult")).toString().startsWith(QLatin1String("read:")));
    open->setHandlers(IVLWebView::Handlers());
}

TEST_F(SupportPageBrowser, TypedKeysReachTheFramelessStayOnTopWindow) {
    ConversationsPage* page = ConversationsPage::getInstance();
    page->showConversation();
    IVLWebView* view = page->view();
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(page->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(page->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(WaitUntil([page] { return page->isLoaded(); }, 30000 * testsupport::kWaitScale));
    // Focuses the input field inside the page and confirms it, since key events sent to the widget
    // go to whichever element has the page's focus.
    ASSERT_TRUE(RunJs(view, QStringLiteral("var f = document.getElementById('typed'); f.focus();"
                                           "document.activeElement === f"))
                    .toBool());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    page->activateWindow();
    // The web view's outer widget can pass its focus to an inner one that takes the input; keys
    // sent to the outer widget would then miss the page.
    QWidget* target = view->widget()->focusProxy() ? view->widget()->focusProxy() : view->widget();
    target->setFocus();
    QTest::keyClicks(target, QStringLiteral("help me"));
    // The keys are handled in the browser's own process, so the field's value is polled and not
    // read once.
    EXPECT_TRUE(WaitForJs(view, QStringLiteral("document.getElementById('typed').value === 'help me'")));
}

TEST_F(SupportPageBrowser, AFailedLoadRunsNoCall) {
    // Capture starts before the window is created, because the failure message is the sign that
    // loading has ended; isLoaded() is false both before and after a failed load.
    testsupport::QtMessageCapture messages;
    ConversationsPage::setPageUrlOverride(
        QUrl::fromLocalFile(QString::fromStdString(testpaths::DataDir("/support/no_such_page.html"))));
    SignIn(QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Alice Demo"));
    ConversationsPage* page = ConversationsPage::getInstance();
    page->showConversation();
    ASSERT_TRUE(WaitUntil([&] { return !messages.lines(QStringLiteral("did not load")).isEmpty(); },
                          30000 * testsupport::kWaitScale));
    EXPECT_FALSE(page->isLoaded());
    // Nothing was told to a messenger that is not there.
    EXPECT_EQ(QStringLiteral("undefined"), RunJs(page->view(), QStringLiteral("typeof window.Intercom")).toString());
    // Opening again and logging out both take paths that would call the messenger; with no page
    // loaded they must pass without marking it as loaded.
    page->showConversation();
    ConversationsPage::onLogout();
    EXPECT_FALSE(page->isLoaded());
}

TEST_F(SupportPageBrowser, TheInstalledPageSaysSupportIsNotConfigured) {
    // An empty address removes the stub set by SetUp, so the window falls back to the page under
    // web/ beside the test program.
    ConversationsPage::setPageUrlOverride(QUrl());
    ConversationsPage* page = ConversationsPage::getInstance();
    page->showConversation();
    EXPECT_EQ(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/web/conversation.html"), page->pageUrl());
    IVLWebView* view = page->view();
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(WaitUntil([page] { return page->isLoaded(); }, 30000 * testsupport::kWaitScale));
    EXPECT_EQ(QStringLiteral("function"), RunJs(view, QStringLiteral("typeof window.Intercom")).toString());
    EXPECT_TRUE(RunJs(view, QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(QLatin1String("support is not configured")));
    // Counts scripts, styles, images and other requests made by the page; zero shows that the
    // installed page is complete in its one file.
    EXPECT_EQ(0, RunJs(view, QStringLiteral("performance.getEntriesByType('resource').length")).toInt())
        << "the page loads nothing";
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first, so that the private home is in place before Qt or the client code looks for its
    // files.
    UsePrivateHomeOutsideCTest(argv[0]);
    // Run as root, the loader turns the browser's sandbox off before it
    // loads the web module; the test leaves that to it.
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // A real X display (xvfb-run), never offscreen: the browser needs GL.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The browser engine, loaded later from the web module, shares GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The platform choice and the GL sharing attribute must both be set by now: Qt picks its
    // platform plugin and sets up the shared context while the application object is constructed.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
