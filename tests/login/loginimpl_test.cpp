// LoginImpl against the local REST server over verified TLS: input checks,
// the password digest, what a success fills and a failure leaves alone, one
// answer per attempt, replaced attempts, the one-time sign-in and logout.
#include "login/loginimpl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>

#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "actions/confdatacontainer.h"
#include "config/confconfig.h"
#include "im/imbizservice.h"
#include "rest/basehttprequest.h"
#include "rest/httpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"

namespace {

// Sign-in round trips run the digest and the local server; slower builds wait longer.
constexpr int kWaitMs = 20000 * testsupport::kWaitScale;

// One sig_loginResponse as it was received. Tests count these records to prove that an attempt
// answers exactly once.
struct Response {
    bool success;
    QString message;
    bool third;
};

// Each test gets its own record, container and LoginImpl, while the server, the thread pool and
// the singletons are shared by the suite. SetUp therefore resets the shared state before it wires
// the new objects together.
class LoginImplTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        // The sign is read from the harness options, after Start, so that client and local server
        // work with the same value.
        UserLoginBossHttpApiAction::SetVendorSign(
            QString::fromStdString(resttest::RestPeerHarness::options.vendorSign));
        LoginUserMgr::createInstance();
    }
    // Runs in the reverse order of the set-up: the user manager goes first, then the server and
    // the pool.
    static void TearDownTestSuite() {
        LoginUserMgr::destroyInstance();
        resttest::RestPeerHarness::Stop();
    }
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        LoginUserMgr::getInstance()->logout();
        m_container.Init(nullptr, nullptr, &m_config, nullptr, nullptr, nullptr);
        m_login.bindLoginActions(&m_container, nullptr, s_pool);
        // The signaler is shared and outlives the test. With m_receiver as the context object the
        // connection ends with the fixture, so no later signal reaches a dead test.
        QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_loginResponse, &m_receiver,
                         [this](bool success, QString message, bool third) {
                             m_responses.push_back({success, message, third});
                         });
    }

    // Returns false on a timeout. After the expected number has arrived it goes on handling
    // events, so that a surplus answer is recorded too and the callers' exact count of 1 can catch
    // it.
    bool WaitResponses(size_t count) {
        if (!testsupport::WaitUntil([&] { return m_responses.size() >= count; }, kWaitMs)) return false;
        // Let anything else that is on its way arrive too.
        s_pool->GetIdlThreadNum();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return true;
    }
    // Returns a copy read from the store at this moment. A changed copy has no effect until
    // WriteLoginParam puts it back.
    LoginParam Saved() {
        LoginParam login;
        m_config.ReadLoginParam(login);
        return login;
    }
    // Keeps only the account log-in requests. The sync request of a third-party sign-in has
    // another path and is not counted, so "empty" here can hold although the server was contacted.
    std::vector<restpeer::RecordedRequest> LoginRequests() {
        std::vector<restpeer::RecordedRequest> out;
        for (const auto& r : s_peer->Requests())
            if (r.path.find("/cli/user/login") != std::string::npos) out.push_back(r);
        return out;
    }

    // These are references to the harness's own pointers, not copies of them, so they show the
    // values that Start sets later.
    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
    // The order of declaration matters: members are destroyed from the last to the first, so
    // m_login goes before the container it was bound to, and the container before the record it
    // was initialised with.
    CConfConfig m_config;
    CConfDataContainer m_container;
    LoginImpl m_login;
    QObject m_receiver;
    std::vector<Response> m_responses;
};

// The digest is MD5 as 32 upper-case hexadecimal digits. An empty password is not special: it has
// a digest as well.
TEST(LoginDigest, KnownAnswers) {
    EXPECT_EQ(QStringLiteral("5F4DCC3B5AA765D61D8327DEB882CF99"),
              LoginImpl::passwordDigest(QStringLiteral("password")));
    EXPECT_EQ(QStringLiteral("D495655882F9D46F63A4F23FEACB0C09"), LoginImpl::passwordDigest(QString()));
}

// A null user stands for the 129-character name, which is built at run time; key is the message
// expected in the answer.
struct RefusedCase {
    const char* user;
    const char* password;
    const char* key;
};

TEST_F(LoginImplTest, RefusedInputAnswersAtOnceAndSendsNothing) {
    const QString longUser(129, QLatin1Char('a'));
    const RefusedCase cases[] = {
        {"", "", "请输入正确的邮箱"},  // the length check comes first
        {"", "secret", "请输入正确的邮箱"},
        {"alice@demo.velmora.test", "", "用户名密码为空"},
        {nullptr, "secret", "请输入正确的邮箱"},  // 129 characters
    };
    for (const RefusedCase& c : cases) {
        m_responses.clear();
        m_login.login(c.user ? QString::fromUtf8(c.user) : longUser, QString::fromUtf8(c.password));
        // No events are handled between the call and this check, so the answer has to be sent from
        // within login itself.
        ASSERT_EQ(1u, m_responses.size());
        EXPECT_FALSE(m_responses[0].success);
        EXPECT_EQ(QString::fromUtf8(c.key), m_responses[0].message);
        EXPECT_FALSE(m_responses[0].third);
    }
    // Gives a request that was sent by mistake the time to show up before its absence is checked.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(LoginRequests().empty());
    EXPECT_TRUE(Saved().UserName.empty());
}

TEST_F(LoginImplTest, SuccessSendsTheDigestAndFillsUserRoomServerRecordAndKeys) {
    // The blanks around the name are deliberate: the record below has to hold it without them.
    m_login.login(QStringLiteral(" alice@demo.velmora.test "), QStringLiteral("alice-demo"));
    ASSERT_TRUE(WaitResponses(1));
    ASSERT_EQ(1u, m_responses.size());
    EXPECT_TRUE(m_responses[0].success) << m_responses[0].message.toStdString();
    EXPECT_FALSE(m_responses[0].third);

    const auto requests = LoginRequests();
    ASSERT_EQ(1u, requests.size());
    const std::string digest = LoginImpl::passwordDigest(QStringLiteral("alice-demo")).toStdString();
    EXPECT_NE(std::string::npos, requests[0].body.find(digest));
    // The body may well contain the user name, but "alice@demo" does not match "alice-demo", so a
    // hit could only come from the password.
    EXPECT_EQ(std::string::npos, requests[0].body.find("alice-demo")) << "never the clear password";

    EXPECT_EQ(1001u, m_container.GetUserManager()->GetLocalUserID());
    EXPECT_EQ(1, m_container.GetUserRight()) << "the settings offer auto-login only with the right set";
    EXPECT_EQ(7, m_container.GetRoomSrvInfo()->WebAppID);
    EXPECT_EQ("127.0.0.1", m_container.GetRoomSrvInfo()->WebAddr);
    const LoginParam saved = Saved();
    // A single entry shows that the trimmed name was stored once, not beside the form that was
    // typed.
    ASSERT_EQ(1u, saved.UserName.size());
    EXPECT_EQ(u"alice@demo.velmora.test", saved.UserName[0]);
    EXPECT_EQ(u"Alice Demo", saved.AccountDisplayName);
    EXPECT_FALSE(saved.AccountKeyCode.empty());
    EXPECT_EQ(1, saved.AccountType);
    // Kept for this run's conference log-in; the store writes it to disk only
    // while SavePwd is set.
    EXPECT_EQ("alice-demo", saved.UserPwd);

    LoginUser* user = LoginUserMgr::getInstance()->loginUser();
    EXPECT_EQ(1001u, user->userId());
    EXPECT_EQ(QStringLiteral("alice@demo.velmora.test"), user->email());
    EXPECT_EQ(QStringLiteral("Alice Demo"), user->displayName());
    // The key manager is separate from the user object; both have to carry the same id and key
    // code after a sign-in.
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    EXPECT_EQ(1001, keys->userId());
    EXPECT_EQ(user->keyCode(), keys->keyCode());
    EXPECT_FALSE(keys->privateAuth().isEmpty());
}

TEST_F(LoginImplTest, SavedPasswordStaysOnlyWithSavePwd) {
    LoginParam login = Saved();
    login.SavePwd = 1;
    m_config.WriteLoginParam(login);
    // "bob" has no @ and is still accepted, so the input checks do not insist on an address.
    m_login.login(QStringLiteral("bob"), QStringLiteral("bob-demo"));
    ASSERT_TRUE(WaitResponses(1));
    EXPECT_TRUE(m_responses[0].success);
    EXPECT_EQ("bob-demo", Saved().UserPwd);
    // The pair holds the name and the clear password of the last attempt, not the digest.
    const auto account = m_login.lastLoginAccount();
    EXPECT_EQ(QStringLiteral("bob"), account.first);
    EXPECT_EQ(QStringLiteral("bob-demo"), account.second);
}

// The IM sign-in that follows needs the password's credential even when the
// record no longer holds the password: a success hands it to the IM service,
// a failure leaves the one before.
TEST_F(LoginImplTest, ASuccessHandsTheImCredentialOver) {
    // once selects loginOnce instead of login; savePwd is written to the record before the
    // attempt.
    struct Case {
        const char* name;
        bool once;
        uint32_t savePwd;
        const char* user;
        const char* password;
        bool success;
    };
    const Case cases[] = {
        {"remembered", false, 1, "alice@demo.velmora.test", "alice-demo", true},
        {"not remembered", false, 0, "alice@demo.velmora.test", "alice-demo", true},
        {"one-time", true, 0, "bob@demo.velmora.test", "bob-demo", true},
        {"wrong password", false, 0, "alice@demo.velmora.test", "wrong", false},
    };
    ImBizService* im = ImBizService::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_responses.clear();
        // Reads the record, changes one field and writes it back, so that the other fields stay as
        // the case before left them.
        LoginParam login = Saved();
        login.SavePwd = c.savePwd;
        m_config.WriteLoginParam(login);
        // A marker that is no digest: if it is still there afterwards, the attempt did not touch
        // the credential.
        im->setLoginCredential("before");
        if (c.once) {
            m_login.loginOnce(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        } else {
            m_login.login(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        }
        ASSERT_TRUE(WaitResponses(1));
        ASSERT_EQ(c.success, m_responses[0].success);
        // The IM service gets the MD5 in lower case, unlike passwordDigest with its upper case, so
        // the two strings are not interchangeable.
        const QByteArray expected =
            c.success ? QCryptographicHash::hash(c.password, QCryptographicHash::Md5).toHex() : QByteArray("before");
        EXPECT_EQ(expected, im->loginPasswordDigest());
        // A one-time sign-in does not write the record, so it is left out. The wrong password is
        // included: the record then holds "wrong", which shows that the typed password is stored
        // even when the server refuses it.
        if (!c.once) {
            EXPECT_EQ(c.password, Saved().UserPwd);
        }
    }
    // The service is a singleton, so the credential would otherwise stay for the tests that
    // follow.
    im->setLoginCredential(QByteArray());
}

// Covers what only a success may fill: ids, right, room server, account key and the key manager.
// The typed password is not among them, as login stores it in any case. The zeros also rely on
// SetUp, because the singletons may have held a user from an earlier test.
TEST_F(LoginImplTest, FailureTouchesNothing) {
    m_login.login(QStringLiteral("alice@demo.velmora.test"), QStringLiteral("wrong"));
    ASSERT_TRUE(WaitResponses(1));
    ASSERT_EQ(1u, m_responses.size());
    EXPECT_FALSE(m_responses[0].success);
    EXPECT_FALSE(m_responses[0].message.isEmpty());
    EXPECT_EQ(0u, m_container.GetUserManager()->GetLocalUserID());
    EXPECT_EQ(0, m_container.GetUserRight());
    EXPECT_EQ(0, m_container.GetRoomSrvInfo()->WebAppID);
    EXPECT_TRUE(Saved().AccountKeyCode.empty());
    EXPECT_FALSE(LoginUserMgr::getInstance()->isLogin());
    EXPECT_EQ(0, UcHttpApiKeyMgr::getInstance()->userId());
    EXPECT_TRUE(UcHttpApiKeyMgr::getInstance()->keyCode().isEmpty());
}

TEST_F(LoginImplTest, StoredDigestGoesUnchangedAndMd5FlagComesBack) {
    LoginParam login;
    login.LastUserName = u"carol";
    login.UserName = {u"carol"};
    login.UserPwd = LoginImpl::passwordDigest(QStringLiteral("carol-demo")).toStdString();
    // 0 says that UserPwd already is a digest. Hashing it again would send a digest of the digest,
    // and the body would not contain the stored string.
    login.IsNeedMD5Encode = 0;
    login.SavePwd = 1;
    login.AccountType = 1;
    m_config.WriteLoginParam(login);
    m_login.loginWithSaved();
    ASSERT_TRUE(WaitResponses(1));
    EXPECT_TRUE(m_responses[0].success);
    const auto requests = LoginRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_NE(std::string::npos, requests[0].body.find(login.UserPwd));
    // The flag returns to 1, so that a clear password stored later is hashed before it is sent.
    EXPECT_EQ(1u, Saved().IsNeedMD5Encode);
}

// The first attempt would fail and the second succeeds, so an answer that slipped through from the
// first shows up as a failure or as a second record. The id tells the users apart as well: 1002 is
// bob, 1001 alice.
TEST_F(LoginImplTest, ReplacedAttemptIsDroppedAndTheLastOneAnswersOnce) {
    m_login.login(QStringLiteral("alice"), QStringLiteral("wrong"));
    m_login.login(QStringLiteral("bob"), QStringLiteral("bob-demo"));
    ASSERT_TRUE(WaitResponses(1));
    ASSERT_EQ(1u, m_responses.size());
    EXPECT_TRUE(m_responses[0].success);
    EXPECT_EQ(1002u, LoginUserMgr::getInstance()->loginUser()->userId());
}

// The record starts with another person's name and no password. Both have to survive, while the
// running session belongs to alice.
TEST_F(LoginImplTest, OneTimeSignInLeavesTheRecordUntouched) {
    LoginParam before;
    before.LastUserName = u"someone@else.test";
    before.UserName = {u"someone@else.test"};
    before.AccountType = 1;
    m_config.WriteLoginParam(before);
    m_login.loginOnce(QStringLiteral("alice"), QStringLiteral("alice-demo"));
    ASSERT_TRUE(WaitResponses(1));
    EXPECT_TRUE(m_responses[0].success);
    const LoginParam after = Saved();
    EXPECT_EQ(before.UserName, after.UserName);
    EXPECT_EQ(before.LastUserName, after.LastUserName);
    EXPECT_TRUE(after.UserPwd.empty());
    EXPECT_EQ(1001u, LoginUserMgr::getInstance()->loginUser()->userId());
}

// A third-party sign-in takes two steps, the sync and then the account log-in. With the server
// answering 500 the first step fails, and the attempt has to end there with one answer marked as
// third.
TEST_F(LoginImplTest, ThirdSyncFailureAnswersThirdAndNoBossLoginFollows) {
    s_peer->SetFault(restpeer::Fault::Status500);
    m_login.startThirdLogin(QStringLiteral("new@provider.test"), QStringLiteral("New"), QStringLiteral("User"),
                            QString(), 2, QStringLiteral("token"));
    ASSERT_TRUE(WaitResponses(1));
    ASSERT_EQ(1u, m_responses.size());
    EXPECT_FALSE(m_responses[0].success);
    EXPECT_TRUE(m_responses[0].third);
    EXPECT_TRUE(LoginRequests().empty());
}

TEST_F(LoginImplTest, ThirdLoginSendsTheSyncedDigestOnceAndKeepsItOutOfTheRecord) {
    m_login.startThirdLogin(QStringLiteral("alice@demo.velmora.test"), QStringLiteral("Alice"), QStringLiteral("Demo"),
                            QStringLiteral("en"), 2, QStringLiteral("provider-token"));
    ASSERT_TRUE(WaitResponses(1));
    ASSERT_EQ(1u, m_responses.size());
    EXPECT_TRUE(m_responses[0].third);
    // The flag is needed because the loop alone would pass without a single sync request.
    bool sawSync = false;
    for (const auto& r : s_peer->Requests()) {
        if (r.path.find("/uc/user/thirdsync") == std::string::npos) continue;
        sawSync = true;
        EXPECT_NE(std::string::npos, r.body.find("time_zone_gmt"));
    }
    EXPECT_TRUE(sawSync);
    const LoginParam saved = Saved();
    EXPECT_TRUE(saved.UserPwd.empty()) << "the digest serves one sign-in only";
    // This is the account type passed to startThirdLogin. Saved password and auto-login are both
    // off, since the record keeps nothing to repeat the sign-in with.
    EXPECT_EQ(2, saved.AccountType);
    EXPECT_EQ(0u, saved.SavePwd);
    EXPECT_EQ(0u, saved.AutoLogin);
    ASSERT_EQ(1u, saved.UserName.size());
    EXPECT_EQ(u"alice@demo.velmora.test", saved.UserName[0]);
}

// An address the service has never seen gets an account from the hand-over;
// that account then signs in, the first time and every time after.
TEST_F(LoginImplTest, AccountMadeByTheSyncSignsIn) {
    // 0 means "not known yet". It cannot be confused with a real id, as the ids checked below
    // start at 200000.
    int64_t firstId = 0;
    for (const char* round : {"made", "found again"}) {
        SCOPED_TRACE(round);
        m_responses.clear();
        // Requests are cleared in each round, so the count of one log-in request applies to that
        // round alone.
        s_peer->ClearRequests();
        m_login.startThirdLogin(QStringLiteral("new.user@provider.test"), QStringLiteral("New"), QStringLiteral("User"),
                                QStringLiteral("en"), 3, QStringLiteral("provider-token"));
        ASSERT_TRUE(WaitResponses(1));
        ASSERT_EQ(1u, m_responses.size());
        EXPECT_TRUE(m_responses[0].success) << m_responses[0].message.toStdString();
        EXPECT_TRUE(m_responses[0].third);
        ASSERT_EQ(1u, LoginRequests().size());
        EXPECT_NE(std::string::npos, LoginRequests()[0].body.find("new.user@provider.test"));
        ASSERT_TRUE(LoginUserMgr::getInstance()->isLogin());
        const int64_t id = static_cast<int64_t>(LoginUserMgr::getInstance()->loginUser()->userId());
        EXPECT_GE(id, 200000);
        if (firstId == 0) firstId = id;
        // In the first round this compares the id with itself; in the second it proves that the
        // same account was found and no other was made.
        EXPECT_EQ(firstId, id);
        EXPECT_EQ(3, Saved().AccountType);
        // Without this the isLogin check of the second round could pass on the first round's user.
        LoginUserMgr::getInstance()->logout();
    }
}

TEST_F(LoginImplTest, LogoutClearsThePasswordKeepsTheNameAndAnswersLast) {
    LoginParam login;
    login.UserName = {u"alice"};
    login.LastUserName = u"alice";
    login.UserPwd = "alice-demo";
    login.SavePwd = 1;
    login.AutoLogin = 1;
    login.AccountType = 1;
    m_config.WriteLoginParam(login);
    m_container.SetUserRight(3);
    m_container.GetRoomInfoList()->push_back(RoomInfo());
    std::vector<std::pair<bool, bool>> answers;
    // 99 cannot be the real size, as the list holds one room. The handler replaces it with the
    // size at the moment of the answer, so 0 proves that the list was emptied first.
    size_t roomsAtAnswer = 99;
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_logoutResponse, &m_receiver,
                     [&](bool success, bool autoLogin) {
                         answers.emplace_back(success, autoLogin);
                         roomsAtAnswer = m_container.GetRoomInfoList()->size();
                     });
    m_login.logout(false);
    // logout answers from within the call, so no waiting is needed. The second value of the answer
    // repeats the argument, here false.
    ASSERT_EQ(1u, answers.size());
    EXPECT_TRUE(answers[0].first);
    EXPECT_FALSE(answers[0].second);
    EXPECT_EQ(0u, roomsAtAnswer) << "the answer comes after the clean-up";
    EXPECT_EQ(0, m_container.GetUserRight());
    const LoginParam after = Saved();
    EXPECT_TRUE(after.UserPwd.empty());
    EXPECT_EQ(0u, after.SavePwd);
    EXPECT_EQ(0u, after.AutoLogin);
    // Back to 1 because the next password will be a typed one, which has to be hashed.
    EXPECT_EQ(1u, after.IsNeedMD5Encode);
    EXPECT_EQ(login.UserName, after.UserName);
}

// Account type 3 comes from a third-party sign-in, whose digest is not kept in the record.
// Auto-login is therefore switched off even though logout is called with true.
TEST_F(LoginImplTest, LogoutKeepingAutoLoginStillStopsItForExternalAccounts) {
    LoginParam login;
    login.UserName = {u"x@provider.test"};
    login.AccountType = 3;
    login.AutoLogin = 1;
    m_config.WriteLoginParam(login);
    m_login.logout(true);
    EXPECT_EQ(0u, Saved().AutoLogin);
}

// logout follows at once, before any event is handled, so the log-in cannot have been answered
// yet.
TEST_F(LoginImplTest, LogoutDropsALoginStillOnItsWay) {
    m_login.login(QStringLiteral("alice"), QStringLiteral("alice-demo"));
    m_login.logout(true);
    // Waits until the pool's threads are idle, so that the request has ended, and then handles
    // events to deliver an answer that may be queued. Checking at once would prove nothing, as the
    // answer could still be on its way.
    EXPECT_TRUE(testsupport::WaitUntil([] { return s_pool->GetIdlThreadNum() >= 4; }, kWaitMs));
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(m_responses.empty());
    EXPECT_FALSE(LoginUserMgr::getInstance()->isLogin());
}

}  // namespace
