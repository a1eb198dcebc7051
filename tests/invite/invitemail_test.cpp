// The invitation texts opened in the mail client or the web mailer or
// copied, the service invitation's end texts, and the contact invitation
// mails with their 60-second guard, against the local servers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrlQuery>
#include <functional>
#include <vector>

#include "../support/languagetext.h"
#include "conference/confrecords.h"
#include "invite/generalmailimpl.h"
#include "invite/invitebyemailimpl.h"
#include "invite/meetinginviteemailimpl.h"
#include "invite/sendemailimpl.h"
#include "invite/vlnologininvitationimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/homeside.h"
#include "shell/vlsignaler.h"
#include "soapinvitefixture.h"

namespace {

using invitetest::InviteTextsTest;

using testsupport::text;

// Takes the URLs the program opens.
class Catcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this by the name "open" through the meta-object, so it must stay a
    // slot taking one QUrl. The moc file included at the end of the source belongs to this class.
    void open(const QUrl& url) { urls << url; }
};

// Puts a signed-in user and the e-mail page on top of the text fixture, and catches the URLs that
// would otherwise start a browser or a mail program.
class InviteMailTest : public InviteTextsTest {
protected:
    void SetUp() override {
        // The base goes first, since the page is handed its web service.
        InviteTextsTest::SetUp();
        // Both schemes lead to the same catcher, so the size of its list covers the mail client
        // and the web mailer together.
        QDesktopServices::setUrlHandler("https", &m_catcher, "open");
        QDesktopServices::setUrlHandler("mailto", &m_catcher, "open");
        m_page = std::make_unique<InviteByEmailImpl>();
        m_page->setWebService(&m_ws);
        // These values come back in the contact mails: the name in the subject, the address in the
        // parameters and the key in its own field.
        LoginUser* user = LoginUserMgr::getInstance()->loginUser();
        user->setUserId(5);
        user->setEmail(QStringLiteral("alice@demo.velmora.test"));
        user->setKeyCode(QStringLiteral("KC-alice"));
        user->setDisplayName(QStringLiteral("Ann"));
    }
    // The page goes before the base, because it holds a pointer to the web service. The URL
    // handlers are global to the process and must be released before the catcher, a member of this
    // fixture, is destroyed.
    void TearDown() override {
        m_page.reset();
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        InviteTextsTest::TearDown();
    }
    // Handles what is already queued. Each round returns as soon as nothing is pending, so this is
    // no fixed wait; it serves to notice an extra signal or URL after the expected one has
    // arrived.
    static void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Catcher m_catcher;
    std::unique_ptr<InviteByEmailImpl> m_page;
};

// The demo e-mail template is "Subject {meeting_subject}, number
// {meeting_num}, link {meeting_url}": a subject holding the two characters
// backslash and n stands for a line break.
TEST_F(InviteMailTest, MailClientAndWebMailOpenTheTextAndCloseTheWindow) {
    const QDateTime start(QDate(2019, 1, 5), QTime(9, 30), Qt::UTC);
    // The characters &, #, = and % each have a meaning in a URL. Left unescaped, "&" would end the
    // body item and "#" would cut off the rest as a fragment.
    const QString subject = QStringLiteral("Q&A #1\\nline two = 100%");
    QSignalSpy opened(m_page.get(), &InviteByEmailImpl::sigOpenEmailSuccessed);
    // True means only that the request for the text is under way; the URL opens later, when the
    // answer has come.
    ASSERT_TRUE(m_page->openDefaultEmail(true, "123", subject, "https://x/j?a=1&b=2", start, start, "085"));
    ASSERT_TRUE(m_page->openGMail(true, "123", subject, "https://x/j?a=1&b=2", start, start, "085"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_catcher.urls.size() >= 2; }, invitetest::kWaitMs));
    settle();
    ASSERT_EQ(m_catcher.urls.size(), 2);
    EXPECT_EQ(opened.count(), 2);
    // The backslash and n of the subject become a carriage return and line feed, the form a mail
    // body needs.
    const QString body = QStringLiteral("Subject Q&A #1\r\nline two = 100%, number 123, link https://x/j?a=1&b=2");
    for (const QUrl& url : m_catcher.urls) {
        SCOPED_TRACE(url.toString().toStdString());
        const QUrlQuery q(url);
        // Told apart by scheme and not by position, so the check doesn't depend on which answer
        // came first.
        if (url.scheme() == "mailto") {
            EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), text("VL00488", "Hi，来和我一起参加会议吧"));
            EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), body);
            // The values above are compared after decoding; this looks at the raw form, where both
            // characters of the line break must be escaped.
            EXPECT_TRUE(url.toEncoded().contains("%0D%0A"));
        } else {
            EXPECT_EQ(url.host(), "mail.google.com");
            EXPECT_EQ(url.path(), "/mail/u/0/");
            EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), body);
        }
        // The link itself holds "&b=2" and the subject "Q&A", so a missing escape would show up
        // here as additional items.
        EXPECT_EQ(q.queryItems().size(), url.scheme() == "mailto" ? 2 : 6);
    }
}

TEST_F(InviteMailTest, CopiesTheTextWithLineBreaksAndToastsEachTime) {
    const QDateTime start(QDate(2019, 1, 5), QTime(9, 30), Qt::UTC);
    QSignalSpy toasts(m_page.get(), &InviteByEmailImpl::sigToastMsg);
    ASSERT_TRUE(m_page->copyInfo(true, "123", "a\\nb", "u", start, start, "085"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return toasts.count() > 0; }, invitetest::kWaitMs));
    // On the clipboard the break is a single line feed, unlike the mail body. London keeps UTC in
    // January, so 09:30 UTC reads 9:30.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("Join a\nb at Jan5，2019 9:30 Europe/London: 123 u"));
    EXPECT_TRUE(m_page->copy(QStringLiteral("https://x/j")));
    EXPECT_TRUE(m_page->copy(QStringLiteral("https://x/j")));
    // Copying an empty text is refused: no toast is added and the clipboard keeps the link.
    EXPECT_FALSE(m_page->copy(QString()));
    // One for the invitation text and one for each of the two link copies, even though the second
    // copied the same link.
    EXPECT_EQ(toasts.count(), 3);
    EXPECT_EQ(QApplication::clipboard()->text(), "https://x/j");
    EXPECT_TRUE(m_catcher.urls.isEmpty());
}

// Without the invitation text nothing opens and nothing is copied, and the
// user is told so, whichever of the three asked for it.
TEST_F(InviteMailTest, AFailedTextOpensOrCopiesNothingAndSaysSo) {
    m_peer.SetMode(soappeer::Mode::FaultServer);
    // A marker, to prove below that a failed copy leaves the clipboard untouched.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        const char* name;
        // Starts one of the three requests. The lambdas refer to the page and the time of this
        // test, so they must not outlive it.
        std::function<bool()> ask;
    };
    const Case cases[] = {
        {"default mail", [&] { return m_page->openDefaultEmail(true, "1", "s", "u", now, QDateTime(), "085"); }},
        {"web mail", [&] { return m_page->openGMail(true, "1", "s", "u", now, QDateTime(), "085"); }},
        {"copy", [&] { return m_page->copyInfo(true, "1", "s", "u", now, QDateTime(), "085"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy opened(m_page.get(), &InviteByEmailImpl::sigOpenEmailSuccessed);
        QSignalSpy toasts(m_page.get(), &InviteByEmailImpl::sigToastMsg);
        // Still true with a failing server, since the request did go out; the user learns of the
        // failure through the toast.
        ASSERT_TRUE(c.ask());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return toasts.count() > 0; }, invitetest::kWaitMs));
        // Lets a second toast or a late URL arrive before the counts are checked.
        settle();
        EXPECT_EQ(toasts.count(), 1);
        EXPECT_EQ(toasts.first().at(0).toString(), text("VL10473", "连接服务器失败,请稍后重试"));
        EXPECT_EQ(opened.count(), 0);
        EXPECT_TRUE(m_catcher.urls.isEmpty());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    }
    m_peer.SetMode(soappeer::Mode::Normal);
}

TEST_F(InviteMailTest, ServiceInvitationListAndEndTexts) {
    QSignalSpy toasts(m_page.get(), &InviteByEmailImpl::sigToastMsg);
    QSignalSpy loading(m_page.get(), &InviteByEmailImpl::inviteLoadingChanged);
    QSignalSpy finish(m_page.get(), &InviteByEmailImpl::sigInviteFinish);
    // Static because a member function of a local struct can't use the automatic variables of the
    // function around it. It would keep its content if the test ran again, so it is emptied by
    // hand.
    static std::vector<uint> refreshed;
    refreshed.clear();
    static struct Home : IHomeSide {
        void refreshMeetingInvitees(unsigned int roomId) override { refreshed.push_back(roomId); }
    } home;
    HomeSide::install(&home);
    // Two commas hold no address at all, so the call is refused at once and nothing goes to the
    // service.
    EXPECT_FALSE(m_page->sendInviteEmail(1, ",,", QDateTime::currentDateTimeUtc(), "085"));
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.takeFirst().at(0).toString(), text("VL00056", "请输入有效的电子邮件地址"));
    EXPECT_FALSE(m_page->inviteLoading());
    // The loading state was switched on and off again within the refused call.
    EXPECT_EQ(loading.count(), 2);

    // The end is reported by hand, so both outcomes are seen without a server. The earlier toast
    // was taken out of the spy, so the two counted next belong to these calls.
    m_page->slotInviteFinished(true);
    m_page->slotInviteFinished(false);
    ASSERT_EQ(toasts.count(), 2);
    EXPECT_EQ(toasts.at(0).at(0).toString(), text("VL00105", "邀请成功"));
    EXPECT_EQ(toasts.at(1).at(0).toString(), text("VL00056", "请输入有效的电子邮件地址"));
    ASSERT_EQ(finish.count(), 2);
    EXPECT_TRUE(finish.at(0).at(0).toBool());
    EXPECT_FALSE(finish.at(1).at(0).toBool());
    // Only a sent invitation has an open details window reload its invitees.
    EXPECT_EQ(refreshed.size(), 1u);
    // The entry is global; without this later tests would still call into this one's object.
    HomeSide::install(nullptr);
}

// Adds the contact mailer with a clock that stands still until the test moves it, so the
// one-minute guard is checked without waiting.
class ContactMailTest : public InviteMailTest {
protected:
    void SetUp() override {
        InviteMailTest::SetUp();
        m_mail = std::make_unique<SendEmailImpl>();
        m_mail->setContainer(&m_container);
        m_mail->setClock([this] { return m_now; });
    }
    void TearDown() override {
        // Destroyed before the base is torn down, because it refers to the container and its clock
        // reads a member of this fixture.
        m_mail.reset();
        InviteMailTest::TearDown();
    }
    // Invites and waits for the toast (the service's answer, or the guard's).
    void invite(QSignalSpy& toasts, const QString& email, const QString& nick = QStringLiteral("Bob")) {
        // Taken before the call, so a toast that comes at once, as the guard's may, is counted as
        // well.
        const int before = toasts.count();
        m_mail->joinVelmora(email, nick);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return toasts.count() > before; }, invitetest::kWaitMs));
    }

    // Milliseconds: a step of 59000 stands for 59 seconds.
    qint64 m_now = 1000000;
    std::unique_ptr<SendEmailImpl> m_mail;
};

// Starting at 1000000, the first mail goes out and the try at 1059000 is held back with a toast.
// At 1060000, a full 60 seconds after the first, the address is free again. The refused try
// therefore didn't start a new minute.
TEST_F(ContactMailTest, OneMailPerAddressWithinAMinute) {
    QSignalSpy toasts(m_mail.get(), &SendEmailImpl::sigInviteMailToast);
    const struct {
        const char* name;
        qint64 advance;
        const char* email;
        int mails;  // total sent so far
        int toasts;
    } steps[] = {
        {"first", 0, "bob@demo.test", 1, 1},
        {"59 s later", 59000, "bob@demo.test", 1, 2},
        {"other case is another address", 0, "BOB@demo.test", 2, 3},
        {"60 s after the first", 1000, "bob@demo.test", 3, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        m_now += s.advance;
        invite(toasts, QString::fromLatin1(s.email));
        EXPECT_EQ(m_peer.Count("sendGeneralMail"), s.mails);
        EXPECT_EQ(toasts.count(), s.toasts);
    }
    EXPECT_EQ(toasts.last().at(1).toString(), text("VL10495", "邀请邮件已发送。"));
}

TEST_F(ContactMailTest, AFailureReleasesTheAddressAndTheNameGoesAsTyped) {
    QSignalSpy toasts(m_mail.get(), &SendEmailImpl::sigInviteMailToast);
    // The connection breaks off before an answer, so the mail counts as failed.
    m_peer.SetMode(soappeer::Mode::Cut);
    m_mail->joinVelmora(QStringLiteral("bob@demo.test"), QString::fromUtf8("a\"b\\c"));
    // The answer is queued to this thread: it cannot have been handled yet.
    ASSERT_NE(m_mail->mailer(), nullptr);
    // The mailer is available after the call above. Attaching the spy before any event is
    // processed makes sure the result can't slip past it.
    QSignalSpy results(m_mail->mailer(), &GeneralMailImpl::sigSendInviteMailResult);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return results.count() > 0; }, invitetest::kWaitMs));
    EXPECT_FALSE(results.at(0).at(1).toBool());
    EXPECT_EQ(results.at(0).at(2).toString(), "bob@demo.test");
    EXPECT_EQ(toasts.count(), 0);
    m_peer.SetMode(soappeer::Mode::Normal);
    // The clock hasn't moved since the failed try. This mail goes out only because the failure
    // gave the address free again.
    invite(toasts, QStringLiteral("bob@demo.test"), QString::fromUtf8("a\"b\\c"));
    const auto sent = m_peer.LastFields();
    EXPECT_EQ(sent.at("sendTo"), "bob@demo.test");
    EXPECT_EQ(sent.at("type"), "user_invite");
    EXPECT_EQ(QString::fromStdString(sent.at("subject")),
              text("VL10038", "XXX邀请你加入Velmora").replace("XXX", "Ann"));
    // The quote and the backslash of the nickname are each escaped with a backslash, so a"b\c
    // stays valid JSON. The comparison is exact, down to the space after the comma.
    EXPECT_EQ(sent.at("paramJson"), "{\"nick_name\":\"a\\\"b\\\\c\", \"email\":\"alice@demo.velmora.test\"}");
    EXPECT_EQ(sent.at("keyCode"), "KC-alice");
}

class GuestInviteTest : public InviteMailTest {
protected:
    void SetUp() override {
        InviteMailTest::SetUp();
        m_guest = std::make_unique<VlNoLoginInvitationImpl>();
        m_guest->setContainer(&m_container);
        m_guest->setWebService(&m_ws);
        RoomInfo room;
        room.RoomID = 77;
        room.LoginRoomNo = 123456;
        room.Name = u"Plan\\nnext";
        room.AttendUrl = u"https://x/j?r=77&p=1";
        room.StartTime = 1546680600;  // 2019-01-05 09:30 UTC
        m_container.SetCurrentRoom(room);
    }
    void TearDown() override {
        // Released first, as it points to the container and the web service.
        m_guest.reset();
        InviteMailTest::TearDown();
    }
    std::unique_ptr<VlNoLoginInvitationImpl> m_guest;
};

TEST_F(GuestInviteTest, EachCopyToastsAndOnlyOpeningMailCloses) {
    QSignalSpy toasts(m_guest.get(), &VlNoLoginInvitationImpl::toastMsgChanged);
    QSignalSpy opened(m_guest.get(), &VlNoLoginInvitationImpl::openEmailSuccessed);
    // Copying the link needs no server, so the toast and the clipboard are ready when the call
    // returns.
    ASSERT_TRUE(m_guest->copyUrl());
    ASSERT_TRUE(m_guest->copyUrl());
    EXPECT_EQ(toasts.count(), 2);
    EXPECT_EQ(QApplication::clipboard()->text(), "https://x/j?r=77&p=1");

    ASSERT_TRUE(m_guest->copyInfo());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return toasts.count() > 2; }, invitetest::kWaitMs));
    // The expected time is worked out in the machine's own zone, so the check holds wherever it
    // runs.
    const QString time = QDateTime::fromSecsSinceEpoch(1546680600).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(QApplication::clipboard()->text(), "Join Plan\nnext at " + time + ": 123456 https://x/j?r=77&p=1");
    EXPECT_EQ(opened.count(), 0);

    ASSERT_TRUE(m_guest->openDefaultEmail());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return opened.count() > 0; }, invitetest::kWaitMs));
    // Only the mail client was asked to open something; the three copies before it left no URL.
    ASSERT_EQ(m_catcher.urls.size(), 1);
    EXPECT_EQ(QUrlQuery(m_catcher.urls[0]).queryItemValue("body", QUrl::FullyDecoded),
              "Subject Plan\r\nnext, number 123456, link https://x/j?r=77&p=1");
    // Still the three toasts of the copies: opening the mail client is reported by its own signal
    // and not by a toast.
    EXPECT_EQ(toasts.count(), 3);
}

// An empty room stands for no meeting. All four actions must refuse before asking the server for a
// text, which the unchanged request count confirms.
TEST_F(GuestInviteTest, WithoutARoomNothingIsSent) {
    m_container.SetCurrentRoom(RoomInfo());
    const int before = m_peer.Count("getDynamicTempContent");
    EXPECT_FALSE(m_guest->openDefaultEmail());
    EXPECT_FALSE(m_guest->openGMail());
    EXPECT_FALSE(m_guest->copyInfo());
    EXPECT_FALSE(m_guest->copyUrl());
    settle();
    EXPECT_EQ(m_peer.Count("getDynamicTempContent"), before);
}

}  // namespace

#include "invitemail_test.moc"
