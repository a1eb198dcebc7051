// The external-account sign-in dialog without a browser: the pure pieces
// (redirect matching, PKCE, user information, the authorisation address) and
// the whole code flow against the local OAuth provider, this test acting as
// the browser. The hand-over check of the local REST server closes it.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QUrlQuery>
#include <fstream>
#include <mutex>
#include <sstream>

#include "login/vlthirdloginwidget.h"
#include "oauthpeer.h"
#include "restpeer.h"
#include "thirdlogin/thirdloginfixtures.h"
#include "velmora_test_paths.h"
#include "web/ivlwebview.h"

// After the project headers: it defines INVALID_SOCKET as a macro.
#include <httplib.h>

namespace {

using Kind = VLThirdLoginWidgetPrivate::RedirectKind;

// Stands in for the web module: records what it is asked to load.
class FakeView : public IVLWebView {
public:
    // The widget belongs to the parent that the dialog passes in and is deleted with it. The fake
    // itself is no QObject, so it needs a separate owner.
    explicit FakeView(QWidget* parent) : m_widget(new QWidget(parent)) {}
    QWidget* widget() override { return m_widget; }
    // Keeps the dialog's callbacks where the tests can call them, which is how a test plays the
    // browser's events: a navigation or a change of address.
    void setHandlers(Handlers h) override { handlers = std::move(h); }
    void load(const QUrl& u) override { loaded.push_back(u); }
    // Reports the last address asked for, as if it had loaded at once, and an empty address before
    // the first load.
    QUrl url() const override { return loaded.empty() ? QUrl() : loaded.back(); }
    void stop() override {}
    void deleteAllCookies() override { ++cookieClears; }
    void setUserAgent(const QString&) override {}
    void setLocalContentCanAccessFileUrls(bool) override {}
    void toPlainText(std::function<void(const QString&)>) override {}
    void runJavaScript(const QString&, std::function<void(const QVariant&)>) override {}

    Handlers handlers;
    std::vector<QUrl> loaded;
    int cookieClears = 0;

private:
    QWidget* m_widget;
};

// The view made most recently, without ownership. Tests reach the current dialog's view through
// it, so creating a second dialog moves it to that one.
FakeView* g_lastView = nullptr;

using thirdlogintest::LogCapture;

// The provider entries with a secret that must never leave the client.
OldThirdLoginConfig ProviderConfig(const std::string& base, int type, const std::string& redirect) {
    OldThirdLoginConfig c = thirdlogintest::ProviderConfig(base, type, redirect);
    // A recognisable value for the secret; the tests search the authorisation address and the log
    // for exactly this text.
    c.ClientSecret = u"never-read";
    return c;
}

// Covers both halves of readRedirect: whether an address is the redirect at all, and what its
// query says once it is.
TEST(ThirdLoginRedirect, MatchesExactlyAndReadsTheAnswer) {
    const QUrl redirect("http://127.0.0.1:8123/done");
    // The rows fix the order of the checks. An error without a state is a StateMismatch, so the
    // state is judged before the error is believed. A state given twice is an Error even though
    // both values are right. The code is returned decoded, "a%2Fb" as "a/b", and is empty for the
    // other kinds.
    struct Case {
        const char* url;
        Kind kind;
        const char* code;
    } cases[] = {
        {"http://127.0.0.1:8123/done?code=abc&state=S1", Kind::Code, "abc"},
        {"http://127.0.0.1:8123/done?state=S1&code=a%2Fb", Kind::Code, "a/b"},
        {"http://127.0.0.1:8123/done?error=access_denied&state=S1", Kind::Denied, ""},
        {"http://127.0.0.1:8123/done?error=server_error&state=S1", Kind::Error, ""},
        {"http://127.0.0.1:8123/done?code=&state=S1", Kind::NoCode, ""},
        {"http://127.0.0.1:8123/done?code=abc&state=S2", Kind::StateMismatch, ""},
        {"http://127.0.0.1:8123/done?code=abc&state=S1x", Kind::StateMismatch, ""},
        {"http://127.0.0.1:8123/done?code=abc", Kind::StateMismatch, ""},
        {"http://127.0.0.1:8123/done?error=access_denied", Kind::StateMismatch, ""},
        {"http://127.0.0.1:8123/done?code=abc&state=S1&state=S1", Kind::Error, ""},
        // Not the redirect address: another port, path, scheme or host, or a prefix only.
        {"http://127.0.0.1:8124/done?code=abc&state=S1", Kind::NotRedirect, ""},
        {"http://127.0.0.1:8123/done/more?code=abc&state=S1", Kind::NotRedirect, ""},
        {"http://127.0.0.1:8123/donex?code=abc&state=S1", Kind::NotRedirect, ""},
        {"https://127.0.0.1:8123/done?code=abc&state=S1", Kind::NotRedirect, ""},
        {"http://127.0.0.2:8123/done?code=abc&state=S1", Kind::NotRedirect, ""},
        {"http://evil.test/?next=http://127.0.0.1:8123/done?code=abc&state=S1", Kind::NotRedirect, ""},
    };
    for (const Case& c : cases) {
        const auto r = VLThirdLoginWidgetPrivate::readRedirect(QUrl(c.url), redirect, "S1");
        EXPECT_EQ(r.kind, c.kind) << c.url;
        EXPECT_EQ(r.code.toStdString(), c.code) << c.url;
    }
    // An empty expected state never matches.
    EXPECT_EQ(
        VLThirdLoginWidgetPrivate::readRedirect(QUrl("http://127.0.0.1:8123/done?code=a&state="), redirect, "").kind,
        Kind::StateMismatch);
    // Default ports are the same port.
    EXPECT_TRUE(VLThirdLoginWidgetPrivate::sameEndpoint(QUrl("https://a.test/cb?x=1"), QUrl("https://A.test:443/cb")));
}

// Plain http passes for the loopback names alone. The host is compared whole, so
// 127.0.0.1.evil.test gains nothing from its beginning; another scheme on loopback, a user name in
// the address, and an empty or relative address are refused as well.
TEST(ThirdLoginEndpoints, HttpsOnlyLoopbackExcepted) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://accounts.example.test/o/oauth2/auth", true},
        {"http://127.0.0.1:9000/auth", true},
        {"http://[::1]:9000/auth", true},
        {"http://localhost:9000/auth", true},
        {"http://accounts.example.test/auth", false},
        {"http://127.0.0.1.evil.test/auth", false},
        {"ftp://127.0.0.1/auth", false},
        {"https://user:pw@accounts.example.test/", false},
        {"", false},
        {"/relative/path", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLThirdLoginWidgetPrivate::isAllowedEndpoint(QUrl(c.url)), c.allowed) << c.url;
}

// A SHA-256 digest has 32 bytes, which base64 writes as 43 characters and one '='. The expected
// text has the 43 without the padding and uses '-' from the URL alphabet, where ordinary base64
// would need escaping in a query.
TEST(ThirdLoginPkce, S256IsBase64UrlOfSha256) {
    EXPECT_EQ(VLThirdLoginWidgetPrivate::codeChallenge("dBjftJeZ4CVP-mJ0kzP6-2e-iKn_bGM1H1lcadhTvKw"),
              QByteArray("mbm0-JFcWs5Iv-EcxqXah5lAZSJbIT4SYk0Mqd2x-KY"));
}

// Type 0 reads given_name and family_name and gives account type 2; type 1 reads first_name and
// last_name and gives 3. The email must be present as a string, while a missing or wrongly typed
// name just becomes empty text.
TEST(ThirdLoginUserInfo, ReadsBothShapes) {
    struct Case {
        const char* json;
        int type;
        bool ok;
        const char* email;
        const char* first;
        const char* last;
        const char* locale;
        int accountType;
    } cases[] = {
        {R"({"email":"g@x.test","given_name":"Ann","family_name":"Lee","locale":"en"})", 0, true, "g@x.test", "Ann",
         "Lee", "en", 2},
        {R"({"email":"f@x.test","first_name":"Bo","last_name":"Ng","locale":"en_GB"})", 1, true, "f@x.test", "Bo", "Ng",
         "en_GB", 3},
        // The other provider's field names give empty names.
        {R"({"email":"f@x.test","first_name":"Bo","last_name":"Ng"})", 0, true, "f@x.test", "", "", "", 2},
        {R"({"email":"g@x.test","given_name":7,"family_name":null})", 0, true, "g@x.test", "", "", "", 2},
        {R"({"given_name":"Ann"})", 0, false, "", "", "", "", 0},
        {R"({"email":42})", 1, false, "", "", "", "", 0},
        {"<html><body>Service unavailable</body></html>", 0, false, "", "", "", "", 0},
        {R"(["email","g@x.test"])", 0, false, "", "", "", "", 0},
        {"", 1, false, "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        // Fresh objects for each row, so a value left by an earlier row cannot make a later one
        // pass.
        ThirdLoginInfo info;
        QString error;
        EXPECT_EQ(VLThirdLoginWidgetPrivate::readUserInfo(c.json, c.type, &info, &error), c.ok) << c.json;
        // A refused answer must explain itself in the error text; the information object is not
        // looked at then, as its fields mean nothing.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.json;
            continue;
        }
        EXPECT_EQ(info.email.toStdString(), c.email);
        EXPECT_EQ(info.firstName.toStdString(), c.first);
        EXPECT_EQ(info.lastName.toStdString(), c.last);
        EXPECT_EQ(info.locale.toStdString(), c.locale);
        EXPECT_EQ(info.accountType, c.accountType);
    }
}

// Runs one OAuth provider and one REST server for the whole suite and makes a new dialog for each
// flow. The view factory puts a FakeView where the browser would be, while the dialog's own
// requests go over the network to the local provider.
class ThirdLoginFlow : public ::testing::Test {
protected:
    // The provider has to be started first, because its base address goes into the REST server's
    // options before that server is created.
    static void SetUpTestSuite() {
        s_oauth = new oauthpeer::OAuthPeer();
        std::string error;
        ASSERT_TRUE(s_oauth->Start(&error)) << error;
        std::ifstream in(testpaths::DemoConfig());
        std::stringstream text;
        text << in.rdbuf();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        // Both parsers read the same text, each taking its own part, so the two servers work from
        // one demo configuration.
        ASSERT_TRUE(config.Parse(text.str(), &error)) << error;
        ASSERT_TRUE(options.Parse(text.str(), &error)) << error;
        options.providerCheckUrl = s_oauth->BaseUrl();
        s_rest = new restpeer::RestPeer(config, options);
        ASSERT_TRUE(s_rest->Start(&error)) << error;
        VLThirdLoginWidgetPrivate::setViewFactory([](QWidget* parent) {
            // The fake is no widget: the suite keeps and frees them.
            s_views.push_back(std::make_unique<FakeView>(parent));
            g_lastView = s_views.back().get();
            return g_lastView;
        });
    }
    // The factory goes first, so no new fake can be added, then the fakes. The REST server is
    // deleted before the provider whose address it was given for its checks.
    static void TearDownTestSuite() {
        VLThirdLoginWidgetPrivate::setViewFactory(nullptr);
        g_lastView = nullptr;
        s_views.clear();
        delete s_rest;
        delete s_oauth;
    }
    // The provider is shared, so a fault set by one test would otherwise carry over into the next.
    void SetUp() override { s_oauth->SetFault(oauthpeer::Fault::None); }

    // Type and provider entry are set before init(), which prepares the dialog from them. Later
    // calls such as getOAuthUrl() and loadUrl() expect this order.
    std::unique_ptr<VLThirdLoginWidget> MakeDialog(int type) {
        auto w = std::make_unique<VLThirdLoginWidget>();
        w->d()->setLoginType(type);
        w->d()->setProviderConfig(ProviderConfig(s_oauth->BaseUrl(), type, s_oauth->RedirectUri()));
        w->d()->init();
        return w;
    }

    // Plays the browser: opens the sign-in form and answers it; the
    // provider's redirect is offered to the dialog as the view would.
    static QUrl SignIn(const QUrl& authUrl, const std::string& account, const std::string& decision) {
        httplib::Client client(s_oauth->BaseUrl());
        // The client already holds scheme, host and port, so just the path and query are sent.
        // They stay fully encoded, so that the provider receives the exact bytes the dialog built.
        const std::string pathAndQuery =
            authUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toStdString();
        auto form = client.Get(pathAndQuery.c_str());
        if (!form || form->status != 200) return QUrl();
        const std::string marker = "name=\"request\" value=\"";
        // The form carries a hidden request number that ties the answer to this authorisation
        // request. It is cut out as the 32 characters after the marker.
        const size_t at = form->body.find(marker);
        if (at == std::string::npos) return QUrl();
        const std::string id = form->body.substr(at + marker.size(), 32);
        // Splitting "/google/auth" at the slashes gives an empty part, "google" and "auth"; part 1
        // is the provider, so the answer goes to /google/approve.
        const std::string provider = authUrl.path().section('/', 1, 1).toStdString();
        auto answer = client.Post(("/" + provider + "/approve").c_str(),
                                  httplib::Params{{"request", id}, {"account", account}, {"decision", decision}});
        // The client does not follow redirects by itself, so the 302 and its Location header can
        // be read here. Any failure on the way gives an empty address, which callers detect with
        // isValid().
        if (!answer || answer->status != 302) return QUrl();
        return QUrl(QString::fromStdString(answer->get_header_value("Location")));
    }

    // Shared by all tests of the suite. The fakes are kept until the suite ends, so g_lastView can
    // still be read after its dialog is gone.
    static oauthpeer::OAuthPeer* s_oauth;
    static restpeer::RestPeer* s_rest;
    static std::vector<std::unique_ptr<FakeView>> s_views;
};
oauthpeer::OAuthPeer* ThirdLoginFlow::s_oauth = nullptr;
restpeer::RestPeer* ThirdLoginFlow::s_rest = nullptr;
std::vector<std::unique_ptr<FakeView>> ThirdLoginFlow::s_views;

TEST_F(ThirdLoginFlow, AuthorisationAddressIsEncodedWithStateAndChallenge) {
    auto w = MakeDialog(1);
    const QUrl url = w->d()->getOAuthUrl();
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // These two parameters belong to type 1; the check on a type 0 dialog further down shows that
    // display=popup is absent there.
    EXPECT_TRUE(encoded.endsWith("&display=popup&auth_type=rerequest")) << encoded.toStdString();
    // Looks at the encoded text and not at the parsed query, because parsing would hide whether
    // the comma, the colon and the slashes had been escaped.
    EXPECT_TRUE(encoded.contains("scope=email%2Cpublic_profile")) << encoded.toStdString();
    EXPECT_TRUE(encoded.contains("redirect_uri=http%3A%2F%2F127.0.0.1%3A")) << encoded.toStdString();
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("response_type"), "code");
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
    // 43 is the length of an unpadded base64url SHA-256 digest, as in the PKCE test above.
    EXPECT_EQ(q.queryItemValue("code_challenge").size(), 43);
    EXPECT_GE(q.queryItemValue("state").size(), 22);
    EXPECT_FALSE(encoded.contains("never-read"));
    // The dialog made here lasts for this statement alone, yet its fake lives on in s_views. The
    // cookie count that follows is therefore read from this newest view, not from the one
    // belonging to w.
    EXPECT_FALSE(MakeDialog(0)->d()->getOAuthUrl().toString().contains("display=popup"));
    // Every attempt starts without the provider's cookies.
    EXPECT_EQ(g_lastView->cookieClears, 1);
}

// Runs the whole flow for both providers and for four ways to fail. A failure of this kind ends
// with one signal and no success, but it is neither a cancel nor a time-out, so the error text
// stays empty.
TEST_F(ThirdLoginFlow, EndsAsTheProviderAnswers) {
    struct Case {
        const char* name;
        int type;
        std::string account;
        std::string decision;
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
        {"wrong state", 0, "bob@demo.velmora.test", "allow", oauthpeer::Fault::WrongState, false, "", "", 0},
        {"bad code", 1, "bob@demo.velmora.test", "allow", oauthpeer::Fault::BadCode, false, "", "", 0},
        {"non-JSON user info", 0, "bob@demo.velmora.test", "allow", oauthpeer::Fault::NonJsonUserInfo, false, "", "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault is set before the dialog starts, and the log capture begins before the dialog
        // is built, so that whatever init() writes is searched too.
        s_oauth->SetFault(c.fault);
        LogCapture log;
        auto w = MakeDialog(c.type);
        // The spy must exist before anything is loaded: the dialog can report its end from inside
        // the navigation handler, and a spy created later would miss that.
        QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
        const QUrl authUrl = w->d()->getOAuthUrl();
        w->d()->loadUrl(authUrl);
        ASSERT_EQ(g_lastView->loaded.size(), 1u);
        // Uses the address that the view was really asked to load, so the provider sees the state
        // and challenge which the dialog will later have to match.
        const QUrl redirect = SignIn(g_lastView->loaded.back(), c.account, c.decision);
        ASSERT_TRUE(redirect.isValid());
        // The view is kept from loading the redirect address.
        EXPECT_FALSE(g_lastView->handlers.acceptNavigation(redirect));
        EXPECT_TRUE(
            g_lastView->handlers.acceptNavigation(QUrl(QString::fromStdString(s_oauth->BaseUrl() + "/google/auth"))));
        // The count is tested first because the signal may already have come during
        // acceptNavigation, as a refusal needs no further request. Waiting for another one would
        // then run into the ten seconds and fail.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(w->d()->success(), c.success);
        EXPECT_FALSE(w->d()->isCanceled());
        EXPECT_TRUE(w->d()->errorString().isEmpty());
        const ThirdLoginInfo& info = w->d()->getLoginInfo();
        EXPECT_EQ(info.email.toStdString(), c.email);
        EXPECT_EQ(info.firstName.toStdString(), c.first);
        EXPECT_EQ(info.accountType, c.accountType);
        // A provider token is present exactly when the sign-in succeeded, so a failed flow leaves
        // nothing that could be handed to the server.
        EXPECT_EQ(info.providerToken.isEmpty(), !c.success);
        // Closing after the end is not a cancel.
        w->close();
        EXPECT_FALSE(w->d()->isCanceled());
        // Nothing secret in the log: code, state, verifier, token, bodies.
        const QString all = log.all();
        const QUrlQuery rq(redirect);
        for (const QString& secret : {rq.queryItemValue("code"), QUrlQuery(authUrl).queryItemValue("state"),
                                      QUrlQuery(authUrl).queryItemValue("code_challenge"), info.providerToken}) {
            // A refused sign-in has no code and a failed one no token. Every string contains the
            // empty string, so searching for those would report a leak that is not there.
            if (!secret.isEmpty()) {
                EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
            }
        }
        EXPECT_FALSE(all.contains("never-read"));
        EXPECT_FALSE(all.contains("Service unavailable"));
    }
}

// Sends the timer events by hand, so the time-out is tested without waiting for it. A timerId() of
// -1 means that no time-out is running.
TEST_F(ThirdLoginFlow, EachLoadHasItsTimeOut) {
    auto w = MakeDialog(0);
    QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
    w->d()->loadUrl(w->d()->getOAuthUrl());
    const int first = w->d()->timerId();
    ASSERT_NE(first, -1);
    // A change of address stops it; later time on the provider's pages is free.
    g_lastView->handlers.urlChanged(QUrl(QString::fromStdString(s_oauth->BaseUrl() + "/google/auth")));
    EXPECT_EQ(w->d()->timerId(), -1);
    // Imitates an event that was already on its way when its timer was stopped. Its number no
    // longer matches the current one, so the dialog must ignore it and stay open.
    QTimerEvent stale(first);
    QCoreApplication::sendEvent(w.get(), &stale);
    EXPECT_EQ(finished.count(), 0);
    // A new load, no change of address: the time-out ends it with its text.
    w->d()->loadUrl(w->d()->getOAuthUrl());
    // Carries the number of the timer started by the second load, so the dialog treats it as its
    // own time-out and ends at once.
    QTimerEvent due(w->d()->timerId());
    QCoreApplication::sendEvent(w.get(), &due);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(w->d()->success());
    // A time-out leaves a text for the user, unlike the provider failures tested above.
    EXPECT_FALSE(w->d()->errorString().isEmpty());
    w->close();
    EXPECT_FALSE(w->d()->isCanceled());
}

// Closing before an answer has come must stop the time-out and still send the finished signal
// once, so that whoever waits for the dialog is released.
TEST_F(ThirdLoginFlow, ClosingEarlyIsACancel) {
    auto w = MakeDialog(1);
    QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
    w->d()->loadUrl(w->d()->getOAuthUrl());
    w->close();
    EXPECT_TRUE(w->d()->isCanceled());
    EXPECT_FALSE(w->d()->success());
    EXPECT_EQ(w->d()->timerId(), -1);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ThirdLoginFlow, UnusableProviderEntriesEndAtOnce) {
    struct Case {
        const char* name;
        std::string oauthUrl;
        std::string clientId;
    } cases[] = {
        {"plain http off loopback", "http://accounts.example.test/auth", "id"},
        {"missing", "", ""},
        {"no client id", "https://accounts.example.test/auth", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand and not with MakeDialog, because the entry has to be spoiled before init()
        // reads it.
        auto w = std::make_unique<VLThirdLoginWidget>();
        w->d()->setLoginType(0);
        OldThirdLoginConfig config = ProviderConfig(s_oauth->BaseUrl(), 0, s_oauth->RedirectUri());
        config.OAuthUrl = QString::fromStdString(c.oauthUrl).toStdU16String();
        config.ClientID = QString::fromStdString(c.clientId).toStdU16String();
        w->d()->setProviderConfig(config);
        w->d()->init();
        // Attached after init(), so the one signal counted below is sent by execIt() and not
        // earlier.
        QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
        // Must return without entering the modal loop; with nobody there to close the dialog, the
        // test would hang here.
        EXPECT_EQ(w->d()->execIt(), QDialog::Rejected);
        EXPECT_EQ(finished.count(), 1);
        // No browser is started for it.
        EXPECT_EQ(w->d()->view(), nullptr);
        EXPECT_FALSE(w->d()->success());
    }
}

// Takes a real token through the whole flow, then offers it to the REST server with one thing
// changed at a time. This shows that the server ties the token to both the address and the account
// type.
TEST_F(ThirdLoginFlow, RestServerAcceptsOnlyTheProvidersTokenForThatAddress) {
    auto w = MakeDialog(0);
    QSignalSpy finished(w.get(), &VLThirdLoginWidget::finishedLogin);
    w->d()->loadUrl(w->d()->getOAuthUrl());
    // Offering the redirect to the handler starts the exchange of the code; its result comes later
    // through the finished signal.
    g_lastView->handlers.acceptNavigation(SignIn(g_lastView->loaded.back(), "dave@idp.demo.velmora.test", "allow"));
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    ASSERT_TRUE(w->d()->success());
    const std::string token = w->d()->getLoginInfo().providerToken.toStdString();

    // Type "2" is the account type of the provider that issued the token and "3" that of the other
    // one. Code "0" is success, and the four refusals share 10003, whatever the reason.
    struct Case {
        const char* name;
        std::string email;
        std::string type;
        std::string token;
        std::string code;
    } cases[] = {
        {"issued for that address", "dave@idp.demo.velmora.test", "2", token, "0"},
        {"another address", "bob@demo.velmora.test", "2", token, "10003"},
        {"another provider's client", "dave@idp.demo.velmora.test", "3", token, "10003"},
        {"made up", "dave@idp.demo.velmora.test", "2", "forged", "10003"},
        {"none", "dave@idp.demo.velmora.test", "2", "", "10003"},
    };
    httplib::Client client("127.0.0.1", s_rest->Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject body;
        body.insert("email", QString::fromStdString(c.email));
        body.insert("type", QString::fromStdString(c.type));
        body.insert("first_name", "Dave");
        body.insert("last_name", "Idp");
        body.insert("time_zone_gmt", "085");
        httplib::Headers headers;
        // The row without a token sends no header at all, which is a different request from one
        // with an empty header.
        if (!c.token.empty()) headers.emplace("X-Provider-Token", c.token);
        auto reply = client.Post("/api/uc/user/thirdsync", headers,
                                 QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        // A null result means that no HTTP answer came, so it has to be ruled out before the body
        // is read. Refusals are recognised by the code inside the JSON body, not by the HTTP
        // status.
        ASSERT_TRUE(reply);
        const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
        EXPECT_EQ(answer.value("code").toString().toStdString(), c.code);
    }
}

}  // namespace
