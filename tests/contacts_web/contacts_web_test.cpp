// The Google and Outlook imports end to end in the import pages' web view:
// the local OAuth provider's sign-in form is answered by script, the code
// flow's redirect is caught before it loads, the address book is read with
// the token in the Authorization header only, and the entries reach the
// local IM server as friend imports. Refusals, failed and stalled requests,
// HTML answers and paging are covered; no token reaches a log.
// Runs under xvfb-run only: the browser engine needs X and GL.
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml>

#include "contacts/googlecontactsimpl.h"
#include "contacts/outlookcontactsimpl.h"
#include "contacts/vladdcontactswinmgr.h"
#include "imfacadefixture.h"
#include "oauthbrowser.h"
#include "oauthpeer.h"
#include "qmltestshell.h"
#include "qtmessagecapture.h"
#include "shell/configmgr.h"
#include "shell/contactsoauthsignin.h"
#include "shell/loginusermgr.h"

namespace {

using namespace imfacade;
using oauthbrowser::WebView;

const char* kAdded = "已成功添加%1个含邮箱的联系人，%2个联系人未添加.";
// The first number replaces %1, the contacts added, and the second %2, those not added. The tests
// compare the whole text, so a wrong count fails as well.
QString added(int a, int n) { return QString::fromUtf8(kAdded).arg(a).arg(n); }
const QString kFailed = QString::fromUtf8("导入联系人失败");
const QString kEmpty = QString::fromUtf8("联系人为空，请检查后重试。");

// Shared by the whole run: main hands its address to oauthbrowser::Main, and the Outlook paging
// test puts a new provider in its place. Code here reads the pointer anew at each use and keeps no
// copy.
oauthpeer::OAuthPeer* s_oauth = nullptr;

// The contact services as the data files would give them, at the provider.
class ServicesConfig : public CConfConfig {
public:
    // Builds the addresses from the provider of the moment, so a config loaded after the provider
    // was replaced gets the new addresses. The result is 1 for a known service; for another name
    // it is 0 and `config` is left untouched.
    int ReadThirdContacts(const char16_t* name, OldThirdContactsConfig& config) override {
        const std::u16string base = QString::fromStdString(s_oauth->BaseUrl()).toStdU16String();
        const std::u16string redirect = QString::fromStdString(s_oauth->RedirectUri()).toStdU16String();
        if (std::u16string(name) == u"Google") {
            // The values go by position: service name, redirect, sign-in page with its query,
            // token endpoint, address book.
            config = {u"Google",
                      redirect,
                      base + u"/google/auth?client_id=velmora-demo-google&scope=contacts",
                      base + u"/google/token",
                      base + u"/google/m8/feeds/contacts/default/full?alt=json",
                      u""};
            return 1;
        }
        if (std::u16string(name) == u"Outlook") {
            config = {u"Outlook",
                      redirect,
                      base + u"/outlook/auth?client_id=velmora-demo-outlook&scope=contacts",
                      base + u"/outlook/token",
                      base + u"/outlook/api/v2.0/me/contacts",
                      u""};
            return 1;
        }
        return 0;
    }
};

// The contacts are chosen for the importer's rules, and the tests' expected entries follow from
// them. Changing a name, an address or the order here means changing those expectations too.
oauthpeer::OAuthPeerOptions ProviderOptions() {
    oauthpeer::OAuthPeerOptions o;
    oauthpeer::OAuthAddressBook google{"google", "bob@demo.velmora.test", {}};
    // The two spaces in the name are meant: the import has to send "Ann Lee" with one.
    google.contacts.push_back({"Ann  Lee", {"ann@example.test"}, "Acme", "Buyer", "111", {"222"}, {}, ""});
    // Without a name, each address becomes an entry named by its part before the @, here "kim" and
    // "kim.work".
    google.contacts.push_back({"", {"kim@example.test", "kim.work@example.test"}, "", "", "", {}, {}, ""});
    // This is the address SetUp gives the signed-in user, so the import must skip it: four
    // addresses in the book, three entries sent.
    google.contacts.push_back({"Alice", {"alice@demo.velmora.test"}, "", "", "", {}, {}, ""});
    oauthpeer::OAuthAddressBook outlook{"outlook", "bob@demo.velmora.test", {}};
    // Of the three business phones the import is expected to send the last, "b3".
    outlook.contacts.push_back({"Lars", {"lars@example.test"}, "", "", "", {"b1", "b2", "b3"}, {"h1"}, "1985-05-17"});
    // Mia repeats Lars's address, which must be imported once, also when the two come on different
    // pages.
    outlook.contacts.push_back({"Mia", {"mia@example.test", "lars@example.test"}, "", "", "", {}, {}, ""});
    outlook.contacts.push_back({"Carol", {"carol@example.test"}, "", "", "", {}, {}, ""});
    o.addressBooks = {google, outlook};
    return o;
}

// `ended` tells a run that reported a result from one that timed out or never showed the form. The
// other fields are the arguments of sigImportFinished in their order and mean nothing while
// `ended` is false.
struct Outcome {
    bool ended = false;
    bool successed = false;
    bool noFailed = false;
    QString text;
};

class ImportBrowser : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        // The provider outlives the single test, so a fault left by a test that stopped early is
        // taken back here.
        s_oauth->SetFault(oauthpeer::Fault::None);
        // The config scope has to be in place before ConfigMgr loads below, or the services would
        // not come from ServicesConfig.
        m_config = std::make_unique<shelltest::CoreConfigScope>(std::make_unique<ServicesConfig>());
        startPeer();
        signIn(kAlice, "alice-demo");
        // This manager is created once and kept between tests; TearDown only resets its user's id
        // and email.
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(kAlice);
        LoginUserMgr::getInstance()->loginUser()->setEmail(QStringLiteral("alice@demo.velmora.test"));
        ConfigMgr::createInstance()->load();
        VlAddContactsWinMgr::createInstance();
        m_rest.Start();
    }
    void TearDown() override {
        // The engine goes first, and deferred deletes are run, because its pages hold the import
        // window's manager as a context property and may still use the REST pool. Both are taken
        // down only afterwards.
        m_engine.reset();
        testsupport::FlushDeferredDeletes();
        m_rest.Stop();
        VlAddContactsWinMgr::destroyInstance();
        ConfigMgr::destroyInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        LoginUserMgr::getInstance()->loginUser()->setEmail(QString());
        ImWorld::TearDown();
    }

    // Shows one import page in a window of its own and returns it.
    QQuickItem* ShowPage(const char* page) {
        // Assigning a new engine destroys the one before together with its page, so a page pointer
        // from an earlier call is dead after this line.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        qmltest::ExposeShell(m_engine.get(), {"qrc:/VlQml/VlQml/Contract", "qrc:/VlQml"});
        // Set before the page loads, so that its bindings find the manager when they are first
        // evaluated.
        m_engine->rootContext()->setContextProperty("O_vlAddcontactsWinMgr", VlAddContactsWinMgr::getInstance());
        return oauthbrowser::ShowInWindow(m_engine.get(), "Contract", page, 600, 500);
    }

    // Starts the page, answers the provider's form with `button`, and
    // waits for the outcome.
    Outcome Run(QQuickItem* page, const char* button, int timeoutMs = 60000) {
        // Both import classes are handled through QObject, which is why the signal is named as a
        // string and the page's function is called by name.
        QObject* impl = page->property("impl").value<QObject*>();
        // The spy is attached before the page starts, so an outcome that comes early is not lost.
        QSignalSpy done(impl, SIGNAL(sigImportFinished(bool, bool, QString)));
        QMetaObject::invokeMethod(page, "afterSwitchEnter");
        Outcome o;
        if (!oauthbrowser::WaitForSignInForm(page, 30000 * testsupport::kWaitScale)) {
            // What the view holds tells a load the provider never answered
            // from a page the engine never showed.
            const QObject* view = WebView(page);
            // The address is printed without its query, the part in which OAuth carries values
            // such as the state and the code.
            ADD_FAILURE() << "the sign-in form was not shown: title \"" << oauthbrowser::Title(page).toStdString()
                          << "\", loading " << view->property("loading").toBool() << ", at "
                          << view->property("url").toUrl().toString(QUrl::RemoveQuery).toStdString();
            return o;
        }
        oauthbrowser::AnswerSignIn(page, button);
        // On a time-out the outcome goes back with `ended` still false, so callers assert `ended`
        // before they look at the rest.
        if (!waitFor([&] { return done.count() > 0; }, timeoutMs)) return o;
        o.ended = true;
        o.successed = done.first().at(0).toBool();
        o.noFailed = done.first().at(1).toBool();
        o.text = done.first().at(2).toString();
        return o;
    }
    QSet<QString> Imported() const { return m_peer->importedAddresses(kAlice); }
    // Decodes the last body the IM server got for command 0x200. It holds the last batch only, so
    // tests check its size before reading an entry by index.
    Im::User::FriendImportReq LastImport() const {
        Im::User::FriendImportReq req;
        req.ParseFromString(m_peer->lastRequestBody(0x200).toStdString());
        return req;
    }

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    oauthbrowser::RestPool m_rest;
};

}  // namespace

TEST_F(ImportBrowser, GoogleAddressBookBecomesContacts) {
    testsupport::QtMessageCapture log;
    QQuickItem* page = ShowPage("GoogleContacts");
    ASSERT_NE(page, nullptr);
    // The provider's counter runs on over the tests, so only the difference from this value
    // counts.
    const int tokens = s_oauth->TokenRequests();
    const Outcome o = Run(page, "allow");
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.successed);
    EXPECT_TRUE(o.noFailed);
    EXPECT_EQ(o.text, added(3, 0));
    // The own address is left out; the nameless
    // contact gives one entry per address.
    EXPECT_EQ(Imported(), QSet<QString>({"ann@example.test", "kim@example.test", "kim.work@example.test"}));
    const Im::User::FriendImportReq req = LastImport();
    ASSERT_EQ(req.import_info_size(), 3);
    // Entries keep the book's order: Ann, then the nameless contact's two addresses.
    EXPECT_EQ(req.import_info(0).display_name(), "Ann Lee");
    EXPECT_EQ(req.import_info(0).company_name(), "Acme");
    EXPECT_EQ(req.import_info(0).mobile_phone(), "111");
    EXPECT_EQ(req.import_info(0).business_phone(), "222");
    EXPECT_EQ(req.import_info(1).display_name(), "kim");
    EXPECT_EQ(req.import_info(2).display_name(), "kim.work");
    // One sign-in trades its code for a token exactly once; a second request would mean the
    // redirect was handled twice.
    EXPECT_EQ(s_oauth->TokenRequests() - tokens, 1);
    // The redirect with the code never became a page; tokens never travel
    // in an address nor reach the log.
    EXPECT_FALSE(
        WebView(page)->property("url").toUrl().toString().startsWith(QString::fromStdString(s_oauth->RedirectUri())));
    EXPECT_FALSE(s_oauth->TokenSeenInAddress());
    // Two logs are searched for each token issued: Qt's messages, captured since the start of the
    // test, and the fixture's own logger.
    const QString all = log.all();
    for (const std::string& token : s_oauth->IssuedTokens()) {
        EXPECT_FALSE(all.contains(QString::fromStdString(token)));
        EXPECT_FALSE(m_logger.saw(token));
    }
}

// Each case must end with `successed` false and `noFailed` true; the text alone tells an
// unreadable answer, reported as an empty book, from a failed request. No case may send an import.
TEST_F(ImportBrowser, GoogleFailuresSayImportFailed) {
    struct Case {
        const char* name;
        const char* button;
        oauthpeer::Fault fault;
        bool successed;
        QString text;
    };
    const QList<Case> cases = {
        {"refusal", "deny", oauthpeer::Fault::None, false, kFailed},
        {"another state", "allow", oauthpeer::Fault::WrongState, false, kFailed},
        {"token refused", "allow", oauthpeer::Fault::BadCode, false, kFailed},
        {"401", "allow", oauthpeer::Fault::ContactsUnauthorized, false, kFailed},
        {"500", "allow", oauthpeer::Fault::ContactsServerError, false, kFailed},
        {"not JSON", "allow", oauthpeer::Fault::ContactsNonJson, false, kEmpty},
        {"token endpoint stalls", "allow", oauthpeer::Fault::TokenStall, false, kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page starts, so the whole exchange meets the fault.
        s_oauth->SetFault(c.fault);
        QQuickItem* page = ShowPage("GoogleContacts");
        ASSERT_NE(page, nullptr);
        auto* impl = qobject_cast<GoogleContactsImpl*>(page->property("impl").value<QObject*>());
        ASSERT_NE(impl, nullptr);
        // Only the stalled exchange waits out the time-out, here a short one;
        // the other answers must arrive by their own road, however slowly.
        if (c.fault == oauthpeer::Fault::TokenStall) impl->signIn()->setTimeoutMs(1500);
        // The IM server is the same for all cases, so batches are compared with the number before
        // the run.
        const int imports = m_peer->importBatches().size();
        const Outcome o = Run(page, c.button);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.successed, c.successed);
        EXPECT_TRUE(o.noFailed);
        EXPECT_EQ(o.text, c.text);
        // However the import fails, the loading state has to be over once the outcome is reported.
        EXPECT_FALSE(impl->loading());
        // Only a readable but empty answer reaches the importer, which sends nothing.
        EXPECT_EQ(m_peer->importBatches().size(), imports);
        s_oauth->SetFault(oauthpeer::Fault::None);
    }
}

// The importer follows the links until a page comes back empty. With one contact a page that is
// three full pages and an empty one, four requests; with three a page it is two. A failure on a
// later page still counts as a success with what was read: at two a page, Lars and Mia stay and
// Carol is missing.
TEST_F(ImportBrowser, OutlookPagesFollowTheDeltaLinks) {
    struct Case {
        const char* name;
        int pageSize;
        oauthpeer::Fault fault;
        int requests;
        QSet<QString> imported;
    };
    const QList<Case> cases = {
        {"three contacts, then an empty page",
         3,
         oauthpeer::Fault::None,
         2,
         {"lars@example.test", "mia@example.test", "carol@example.test"}},
        {"no delta link: one request",
         3,
         oauthpeer::Fault::NoDeltaLink,
         1,
         {"lars@example.test", "mia@example.test", "carol@example.test"}},
        {"one contact a page: the repeated address once",
         1,
         oauthpeer::Fault::None,
         4,
         {"lars@example.test", "mia@example.test", "carol@example.test"}},
        {"a later page fails: the earlier kept",
         2,
         oauthpeer::Fault::LaterPageFails,
         2,
         {"lars@example.test", "mia@example.test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case: the same addresses are new each time.
        ImBizService::getInstance()->logout();
        startPeer();
        signIn(kAlice, "alice-demo");
        // The page size is fixed when the provider is built, so each case gets a new one. Its
        // request counter starts afresh too, which lets the test compare the count itself and not
        // a difference.
        s_oauth->Stop();
        delete s_oauth;
        oauthpeer::OAuthPeerOptions options = ProviderOptions();
        options.outlookPageSize = c.pageSize;
        s_oauth = new oauthpeer::OAuthPeer(options);
        std::string error;
        ASSERT_TRUE(s_oauth->Start(&error)) << error;
        // The loaded config still holds the old provider's addresses. Loading it again, once the
        // new one has started, reads the new ones.
        ConfigMgr::destroyInstance();
        ConfigMgr::createInstance()->load();
        s_oauth->SetFault(c.fault);

        QQuickItem* page = ShowPage("OutlookContacts");
        ASSERT_NE(page, nullptr);
        const Outcome o = Run(page, "allow");
        ASSERT_TRUE(o.ended);
        EXPECT_TRUE(o.successed);
        // The count is of distinct addresses: Mia's second one, already taken from Lars, shows up
        // neither as added nor as left out.
        EXPECT_EQ(o.text, added(c.imported.size(), 0));
        EXPECT_EQ(s_oauth->ContactsRequests(), c.requests);
        EXPECT_EQ(Imported(), c.imported);
        // Both preferences in one header.
        EXPECT_EQ(s_oauth->LastPreferHeaders(),
                  std::vector<std::string>({"odata.track-changes, odata.maxpagesize=100000"}));
        const Im::User::FriendImportReq req = LastImport();
        // An assertion, since the lines after it read entry 0.
        ASSERT_GE(req.import_info_size(), 1);
        EXPECT_EQ(req.import_info(0).email(), "lars@example.test");
        EXPECT_EQ(req.import_info(0).business_phone(), "b3");
        EXPECT_EQ(req.import_info(0).home_phone(), "h1");
        EXPECT_EQ(req.import_info(0).birthday(), "1985-05-17");
    }
}

TEST_F(ImportBrowser, OutlookRefusalAndTheNextImportSignsInAgain) {
    QQuickItem* page = ShowPage("OutlookContacts");
    ASSERT_NE(page, nullptr);
    // Denying ends the run through the same signal as a success, so the refusal is checked without
    // waiting for a time-out.
    const Outcome refused = Run(page, "deny");
    ASSERT_TRUE(refused.ended);
    EXPECT_FALSE(refused.successed);
    EXPECT_EQ(refused.text, kFailed);
    // Taken before the second page is shown: opening it must clear the web cache exactly once, and
    // before the sign-in starts.
    const int clears = VlAddContactsWinMgr::getInstance()->webCacheClears();
    // A new page asks for the account again and imports.
    page = ShowPage("OutlookContacts");
    EXPECT_EQ(VlAddContactsWinMgr::getInstance()->webCacheClears(), clears + 1);
    ASSERT_NE(page, nullptr);
    // Run answers the form only if it is shown again; a remembered sign-in would skip it and leave
    // `ended` false.
    const Outcome o = Run(page, "allow");
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.successed);
}

// Main gets the address of s_oauth because the fixture uses the provider from its first line on,
// so it must be set before a test runs. The callback registers the two import classes under VlImpl
// 1.0; without them the pages could not create their `impl`.
int main(int argc, char** argv) {
    return oauthbrowser::Main(argc, argv, ProviderOptions(), &s_oauth, [] {
        qmlRegisterType<GoogleContactsImpl>("VlImpl", 1, 0, "GoogleContactsImpl");
        qmlRegisterType<OutlookContactsImpl>("VlImpl", 1, 0, "OutlookContactsImpl");
    });
}
