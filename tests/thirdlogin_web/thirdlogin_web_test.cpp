// The external-account sign-in end to end in the real browser: the dialog
// loads the web module, the local OAuth provider's sign-in form is filled in
// the page by script and by typed keys, and the provider's answer must reach
// the dialog's end with the right account, while the redirect with the code
// never becomes a page and nothing is handed to an outside browser.
// Runs under xvfb-run only: the browser engine needs X and GL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <cstdlib>
#include <memory>
#include <utility>

#include "eventwait.h"
#include "login/vlthirdloginwidget.h"
#include "oauthpeer.h"
#include "privateenv.h"
#include "thirdlogin/thirdloginfixtures.h"
#include "web/ivlwebview.h"

namespace {

// Every address the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

using thirdlogintest::LogCapture;
using thirdlogintest::ProviderConfig;

// Runs a script in the page and waits (bounded) for its value. The answer
// may come after the wait gave up: it lands in state the call shares, not in
// this frame.
QVariant RunJs(IVLWebView* view, const QString& script, int timeoutMs = 10000) {
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    view->runJavaScript(script, [state](const QVariant& v) {
        state->second = v;
        state->first = true;
    });
    testsupport::WaitUntil([state] { return state->first; }, timeoutMs * testsupport::kWaitScale);
    return state->second;
}

// Waits (bounded) until the script is true in the page.
bool WaitForJs(IVLWebView* view, const QString& script, int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (RunJs(view, script, 5000).toBool()) return true;
        QTest::qWait(50);
    }
    return false;
}

class ThirdLoginBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_oauth = new oauthpeer::OAuthPeer();
        std::string error;
        ASSERT_TRUE(s_oauth->Start(&error)) << error;
        s_opened = new OpenedUrls();
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, s_opened, "open");
    }
    static void TearDownTestSuite() {
        for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
        delete s_opened;
        delete s_oauth;
    }
    void SetUp() override {
        s_oauth->SetFault(oauthpeer::Fault::None);
        s_opened->urls.clear();
    }

    std::unique_ptr<VLThirdLoginWidget> MakeDialog(int type) {
        auto w = std::make_unique<VLThirdLoginWidget>();
        w->d()->setLoginType(type);
        w->d()->setProviderConfig(ProviderConfig(s_oauth->BaseUrl(), type, s_oauth->RedirectUri()));
        w->d()->init();
        w->resize(500, 600);
        w->show();
        return w;
    }

    static oauthpeer::OAuthPeer* s_oauth;
    static OpenedUrls* s_opened;
};
oauthpeer::OAuthPeer* ThirdLoginBrowser::s_oauth = nullptr;
OpenedUrls* ThirdLoginBrowser::s_opened = nullptr;

TEST_F(ThirdLoginBrowser, EndsAsTheProviderAnswers) {
    struct Case {
        const char* name;
        int type;  // 0 Google, 1 Facebook
        const char* account;
        const char* button;
        oauthpeer::Fault fault;
        bool success;
        const char* email;
        const char* first;
        int accountType;
    } cases[] = {
        {"google", 0, "dave@idp.demo.velmora.test", "allow", oauthpeer::Fault::None, true, "dave@idp.demo.velmora.test",
         "Dave", 2},
        {"facebook", 1, "bob@demo.velmora.test", "allow", oauthpeer::Fault::None, true, "bob@demo.velmora.test", "Bob",
         3},
        {"deny", 0, "bob@demo.velmora.test", "deny", oauthpeer::Fault::None, false, "", "", 0},
        {"wrong state", 1, "bob@demo.velmora.test", "allow", oauthpeer::Fault::WrongState, false, "", "", 0},
        {"bad code", 0, "dave@idp.demo.velmora.test", "allow", oauthpeer::Fault::BadCode, false, "", "", 0},
        {"non-JSON user info", 1, "bob@demo.velmora.test", "allow", oauthpeer::Fault::NonJsonUserInfo, false, "", "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_oauth->SetFault(c.fault);
        LogCapture log;
        auto w = MakeDialog(c.type);
        IVLWebView* view = w->d()->view();
        ASSERT_NE(view, nullptr) << "the web module did not load";
        QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
        const int tokenRequests = s_oauth->TokenRequests();
        const QUrl authUrl = w->d()->getOAuthUrl();
        w->d()->loadUrl(authUrl);
        ASSERT_TRUE(WaitForJs(view, "document.readyState === 'complete' && !!document.getElementById('signin')"))
            << "the sign-in form was not shown";

        // The account is chosen through keys typed into the page: a text
        // field whose value picks the entry of the provider's list.
        ASSERT_TRUE(RunJs(view,
                          "var f = document.createElement('input'); f.id = 'typed'; f.type = 'text';"
                          "document.getElementById('signin').prepend(f); f.focus();"
                          "document.activeElement === f")
                        .toBool());
        w->activateWindow();
        QWidget* target = view->widget()->focusProxy() ? view->widget()->focusProxy() : view->widget();
        target->setFocus();
        QTest::keyClicks(target, QString::fromLatin1(c.account));
        ASSERT_TRUE(WaitForJs(
            view, QStringLiteral("document.getElementById('typed').value === '%1'").arg(QString::fromLatin1(c.account)),
            10000))
            << "typed keys did not reach the page: "
            << RunJs(view, "document.getElementById('typed').value").toString().toStdString();
        ASSERT_TRUE(RunJs(view,
                          "var s = document.getElementById('account');"
                          "s.value = document.getElementById('typed').value; s.value !== ''")
                        .toBool());
        RunJs(view, QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(c.button)));

        ASSERT_TRUE(finished.count() == 1 || finished.wait(30000)) << "the sign-in did not end";
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(w->d()->success(), c.success);
        EXPECT_FALSE(w->d()->isCanceled());
        // A refusal or another state's answer never reaches the token endpoint.
        const bool exchanged =
            c.success || c.fault == oauthpeer::Fault::BadCode || c.fault == oauthpeer::Fault::NonJsonUserInfo;
        EXPECT_EQ(s_oauth->TokenRequests() - tokenRequests, exchanged ? 1 : 0);
        // Refusals and failed exchanges end quietly: no error text.
        EXPECT_TRUE(w->d()->errorString().isEmpty()) << w->d()->errorString().toStdString();
        const ThirdLoginInfo& info = w->d()->getLoginInfo();
        EXPECT_EQ(info.email.toStdString(), c.email);
        EXPECT_EQ(info.firstName.toStdString(), c.first);
        EXPECT_EQ(info.accountType, c.accountType);
        EXPECT_EQ(info.providerToken.isEmpty(), !c.success);
        // The redirect carrying the code never became a page.
        EXPECT_FALSE(
            VLThirdLoginWidgetPrivate::sameEndpoint(view->url(), QUrl(QString::fromStdString(s_oauth->RedirectUri()))))
            << view->url().toString(QUrl::RemoveQuery).toStdString();
        // The whole sign-in stays in the dialog's browser.
        EXPECT_TRUE(s_opened->urls.isEmpty()) << s_opened->urls.first().toString().toStdString();
        // Neither the state nor the token reaches the log.
        const QString all = log.all();
        for (const QString& secret : {QUrlQuery(authUrl).queryItemValue("state"), info.providerToken}) {
            if (!secret.isEmpty()) {
                EXPECT_FALSE(all.contains(secret));
            }
        }
        w->close();
        EXPECT_FALSE(w->d()->isCanceled());
    }
}

TEST_F(ThirdLoginBrowser, ClosingOnTheFormIsACancel) {
    auto w = MakeDialog(0);
    IVLWebView* view = w->d()->view();
    ASSERT_NE(view, nullptr);
    QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
    const int tokenRequests = s_oauth->TokenRequests();
    w->d()->loadUrl(w->d()->getOAuthUrl());
    ASSERT_TRUE(WaitForJs(view, "document.readyState === 'complete' && !!document.getElementById('signin')"));
    w->close();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(w->d()->isCanceled());
    EXPECT_FALSE(w->d()->success());
    EXPECT_EQ(s_oauth->TokenRequests(), tokenRequests);
}

}  // namespace

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    // Run as root, the dialog itself turns the browser's sandbox off before
    // it loads the web module; the test leaves that to it.
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // A real X display (xvfb-run), never offscreen: the browser needs GL.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The browser engine, loaded later from the web module, shares GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "thirdlogin_web_test.moc"
