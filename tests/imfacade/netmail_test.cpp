// The network checker on an injected interface list (each poll is one tick
// of its clock) and the mail services with the URL opener captured.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrlQuery>
#include <cstring>

#include "app_texts/shelltestenv.h"
#include "im/emailservice.h"
#include "im/getuserinvitecontentservice.h"
#include "im/networkchecker.h"
#include "im/sendgeneralemailservice.h"

namespace {

using Iface = NetworkChecker::Interface;

// Sets valid, which tells a real adapter from the default Iface that a lookup returns for an
// unknown index.
Iface iface(int index, const char* name, const char* mac, bool up, bool running) {
    Iface i;
    i.valid = true;
    i.index = index;
    i.name = QString::fromLatin1(name);
    i.hardwareAddress = QString::fromLatin1(mac);
    i.up = up;
    i.running = running;
    return i;
}

// A machine whose interfaces the test changes between ticks.
struct Machine {
    QList<Iface> list;
    NetworkChecker::Source source() {
        NetworkChecker::Source s;
        // Both functions hold a pointer to this Machine and read its list at each call. A change
        // to the list is thus seen at the next poll, but the Machine must outlive the checker and
        // stay at its address; the tests declare it first.
        s.all = [this] { return list; };
        s.byIndex = [this](int index) {
            for (const Iface& i : list)
                if (i.index == index) return i;
            return Iface();
        };
        return s;
    }
    void setRunning(int index, bool running) {
        for (Iface& i : list)
            if (i.index == index) i.running = running;
    }
};

}  // namespace

TEST(NetworkCheckerTest, ChoosesTheFirstUsableInterface) {
    struct Case {
        const char* name;
        QList<Iface> list;
        int watched;
    };
    // A watched index of 0 means that no adapter qualified. In the last case eth0 with index 5 is
    // up but not running and still wins over the running wlan0, so the choice depends on up, while
    // running only matters for the state later.
    const Case cases[] = {
        {"loopback only", {iface(1, "lo", "", true, true)}, 0},
        {"all-zero address", {iface(1, "tun0", "00:00:00:00:00:00", true, true)}, 0},
        {"down", {iface(2, "eth0", "52:54:00:12:34:56", false, false)}, 0},
        {"vmware in any case",
         {iface(3, "VMware Network Adapter VMnet8", "00:50:56:c0:00:08", true, true),
          iface(4, "vmWARE2", "00:50:56:c0:00:09", true, true)},
         0},
        {"first usable wins",
         {iface(1, "lo", "", true, true), iface(3, "VMWARE", "00:50:56:c0:00:08", true, true),
          iface(5, "eth0", "52:54:00:12:34:56", true, false), iface(6, "wlan0", "52:54:00:12:34:57", true, true)},
         5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Machine m;
        m.list = k.list;
        NetworkChecker checker(m.source());
        EXPECT_EQ(checker.watchedIndex(), k.watched);
        // The timer runs with its 3000 ms interval even when there is nothing to watch; the tests
        // call poll() themselves instead of waiting for it.
        EXPECT_TRUE(checker.timer().isActive());
        EXPECT_EQ(checker.timer().interval(), 3000);
        if (k.watched == 0) {
            QSignalSpy change(&checker, &NetworkChecker::sig_change);
            checker.poll();
            EXPECT_EQ(checker.state(), 0);
            EXPECT_EQ(change.count(), 0);
        }
    }
}

TEST(NetworkCheckerTest, OneSignalPerTransitionAndNoneForTheFirstState) {
    Machine m;
    m.list = {iface(7, "eth0", "52:54:00:12:34:56", true, true)};
    NetworkChecker checker(m.source());
    QSignalSpy change(&checker, &NetworkChecker::sig_change);
    // The state is already 1 before the first poll, so the two leading ticks of 1 are no
    // transition.
    EXPECT_EQ(checker.state(), 1);
    // Each entry: the running flag before the tick, or -1 for "adapter gone".
    const int ticks[] = {1, 1, 0, 0, 1, -1, -1};
    QList<int> heard;
    // The ticks 1, 1, 0, 0, 1, gone, gone give nothing, nothing, 0, nothing, 1, 0, nothing. A
    // vanished adapter counts as state 0, and staying away is not reported again.
    for (int t : ticks) {
        if (t < 0) {
            m.list.clear();
        } else {
            m.setRunning(7, t == 1);
        }
        checker.poll();
        // Takes one signal per tick. A second one from the same tick would stay in the spy and
        // turn up as an extra entry at a later tick or in the final isEmpty check.
        if (!change.isEmpty()) heard << change.takeFirst().at(0).toInt();
    }
    EXPECT_EQ(heard, QList<int>({0, 1, 0}));
    // An adapter that shows up later is not watched.
    m.list = {iface(8, "eth1", "52:54:00:12:34:58", true, true)};
    // The watched index stays the one chosen at construction: index 8 is up and running, yet the
    // state remains 0.
    checker.poll();
    EXPECT_EQ(checker.state(), 0);
    EXPECT_TRUE(change.isEmpty());
}

// Takes the URLs the services open.
class Catcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, given as a string in SetUp, so it has to remain a
    // slot and renaming it breaks the tests only at run time.
    void open(const QUrl& url) { urls << url; }
};

class MailTest : public ::testing::Test {
protected:
    // With these handlers in place an opened link lands in m_catcher instead of starting a browser
    // or mail program.
    void SetUp() override {
        QDesktopServices::setUrlHandler("https", &m_catcher, "open");
        QDesktopServices::setUrlHandler("mailto", &m_catcher, "open");
    }
    // The handlers are registered for the whole process while m_catcher dies with the test, so
    // they must be removed here.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
    }

    Catcher m_catcher;
};

TEST_F(MailTest, MailtoTurnsEscapedLineBreaksIntoOneEncodedBreak) {
    // The body holds both kinds of break: a backslash followed by n, which becomes CR LF, and a
    // real line feed, which stays a lone LF.
    ASSERT_TRUE(EmailService::getInstance()->sendEmailByMailto("Q&A #1 = 100%", "Hi\\nthere & you\nbye+1"));
    ASSERT_EQ(m_catcher.urls.size(), 1);
    const QUrl url = m_catcher.urls[0];
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:?subject="));
    EXPECT_TRUE(encoded.contains("Hi%0D%0Athere")) << encoded.constData();
    // Encoding twice would turn %0D into %250D. The percent sign in the subject does not disturb
    // this check, since its %25 is followed by the separator before the body.
    EXPECT_FALSE(encoded.contains("%250")) << encoded.constData();
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Q&A #1 = 100%"));
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("Hi\r\nthere & you\nbye+1"));
    // An ampersand left bare in the subject or body would split it into further items, so exactly
    // two shows that both were escaped.
    EXPECT_EQ(q.queryItems().size(), 2);
}

TEST_F(MailTest, WebMailerLinkKeepsEachFieldAndUsesTheOneSetting) {
    struct Case {
        const char* setting;
        const char* host;
    };
    const Case cases[] = {
        {"mail.example.test", "mail.example.test"},
        {"", "mail.google.com"},
        {"evil.test/phish?x=", "mail.google.com"},  // not a plain host
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        m_catcher.urls.clear();
        shelltest::CoreConfigScope config;
        // Reads the whole record and changes one field before writing, so the other login
        // parameters keep their values.
        LoginParam p;
        config.config().ReadLoginParam(p);
        p.WebMailHost = k.setting;
        config.config().WriteLoginParam(p);
        // One service instance serves all the cases, so the host has to be taken from the setting
        // at each call. An empty setting, or one with path or query characters, falls back to the
        // default host.
        ASSERT_TRUE(EmailService::getInstance()->sendEmailByGmail("a&b#c=d", "x+y %41 z"));
        ASSERT_EQ(m_catcher.urls.size(), 1);
        const QUrl url = m_catcher.urls[0];
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.host(), QString::fromLatin1(k.host));
        EXPECT_EQ(url.path(), "/mail/u/0/");
        const QUrlQuery q(url);
        QStringList keys;
        for (const auto& item : q.queryItems()) keys << item.first;
        EXPECT_EQ(keys, QStringList({"view", "fs", "tf", "to", "su", "body"}));
        EXPECT_EQ(q.queryItemValue("su", QUrl::FullyDecoded), QStringLiteral("a&b#c=d"));
        // The literal %41 must travel as %2541; sent as it stands it would come back as the letter
        // A.
        EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("x+y %41 z"));
        // A bare # in the subject would start a fragment and cut off the rest of the link.
        EXPECT_EQ(url.fragment(), QString());
    }
    LoginParam defaults;
    EXPECT_EQ(defaults.WebMailHost, "mail.google.com");
}

TEST(UrlEncodeTest, FormEncodingIntoABoundedBuffer) {
    struct Case {
        const char* name;
        QByteArray source;
        int targetLength;
        bool ok;
        const char* target;
    };
    // The target length includes the terminating zero: a plain character needs 2 free bytes and an
    // escape needs 4. In the last case the letter a takes one of 4 bytes, the 3 left are too few
    // for %E4, and the call fails leaving the terminated text "a". A failure thus keeps what
    // fitted before it.
    const Case cases[] = {
        {"space and ranges", QByteArray("Az 09*-._"), 32, true, "Az+09*-._"},
        {"range edges", QByteArray("aZz9"), 32, true, "aZz9"},
        {"escaped byte", QByteArray("\xE4&/"), 32, true, "%E4%26%2F"},
        {"escape needs four", QByteArray("\xE4"), 3, false, ""},
        {"escape fits exactly", QByteArray("\xE4"), 4, true, "%E4"},
        {"plain char does not fit", QByteArray("abc"), 3, false, "ab"},
        {"cut after an escape", QByteArray("a\xE4"), 4, false, "a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        char buffer[40];
        // The filler makes a write past the target visible. The buffer has 40 bytes and the
        // longest target is 32, so the byte checked at targetLength exists.
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(EmailService::urlEncode(k.source.constData(), k.source.size(), buffer, k.targetLength), k.ok);
        EXPECT_STREQ(buffer, k.target);
        EXPECT_EQ(buffer[k.targetLength], 'X');  // nothing past the target
    }
    char b[4];
    // A null pointer or a zero length on either side is refused; only the return value is checked,
    // as b has no content yet.
    EXPECT_FALSE(EmailService::urlEncode(nullptr, 1, b, 4));
    EXPECT_FALSE(EmailService::urlEncode("a", 0, b, 4));
    EXPECT_FALSE(EmailService::urlEncode("a", 1, nullptr, 4));
    EXPECT_FALSE(EmailService::urlEncode("a", 1, b, 0));
}

TEST(WebServiceMailTest, TheRequestIsTakenWithoutASignalAndTheInterfacesAreFound) {
    // The web-service path takes the request and says so; it sends nothing,
    // so no result signal follows.
    QSignalSpy result(EmailService::getInstance(), &EmailService::sgl_sendEmailByWebServiceResult);
    EXPECT_TRUE(EmailService::getInstance()->sendEmailByWebService(1, 2, 3));
    GetUserInviteContentService* invite = GetUserInviteContentService::getInstance();
    SendGeneralEmailService* mail = SendGeneralEmailService::getInstance();
    // The lookup by interface name must give the address of the interface part, which can differ
    // from that of the object itself, hence the cast to the interface before the cast to void.
    EXPECT_EQ(invite->qt_metacast("IGetUserInviteContentV2Callback"),
              static_cast<void*>(static_cast<IGetUserInviteContentV2Callback*>(invite)));
    EXPECT_EQ(mail->qt_metacast("ISendGeneralEmailCallback"),
              static_cast<void*>(static_cast<ISendGeneralEmailCallback*>(mail)));
    // A result for a request this instance never made is not handed on.
    QSignalSpy text(invite, &GetUserInviteContentService::sgl_getUserInviteContentResult);
    QSignalSpy sent(mail, &SendGeneralEmailService::sgl_sendGeneralEmailResult);
    // These callbacks are called directly, with request ids 7 and 8 that no call here has handed
    // out, and with otherwise complete results.
    static_cast<IGetUserInviteContentV2Callback*>(invite)->OnGetUserInviteContent(7, 0, USER_INVITE_COPY, "a@b.test",
                                                                                  "Join me");
    static_cast<ISendGeneralEmailCallback*>(mail)->OnSendGeneralEmail(8, 0, "a@b.test");
    // A result may be passed on through the event loop, so the queue is run before the zero counts
    // mean anything.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(text.count(), 0);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(result.count(), 0);
}

#include "netmail_test.moc"
