// The support page's account chain against the local REST server: the
// user-centre login with this run's credential, the user-centre pair and the
// device-list sync from its answer, the account-details request, the answers
// that must change nothing, and logs that hold no secret.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSignalSpy>
#include <memory>

#include "config/confconfig.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "support/capturelogger.h"
#include "support/eventwait.h"
#include "support/qtmessagecapture.h"
#include "support/restpeerharness.h"
#include "support/restsignin.h"
#include "upgrade/conversationinfoimpl.h"

namespace {

using resttest::RestPeerHarness;

// The demo account on the local server. SetUp signs in with this password, and the details answer
// is checked against this e-mail even where the login name is only "alice".
constexpr char kEmail[] = "alice@demo.velmora.test";
constexpr char kPassword[] = "alice-demo";

// The form in which the user centre is sent a password: 32 hex digits in capitals. toHex() gives
// small letters, hence the toUpper(). The tests use it both for a digest already in the login
// record and for the text expected in the request body.
std::string UpperMd5(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

// A missing header comes back as a text that names it, so a failed comparison says which header
// was absent instead of showing an empty string. The callers pass names in small letters.
std::string Header(const restpeer::RecordedRequest& request, const std::string& name) {
    const auto it = request.headers.find(name);
    return it != request.headers.end() ? it->second : "(no " + name + " header)";
}

// Each test writes a login record, starts the chain with requestUserInfo() and then reads what it
// left: signals caught by spies, requests recorded by the server, keys in UcHttpApiKeyMgr and on
// the login user, and captured log lines. The requests are answered on another thread, so a test
// has to wait for a signal or a log line before it checks results.
class SupportChain : public ::testing::Test {
protected:
    // One server serves the whole suite. SetUp resets it before each test, so no test sees
    // another's requests.
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(RestPeerHarness::Start()); }
    static void TearDownTestSuite() { RestPeerHarness::Stop(); }

    void SetUp() override {
        RestPeerHarness::Reset();
        m_config = std::make_unique<CConfConfig>();
        m_config->LoadConfig(nullptr);
        CConfConfig* config = m_config.get();
        // The providers hold plain pointers into the fixture: this config and m_log. TearDown
        // therefore calls ShellServices::reset() while both still exist.
        ShellServices::setCoreConfigProvider([config] { return config; });
        ShellServices::setTraceLoggerProvider([this] { return &m_log; });
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        ASSERT_EQ(0, resttest::SignIn(RestPeerHarness::pool, "alice", kPassword, QString::fromLatin1(kEmail)));
        // The sign-in has sent requests of its own. They are dropped here so that the counts in
        // the tests cover the chain alone, such as the total of two for one login and one details
        // request.
        RestPeerHarness::peer->ClearRequests();
        m_syncs = 0;
        // -1 stands for "no sync has run", which a test can tell from 0, a sync that ran before
        // any details request.
        m_userInfoRequestsAtSync = -1;
        // Stands in for the device-list sync. Besides counting its calls it notes how many details
        // requests the server had recorded at that moment, which is how the order of the two steps
        // is tested.
        ConversationInfoImpl::setDeviceListSync([this] {
            ++m_syncs;
            m_userInfoRequestsAtSync = static_cast<int>(Sent("/api/uc/setting/userinfo").size());
        });
        m_info = std::make_unique<ConversationInfoImpl>(RestPeerHarness::pool);
        // Made last, so that the messages of the sign-in above are not among the captured lines
        // that the tests count and search.
        m_messages = std::make_unique<testsupport::QtMessageCapture>();
    }

    // The chain goes before its sync hook is cleared, and the hook before the fixture itself,
    // because the hook's lambda writes to the fixture's counters.
    void TearDown() override {
        m_messages.reset();
        m_info.reset();
        ConversationInfoImpl::setDeviceListSync(nullptr);
        LoginUserMgr::getInstance()->logout();
        ShellServices::reset();
    }

    // The login record as this run's sign-in leaves it in memory.
    void Record(int accountType, const std::string& password, int needMd5, const std::u16string& name = u"") {
        // Reads the record first and changes only the fields below; the others keep what the
        // config holds. An empty `name` stands for the demo e-mail.
        LoginParam login;
        m_config->ReadLoginParam(login);
        login.UserName = {name.empty() ? QString::fromLatin1(kEmail).toStdU16String() : name};
        login.UserPwd = password;
        login.AccountType = accountType;
        // 1 says that UserPwd is clear text which the chain must still digest, 0 that it is a
        // digest already and goes out as stored.
        login.IsNeedMD5Encode = static_cast<uint32_t>(needMd5);
        login.SavePwd = 0;
        m_config->WriteLoginParam(login);
    }

    // Returns copies of the requests whose path matches exactly, so a test can keep them after
    // ClearRequests().
    static std::vector<restpeer::RecordedRequest> Sent(const std::string& path) {
        std::vector<restpeer::RecordedRequest> out;
        for (const auto& r : RestPeerHarness::peer->Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    // Runs the chain until the account details have come back, or, when
    // `fails` is set, until the user-centre login has failed.
    void RunChain(QSignalSpy* detailsSpy, bool fails = false) {
        // Captured lines add up over a test, so the wait below looks for one more failure than
        // before. An old failure line would otherwise end it at once.
        const int failures = m_messages->lines(QStringLiteral("failed with")).size();
        m_info->requestUserInfo(QStringLiteral("tok-SECRET-4711"));
        if (!fails) {
            // Waits for a count of exactly one, so each run needs a new spy: one that has already
            // counted an answer would end the wait before this run's answer came. A failed
            // assertion leaves only this helper, which is why the callers wrap it in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return detailsSpy->count() == 1; }));
        } else {
            ASSERT_TRUE(testsupport::WaitUntil(
                [&] { return m_messages->lines(QStringLiteral("failed with")).size() > failures; }));
            // Gives handlers queued by the failed login their turn, so that a test which expects
            // no change looks after they have run.
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<CConfConfig> m_config;
    std::unique_ptr<ConversationInfoImpl> m_info;
    std::unique_ptr<testsupport::QtMessageCapture> m_messages;
    CaptureLogger m_log;
    int m_syncs = 0;
    int m_userInfoRequestsAtSync = -1;
};

// Signed in by e-mail or by account name: the user centre is asked with
// that name, and its answer for that name gives the user-centre pair.
TEST_F(SupportChain, TheUserCentreLoginSendsThisRunsCredential) {
    // Two login names, each with a clear password and with a stored digest. `sent` is the same
    // digest in all four cases: clear text is digested once, and a stored digest is not digested
    // again.
    const struct {
        const char* name;
        std::u16string loginName;
        int needMd5;
        std::string stored;
        std::string sent;
    } cases[] = {
        {"clear password of this sign-in", u"alice@demo.velmora.test", 1, kPassword, UpperMd5(kPassword)},
        {"stored digest", u"alice@demo.velmora.test", 0, UpperMd5(kPassword), UpperMd5(kPassword)},
        {"signed in by account name", u"alice", 1, kPassword, UpperMd5(kPassword)},
        {"account name, stored digest", u"alice", 0, UpperMd5(kPassword), UpperMd5(kPassword)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestPeerHarness::peer->ClearRequests();
        // Both places that hold the user-centre key are emptied, so a key found after the run can
        // only come from this case's answer and not from the case before.
        UcHttpApiKeyMgr::getInstance()->setUcKeyPair(QString(), QString());
        LoginUserMgr::getInstance()->loginUser()->setUcKeyCode(QString());
        Record(1, c.stored, c.needMd5, c.loginName);
        const QString loginName = QString::fromStdU16String(c.loginName);
        // New spies for each case, connected before the chain starts so that a quick answer is not
        // missed.
        QSignalSpy answered(m_info.get(), &ConversationInfoImpl::sigUserLoginResult);
        QSignalSpy details(m_info.get(), &ConversationInfoImpl::sigUserInfoResult);
        ASSERT_NO_FATAL_FAILURE(RunChain(&details));
        const auto logins = Sent("/api/uc/user/login");
        ASSERT_EQ(1u, logins.size());
        // Compared character for character, including the single space after the comma. The name
        // goes into "email" even when it is the account name "alice".
        EXPECT_EQ("{\"email\":\"" + loginName.toStdString() + "\", \"password\":\"" + c.sent + "\"}", logins[0].body);
        // The login goes out without a key, since its answer is what brings one.
        EXPECT_EQ(0u, logins[0].headers.count("authorization"));
        // The answer is signalled on the request's worker, to the chain's
        // queued handler first and then to the spy: the details can be here
        // before the spy has counted it.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.count() >= 1; }));
        // The wait above accepts one or more, so a second answer is reported here as a wrong count
        // and not as a timeout.
        ASSERT_EQ(1, answered.count());
        EXPECT_EQ(loginName, answered.at(0).at(0).toString()) << "the answer names the user as signed in";
        const QString ucKey = UcHttpApiKeyMgr::getInstance()->ucKeyCode();
        EXPECT_FALSE(ucKey.isEmpty());
        EXPECT_EQ(ucKey, LoginUserMgr::getInstance()->loginUser()->ucKeyCode());
        EXPECT_EQ(loginName, details.at(0).at(0).toString());
        EXPECT_EQ(QString::fromLatin1(kEmail), details.at(0).at(2).toString()) << "the account's own e-mail";
    }
}

TEST_F(SupportChain, AnAnswerStoresTheUserCentrePairSyncsDevicesThenAsksForDetails) {
    Record(1, kPassword, 1);
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    // A copy taken before the chain runs. It shows afterwards that the user-centre pair was stored
    // beside the client pair and did not replace it.
    const UcHttpApiKeyMgr::KeyPair cliPair = keys->keyPair();
    QSignalSpy details(m_info.get(), &ConversationInfoImpl::sigUserInfoResult);
    ASSERT_NO_FATAL_FAILURE(RunChain(&details));

    const QString ucKey = keys->ucKeyCode();
    // Stops here on an empty key, because the comparisons below would also hold between two empty
    // strings.
    ASSERT_FALSE(ucKey.isEmpty());
    EXPECT_NE(cliPair.keyCode, ucKey);
    EXPECT_EQ(cliPair.keyCode, keys->keyCode()) << "the client pair stays";
    EXPECT_EQ(ucKey, LoginUserMgr::getInstance()->loginUser()->ucKeyCode());
    EXPECT_EQ(1, m_syncs);
    EXPECT_EQ(0, m_userInfoRequestsAtSync) << "the sync starts before the details are asked for";
    const auto sent = Sent("/api/uc/setting/userinfo");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(ucKey.toStdString(), Header(sent[0], "authorization"));
    // The server checks the private authorisation: a wrong one is renewed
    // with "S06", which would be a second request.
    EXPECT_EQ(keys->ucPrivateAuth().toStdString(), Header(sent[0], "privateauth"));
    // Counts requests on every path: one login and one details request. A renewal or a repeated
    // request would make it three.
    EXPECT_EQ(2u, RestPeerHarness::peer->Requests().size());

    // The indexes follow the signal's parameter order, so a parameter added or moved there shifts
    // them.
    const QList<QVariant> args = details.at(0);
    EXPECT_EQ(QString::fromLatin1(kEmail), args.at(0).toString());  // the request's user name
    EXPECT_EQ(ucKey, args.at(1).toString());
    EXPECT_EQ(QString::fromLatin1(kEmail), args.at(2).toString());
    EXPECT_EQ(QStringLiteral("Alice Demo"), args.at(3).toString());
    EXPECT_EQ(QStringLiteral("Velmora Demo Ltd"), args.at(5).toString());
    EXPECT_EQ(QStringLiteral("Pro"), args.at(9).toString());
    EXPECT_EQ(1001, args.at(11).value<long>());
    EXPECT_EQ(31, args.at(12).value<long>());
    // This value does not fit in 32 bits, so a narrowing anywhere between the answer and the
    // signal would change it.
    EXPECT_EQ(1600000000123, static_cast<qint64>(args.at(13).value<time_t>()));
    // The details signal and the stored copy are separate results. The spy's count does not show
    // that the copy is there yet, so it is waited for before it is read.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_info->lastAccountDetails() != nullptr; }, 5000));
    EXPECT_EQ(QStringLiteral("Velmora Demo Ltd"), m_info->lastAccountDetails()->companyName);
}

// Without the first run no name would be remembered, and the answers below could be refused for
// that reason alone.
TEST_F(SupportChain, AnswersForAnotherSignInChangeNothingAndSendNothing) {
    // A chain of this sign-in has run: the name it sent is remembered.
    Record(1, kPassword, 1);
    QSignalSpy details(m_info.get(), &ConversationInfoImpl::sigUserInfoResult);
    ASSERT_NO_FATAL_FAILURE(RunChain(&details));
    m_syncs = 0;
    RestPeerHarness::peer->ClearRequests();
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    // The name must match exactly, capitals included. The last case has the right name and is
    // refused for its empty key code.
    const struct {
        const char* name;
        const char* userName;
        const char* keyCode;
    } cases[] = {
        {"another user name", "bob@demo.velmora.test", "KEY-1"},
        {"same name in other case", "ALICE@demo.velmora.test", "KEY-1"},
        {"empty key code", kEmail, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known pair that is not empty, so the checks notice a pair that was replaced as well as
        // one that was cleared.
        keys->setUcKeyPair(QStringLiteral("before"), QStringLiteral("before-auth"));
        // Calls the handler directly, without a request, so these answers do not depend on what
        // the server would send.
        m_info->slotUserLoginResult(QString::fromLatin1(c.userName), QString::fromLatin1(c.keyCode), 31,
                                    QStringLiteral("ABCD"));
        EXPECT_EQ(QStringLiteral("before"), keys->ucKeyCode());
        EXPECT_EQ(QStringLiteral("before-auth"), keys->ucPrivateAuth());
        EXPECT_EQ(0, m_syncs);
        EXPECT_TRUE(Sent("/api/uc/setting/userinfo").empty());
    }
}

TEST_F(SupportChain, ALogoutBeforeTheAnswerDropsIt) {
    Record(1, kPassword, 1);
    QSignalSpy answered(m_info.get(), &ConversationInfoImpl::sigUserLoginResult);
    // No events run between this call and the logout, so the queued handler cannot take the answer
    // before the user has logged out.
    m_info->requestUserInfo(QString());
    m_info->userLoggedOut();
    // The answer does arrive and is signalled; waiting for it shows that the handler dropped it
    // and not that the login was never answered.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(UcHttpApiKeyMgr::getInstance()->ucKeyCode().isEmpty());
    EXPECT_EQ(0, m_syncs);
    EXPECT_TRUE(Sent("/api/uc/setting/userinfo").empty());
    EXPECT_EQ(nullptr, m_info->lastAccountDetails());
}

// The account type decides before the password does: a Google account with a usable digest sends
// no login either. The 255-character name comes with a good password, so its length alone stops
// it.
TEST_F(SupportChain, NoPasswordOfItsOwnNoUserCentreLogin) {
    const struct {
        const char* name;
        int accountType;
        std::string password;
        std::u16string userName;
    } cases[] = {
        {"Google account", 2, "", u""},
        {"Facebook account", 3, "", u""},
        {"Google account with a digest left", 2, UpperMd5(kPassword), u""},
        {"no password", 1, "", u""},
        {"name of 255 bytes", 1, kPassword, std::u16string(255, u'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from earlier cases remain captured. Exactly one more is expected from each case,
        // so a refusal is logged once and not silently.
        const int before = m_messages->lines(QStringLiteral("no user-centre login")).size();
        Record(c.accountType, c.password, 1, c.userName);
        m_info->requestUserInfo(QStringLiteral("tok-SECRET-4711"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Sent("/api/uc/user/login").empty());
        // A refused request leaves no remembered name, so no later answer can match one.
        EXPECT_TRUE(m_info->userName().isEmpty());
        EXPECT_EQ(before + 1, m_messages->lines(QStringLiteral("no user-centre login")).size());
        EXPECT_FALSE(m_messages->all().contains(QString::fromLatin1(kEmail)));
    }
}

TEST_F(SupportChain, AWrongPasswordChangesNothing) {
    Record(1, "not-her-password", 1);
    QSignalSpy details(m_info.get(), &ConversationInfoImpl::sigUserInfoResult);
    ASSERT_NO_FATAL_FAILURE(RunChain(&details, true));
    QCoreApplication::processEvents();
    // One login request only: a refused password is not tried again.
    EXPECT_EQ(1u, Sent("/api/uc/user/login").size());
    EXPECT_TRUE(UcHttpApiKeyMgr::getInstance()->ucKeyCode().isEmpty());
    EXPECT_EQ(0, m_syncs);
    EXPECT_TRUE(Sent("/api/uc/setting/userinfo").empty());
    EXPECT_EQ(0, details.count());
}

TEST_F(SupportChain, LogsHoldNoTokenKeyOrPassword) {
    Record(1, kPassword, 1);
    QSignalSpy details(m_info.get(), &ConversationInfoImpl::sigUserInfoResult);
    ASSERT_NO_FATAL_FAILURE(RunChain(&details));
    // A failing round too, whose lines name the failure.
    Record(1, "not-her-password", 1);
    // The first spy has already counted the good round, so the failing round gets its own.
    QSignalSpy none(m_info.get(), &ConversationInfoImpl::sigUserInfoResult);
    ASSERT_NO_FATAL_FAILURE(RunChain(&none, true));

    const QString ucKey = UcHttpApiKeyMgr::getInstance()->ucKeyCode();
    const QString ucAuth = UcHttpApiKeyMgr::getInstance()->ucPrivateAuth();
    // The failing round leaves the pair of the good one in place, so the key is still here to
    // search for. An empty key would count as contained in every line and fail the search below
    // for the wrong reason.
    ASSERT_FALSE(ucKey.isEmpty());
    QStringList secrets = {QStringLiteral("tok-SECRET-4711"),
                           QString::fromLatin1(kPassword),
                           QString::fromStdString(UpperMd5(kPassword)),
                           QStringLiteral("not-her-password"),
                           ucKey,
                           ucAuth};
    secrets << QString::fromStdString(UpperMd5(kPassword)).toLower();
    // Both outputs are searched, Qt's messages and the trace logger's lines. The check that the
    // list is not empty keeps the loop from passing on nothing.
    QStringList lines = m_messages->lines();
    for (const std::string& l : m_log.lines) lines << QString::fromStdString(l);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << line.toStdString();
}

}  // namespace
