// The invitation-text and general-mail services against the local account
// web service: what the server receives, what the caller is handed and on
// which thread, and how refusals, faults and silence are reported.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <map>
#include <string>
#include <vector>

#include "../support/eventwait.h"
#include "../support/languagetext.h"
#include "actions/confdatacontainer.h"
#include "app_texts/shelltestenv.h"
#include "config/confconfig.h"
#include "im/getuserinvitecontentservice.h"
#include "im/sendgeneralemailservice.h"
#include "imfacadefixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "soappeer.h"
#include "velmora_test_paths.h"
#include "webservice/webservice.h"

using namespace imfacade;

namespace {

// An upper limit for a wait, not a delay: waitFor returns as soon as the result is there. The last
// test also uses it as a service time-out that should not run out.
constexpr int kWaitMs = 20000;
// This is 4294967301, just above the 32-bit range; cut to 32 bits it would reach the server as 5.
constexpr qulonglong kUserId = (1ull << 32) + 5;

using testsupport::text;

// Records each result with the thread it arrived on.
struct MailHeard {
    bool res = false;
    QString content;
    bool onUiThread = false;
};

// Runs the two mail services against a real local HTTP peer. A call goes from the service through
// the container's web service to m_peer, and the result comes back as a signal that is stored in
// m_invites or m_mails. The services are single instances that outlive each test, so SetUp lends
// them this fixture's container and TearDown takes it back.
class WebMailServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_peerConfig.Load(testpaths::DemoConfig(), &error)) << error;
        ASSERT_TRUE(m_peer.Start(m_peerConfig, 0, 0, &error)) << error;
        m_config.InitConfig();
        m_container.Init(nullptr, nullptr, &m_config, nullptr, nullptr, nullptr);
        // The peer has to be started first, because its port is read from it to build the address.
        ASSERT_EQ(1, m_ws.Init("http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/ParlaneApi/plService"));
        m_container.SetGlobalWebService(&m_ws);

        invite()->setContainer(&m_container);
        mail()->setContainer(&m_container);
        // m_receiver is the context of the connection, so the connection ends with the fixture and
        // a service that lives on cannot call into a dead test.
        QObject::connect(invite(), &GetUserInviteContentService::sgl_getUserInviteContentResult, &m_receiver,
                         [this](bool res, QString content) { record(m_invites, res, content); });
        QObject::connect(mail(), &SendGeneralEmailService::sgl_sendGeneralEmailResult, &m_receiver,
                         [this](bool res, QString content) { record(m_mails, res, content); });

        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUser* user = LoginUserMgr::getInstance()->loginUser();
        user->setUserId(kUserId);
        user->setEmail(QStringLiteral("alice@demo.velmora.test"));
        user->setDisplayName(QString::fromUtf8("Ann \"A\" \\ Ä"));
        user->setKeyCode(QStringLiteral("KC-alice"));
    }
    // The container is a member of the fixture, so the services must let go of it before it is
    // destroyed. The time-outs go back to their defaults because one test shortens them for the
    // shared instances.
    void TearDown() override {
        invite()->setContainer(nullptr);
        mail()->setContainer(nullptr);
        invite()->setTimeoutMs(GetUserInviteContentService::kDefaultTimeoutMs);
        mail()->setTimeoutMs(SendGeneralEmailService::kDefaultTimeoutMs);
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
    }

    static GetUserInviteContentService* invite() { return GetUserInviteContentService::getInstance(); }
    static SendGeneralEmailService* mail() { return SendGeneralEmailService::getInstance(); }

    void record(std::vector<MailHeard>& into, bool res, const QString& content) {
        into.push_back({res, content, QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    // Returns at the given number of results or more, so a surplus result needs settle() and an
    // exact count afterwards.
    static bool waitFor(const std::vector<MailHeard>& heard, size_t count) {
        return testsupport::WaitUntil([&] { return heard.size() >= count; }, kWaitMs);
    }
    // Lets whatever is still on its way arrive.
    static void settle() {
        // At most 20 rounds of about 5 ms each, a short grace period for results that should not
        // come.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Holds the fields of the latest request only, so read it after the answer and before the next
    // call.
    std::map<std::string, std::string> fields() const { return m_peer.LastFields(); }

    // Members are destroyed in reverse order, so the client m_ws goes before the peer it talks to.
    soappeer::SoapPeerConfig m_peerConfig;
    soappeer::SoapPeer m_peer;
    CConfConfig m_config;
    CConfDataContainer m_container;
    CWebService m_ws;
    QObject m_receiver;
    std::vector<MailHeard> m_invites;
    std::vector<MailHeard> m_mails;
};

TEST_F(WebMailServiceTest, InvitationTextOfEachKindForTheSignedInUser) {
    struct Case {
        int kind;
        const char* email;  // handed in; empty: the signed-in user's
        const char* type;
        const char* sentEmail;
    };
    // The kind selects the type name sent to the server. An empty address is replaced by that of
    // the signed-in user, and the second row shows that blanks around a given address are removed.
    const Case cases[] = {
        {0, "", "copy_invite", "alice@demo.velmora.test"},
        {1, " guest@demo.velmora.test ", "copy_invite_zh", "guest@demo.velmora.test"},
        {3, "", "sms_invite_zh", "alice@demo.velmora.test"},
        {6, "", "email_invite", "alice@demo.velmora.test"},
        {7, "", "email_invite_zh", "alice@demo.velmora.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Results pile up over the cases, so each round waits for one more than it found.
        const size_t before = m_invites.size();
        ASSERT_TRUE(invite()->getUserInviteContent(c.kind, QString::fromUtf8(c.email)));
        ASSERT_TRUE(waitFor(m_invites, before + 1));
        const auto sent = fields();
        EXPECT_EQ(c.type, sent.at("type"));
        EXPECT_EQ(c.sentEmail, sent.at("email"));
        EXPECT_EQ("4294967301", sent.at("userId"));
        EXPECT_EQ(m_peerConfig.vendorSign, sent.at("venderSign"));
        const MailHeard& h = m_invites.back();
        EXPECT_TRUE(h.res);
        // The peer holds a text for each type, so the right content also shows that the answer
        // belongs to the kind asked for.
        EXPECT_EQ(QString::fromStdString(m_peerConfig.invites.at(c.type)), h.content);
        EXPECT_TRUE(h.onUiThread);
    }
    settle();
    // After settling, the total equals the number of requests: one result for each, with none
    // repeated.
    EXPECT_EQ(std::size(cases), m_invites.size());
}

TEST_F(WebMailServiceTest, InvitationTextIsHandedOnAsPlainTextOrAsAMessage) {
    // Wraps a result record in the response element; with an empty argument the response has no
    // record at all.
    auto reply = [](const std::string& out) {
        return "<ns1:getUserInviteContentV2Response>" + out + "</ns1:getUserInviteContentV2Response>";
    };
    struct Case {
        const char* name;
        std::string body;  // empty: a server fault
        bool res;
        QString content;
    };
    // The XML escapes are undone exactly once: &amp;amp; becomes &amp; and stays so, where a
    // second pass would leave a bare ampersand. Success without a content element gives an empty
    // text, but a missing record is a failure. With code 46 the server's own text x is dropped for
    // the localized message.
    const Case cases[] = {
        {"markup stays text",
         reply("<ns1:out><ns2:code>0</ns2:code><ns2:content>&lt;b&gt;Join&lt;/b&gt; &amp;amp; "
               "\xE4\xBC\x9A</ns2:content></ns1:out>"),
         true, QString::fromUtf8("<b>Join</b> &amp; \xE4\xBC\x9A")},
        {"success without text", reply("<ns1:out><ns2:code>0</ns2:code></ns1:out>"), true, QString()},
        {"refused", reply("<ns1:out><ns2:code>46</ns2:code><ns2:content>x</ns2:content></ns1:out>"), false,
         text("VL00056", "请输入有效的电子邮件地址")},
        {"no reply record", reply(""), false, text("VL10167", "发生未知错误!")},
        {"server fault", "", false, text("VL10400", "网络错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.body.empty()) {
            m_peer.SetMode(soappeer::Mode::FaultServer);
        } else {
            m_peer.SetRawBody(c.body);
        }
        const size_t before = m_invites.size();
        // True only means that the request was taken; the refusal or fault follows later through
        // the signal.
        ASSERT_TRUE(invite()->getUserInviteContent(USER_INVITE_COPY, QString()));
        ASSERT_TRUE(waitFor(m_invites, before + 1));
        EXPECT_EQ(c.res, m_invites.back().res);
        EXPECT_EQ(c.content, m_invites.back().content);
        EXPECT_FALSE(m_invites.back().content.isEmpty() && !c.res) << "a failure always says why";
    }
}

TEST_F(WebMailServiceTest, GeneralMailInTheLanguageOfTheUserInterface) {
    struct Case {
        int language;
        const char* type;
    };
    // The mail type follows the language stored when the call is made: 1 gives user_invite and 2
    // gives user_invite_zh from the same service instance.
    for (const Case c : {Case{1, "user_invite"}, Case{2, "user_invite_zh"}}) {
        SCOPED_TRACE(c.type);
        shelltest::CoreConfigScope scope;
        SysParam sys;
        scope.config().ReadSysParam(sys);
        sys.Language = static_cast<uint16_t>(c.language);
        scope.config().WriteSysParam(sys);
        const size_t before = m_mails.size();
        // The blanks around the recipient must be gone both in the request and in the reported
        // result.
        ASSERT_TRUE(mail()->sendGeneralEmail(QStringLiteral(" bob@demo.velmora.test "),
                                             QString::fromUtf8("Ann lädt ein & \"mehr\"")));
        ASSERT_TRUE(waitFor(m_mails, before + 1));
        const auto sent = fields();
        EXPECT_EQ(c.type, sent.at("type"));
        EXPECT_EQ("bob@demo.velmora.test", sent.at("sendTo"));
        // The literal is split because a hex escape takes all hex digits that follow, and the d of
        // the next part would be read as one of them.
        EXPECT_EQ(
            "Ann l\xC3\xA4"
            "dt ein & \"mehr\"",
            sent.at("subject"));
        EXPECT_EQ("KC-alice", sent.at("keyCode"));
        // The display name escaped once for JSON, never twice.
        EXPECT_EQ("{\"nick_name\":\"Ann \\\"A\\\" \\\\ \xC3\x84\", \"email\":\"alice@demo.velmora.test\"}",
                  sent.at("paramJson"));
        const MailHeard& h = m_mails.back();
        EXPECT_TRUE(h.res);
        // On success the content is the recipient's address, while on failure it is the error
        // message.
        EXPECT_EQ(QStringLiteral("bob@demo.velmora.test"), h.content);
        EXPECT_TRUE(h.onUiThread);
    }
}

TEST_F(WebMailServiceTest, GeneralMailFailuresAreNeverReportedAsSent) {
    struct Case {
        const char* name;
        soappeer::Mode mode;
        std::string body;
        QString message;
    };
    // A refusal by the server gets the message for its code. A fault, a cut reply and an HTTP 500
    // all share the network error text, so the caller cannot tell these three apart.
    const Case cases[] = {
        {"refused", soappeer::Mode::Raw,
         "<ns1:sendGeneralMailResponse><ns1:out><ns2:code>46</ns2:code></ns1:out></ns1:sendGeneralMailResponse>",
         text("VL00056", "请输入有效的电子邮件地址")},
        {"server fault", soappeer::Mode::FaultServer, "", text("VL10400", "网络错误")},
        {"cut reply", soappeer::Mode::Cut, "", text("VL10400", "网络错误")},
        {"http 500", soappeer::Mode::Http500, "", text("VL10400", "网络错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == soappeer::Mode::Raw) {
            m_peer.SetRawBody(c.body);
        } else {
            m_peer.SetMode(c.mode);
        }
        const size_t before = m_mails.size();
        ASSERT_TRUE(mail()->sendGeneralEmail(QStringLiteral("bob@demo.velmora.test"), QStringLiteral("s")));
        ASSERT_TRUE(waitFor(m_mails, before + 1));
        EXPECT_FALSE(m_mails.back().res);
        EXPECT_EQ(c.message, m_mails.back().content);
    }
    // The peer counts each request it received, even where its answer was cut or an error. Four
    // cases must give four requests; a fifth would mean that a failed mail was tried again, and
    // the recipient might get it twice.
    EXPECT_EQ(static_cast<int>(std::size(cases)), m_peer.Count("sendGeneralMail"));  // none sent twice
}

TEST_F(WebMailServiceTest, BadRequestsSendNothingAndReportNothing) {
    // The two values lie just outside the range, as kinds 0 and 7 are accepted in the test above.
    for (int kind : {-1, 8}) EXPECT_FALSE(invite()->getUserInviteContent(kind, QString())) << kind;
    // An address needs one @ with text on both sides and no blank or line break inside. Blanks
    // around it are allowed, as the language test shows, but blanks alone are not an address.
    const char* recipients[] = {
        "", "   ", "bob", "@demo.test", "bob@", "a@b@c", "bob smith@demo.test", "bob@demo.test\r\nBcc: eve@demo.test"};
    for (const char* to : recipients) EXPECT_FALSE(mail()->sendGeneralEmail(QString::fromUtf8(to), "s")) << to;

    // Nobody signed in.
    LoginUserMgr::getInstance()->loginUser()->setUserId(0);
    EXPECT_FALSE(invite()->getUserInviteContent(USER_INVITE_COPY, QString()));
    EXPECT_FALSE(mail()->sendGeneralEmail(QStringLiteral("bob@demo.velmora.test"), "s"));
    // The user must be back before the next checks, or they would be refused for the missing user
    // and prove nothing about the missing web service.
    LoginUserMgr::getInstance()->loginUser()->setUserId(kUserId);

    // No web service: neither this container's nor an application's.
    CConfDataContainer bare;
    invite()->setContainer(&bare);
    mail()->setContainer(&bare);
    EXPECT_FALSE(invite()->getUserInviteContent(USER_INVITE_COPY, QString()));
    EXPECT_FALSE(mail()->sendGeneralEmail(QStringLiteral("bob@demo.velmora.test"), "s"));
    // Takes the services off the local container before it goes out of scope, and checks that
    // having no container is refused as well.
    invite()->setContainer(nullptr);
    mail()->setContainer(nullptr);
    EXPECT_FALSE(invite()->getUserInviteContent(USER_INVITE_COPY, QString()));
    EXPECT_FALSE(mail()->sendGeneralEmail(QStringLiteral("bob@demo.velmora.test"), "s"));

    settle();
    // A call that returned false must leave no trace: no request of any kind at the server and,
    // after settling, no signal either.
    EXPECT_EQ(0, m_peer.TotalCount());
    EXPECT_TRUE(m_invites.empty());
    EXPECT_TRUE(m_mails.empty());
}

TEST_F(WebMailServiceTest, SilentServerTimesOutOnceAndTheLateAnswerIsDropped) {
    const QString timedOut = text("VL10531", "连接超时，请重试");
    // Short enough to run out while the peer holds the calls, so the time-out is the only thing
    // that can end them.
    invite()->setTimeoutMs(50);
    mail()->setTimeoutMs(50);
    m_peer.SetMode(soappeer::Mode::Never);
    ASSERT_TRUE(invite()->getUserInviteContent(USER_INVITE_EMAIL, QString()));
    ASSERT_TRUE(mail()->sendGeneralEmail(QStringLiteral("bob@demo.velmora.test"), QStringLiteral("s")));
    ASSERT_TRUE(waitFor(m_invites, 1));
    ASSERT_TRUE(waitFor(m_mails, 1));
    EXPECT_FALSE(m_invites[0].res);
    EXPECT_EQ(timedOut, m_invites[0].content);
    EXPECT_FALSE(m_mails[0].res);
    EXPECT_EQ(timedOut, m_mails[0].content);

    // The server wakes up: the held calls end, and fresh ones queued behind
    // them are answered after their late results have been handed back.
    invite()->setTimeoutMs(kWaitMs);
    // The fresh calls wait behind the held ones, so with 50 ms they could time out before their
    // turn.
    mail()->setTimeoutMs(kWaitMs);
    // Leaving the Never mode releases the held calls, whose answers now arrive for requests
    // already reported as timed out.
    m_peer.SetMode(soappeer::Mode::Normal);
    ASSERT_TRUE(invite()->getUserInviteContent(USER_INVITE_COPY, QString()));
    ASSERT_TRUE(mail()->sendGeneralEmail(QStringLiteral("bob@demo.velmora.test"), QStringLiteral("s")));
    ASSERT_TRUE(waitFor(m_invites, 2));
    ASSERT_TRUE(waitFor(m_mails, 2));
    settle();
    // Four calls were made and four results are due, two per service. A late answer handed on
    // would make a third.
    ASSERT_EQ(2u, m_invites.size());
    ASSERT_EQ(2u, m_mails.size());
    EXPECT_TRUE(m_invites[1].res);
    // The timed-out request asked for USER_INVITE_EMAIL and the fresh one for USER_INVITE_COPY, so
    // the copy_invite text shows that this result belongs to the fresh call and not to the late
    // answer.
    EXPECT_EQ(QString::fromStdString(m_peerConfig.invites.at("copy_invite")), m_invites[1].content);
    EXPECT_TRUE(m_mails[1].res);
}

}  // namespace
