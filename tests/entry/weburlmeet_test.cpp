// The launch-link handler: commands, sign-in, meetings, upgrades, and the
// loopback hand-over with its published port.
#include "entry/weburlmeet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QUrl>
#include <cstdio>
#include <fstream>

#include "../support/capturelogger.h"
#include "entry/entrymessagebox.h"
#include "entry/weburlmeethost.h"
#include "launchlink.h"
#include "shell/shellservices.h"
#include "shell/singletonreciver.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"
#include "widgetkit/runguard.h"

namespace {

// State shared by a test and the FakeHost inside meet: the test sets the first three fields to
// choose what the host answers, and the host appends its actions to calls in the order they
// happen.
struct HostLog {
    bool login = false;
    bool inMeeting = false;
    QString account;
    QStringList calls;
};

// Records actions without carrying them out: logoutKeepAutoLogin() leaves login as it was, and
// signInOnce() signs nobody in. A test that needs a finished sign-in has to change the log itself
// before it goes on.
class FakeHost : public WebUrlMeetHost {
public:
    explicit FakeHost(HostLog* log) : m_log(log) {}
    bool isLogin() override { return m_log->login; }
    bool isInMeeting() override { return m_log->inMeeting; }
    QString signedInAccount() override { return m_log->account; }
    void cancelStartupShow() override { m_log->calls << "cancelStartupShow"; }
    void signInOnce(const QString& a, const QString& p) override { m_log->calls << "signIn " + a + " " + p; }
    void logoutKeepAutoLogin() override { m_log->calls << "logout"; }
    void closeMeetingWindow() override { m_log->calls << "closeMeeting"; }
    void setCurrentRoomByNumber(int n) override { m_log->calls << QString("room %1").arg(n); }
    void showMyDevices() override { m_log->calls << "devices"; }
    QString webAddress() override { return QString(); }

private:
    // Not owned. The fixture's log has to outlive the host that points to it.
    HostLog* m_log;
};

// One message box as the code under test asked for it. Nothing is shown; the reply is kept so that
// a test can answer later and in any order, with 0 to accept and 1 to decline.
struct Box {
    int id;
    QString text;
    bool question;
    EntryMessageBox::Reply reply;
};

class WebUrlMeetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The presenter captures this fixture but is installed through a static call, so it would
        // outlast the test. TearDown() replaces it with an empty one for that reason.
        EntryMessageBox::setPresenter(
            [this](int id, const QString&, const QString& text, bool q, EntryMessageBox::Reply r) {
                boxes.push_back({id, text, q, std::move(r)});
            });
        meet.setHost(std::make_unique<FakeHost>(&log));
        // These flags live in a singleton shared by the whole test program. They are cleared here
        // and again in TearDown(), so a test that sets one cannot change the result of another,
        // even if it ends early on a failed assertion.
        singletonReciver::getInstance()->setMustUpdate(false);
        singletonReciver::getInstance()->setUpgrading(false);
    }
    void TearDown() override {
        EntryMessageBox::setPresenter({});
        singletonReciver::getInstance()->setMustUpdate(false);
        singletonReciver::getInstance()->setUpgrading(false);
    }
    // Declared before meet: members are destroyed in reverse order, so the log is still there
    // while meet and its host go away.
    HostLog log;
    WebUrlMeet meet;
    std::vector<Box> boxes;
    // The signaler is one shared object, but the spies belong to the fixture, which is built anew
    // for every test, so counts start at zero.
    QSignalSpy joins{VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest};
    QSignalSpy starts{VLSignaler::getInstance(), &VLSignaler::sig_meeting_startRequest};
};

// Here log.login stays false, yet the join goes out at once and no question is asked. The flag is
// false for this join and true for the start request that cmd=3 produces further down.
TEST_F(WebUrlMeetTest, GuestJoinWithoutSignIn) {
    meet.webUrlProcess(QStringLiteral("velmora://Y21kPTE7cm9vbU51bT0xMjM0NTY7bmlja25hbWU9QW5u"));
    ASSERT_EQ(1, joins.count());
    const MeetingRequest r = joins.at(0).at(0).value<MeetingRequest>();
    EXPECT_EQ(123456, r.roomNo);
    EXPECT_EQ(QStringLiteral("Ann"), r.text1);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(-1, r.roomId);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(meet.isWebUrlMeeting());
}

TEST_F(WebUrlMeetTest, BoxesByCase) {
    struct Case {
        QString link;
        bool force;
        bool upgrading;
        const char* text;  // default text of the box; null: none
    };
    // A refused link also leaves its record in the trace log.
    CaptureLogger trace;
    // The provider holds a reference to the local trace, so it must be unset before trace is
    // destroyed. The guard below is declared after trace and therefore runs first, also when an
    // ASSERT leaves the test in the middle of the loop.
    ShellServices::setTraceLoggerProvider([&trace] { return &trace; });
    struct Unbind {
        ~Unbind() { ShellServices::setTraceLoggerProvider(nullptr); }
    } unbind;
    const std::string refused = "WebUrlMeet::webUrlProcess parse param failed\r\n!";
    // The second row fails because a join needs a nickname. The last two rows carry the same valid
    // link and differ in the flags alone: an upgrade under way gives a box, a forced update stops
    // the join without one.
    const Case cases[] = {
        {QStringLiteral("no marker"), false, false, "网页参数解析错误!"},
        {linkOf("cmd=1;roomNum=5"), false, false, "网页参数解析错误!"},
        {linkOf("cmd=4"), false, false, "客户端已启动!"},
        {linkOf("cmd=1;roomNum=5;nickname=A"), false, true, "程序升级中，不能进行会议"},
        {linkOf("cmd=1;roomNum=5;nickname=A"), true, false, nullptr},
    };
    for (const Case& c : cases) {
        // Boxes, joins and trace lines pile up over the loop, so they are emptied before the next
        // link; the counts below then belong to that link alone.
        boxes.clear();
        joins.clear();
        singletonReciver::getInstance()->setMustUpdate(c.force);
        singletonReciver::getInstance()->setUpgrading(c.upgrading);
        trace.lines.clear();
        meet.webUrlProcess(c.link);
        EXPECT_EQ(0, joins.count()) << c.link.toStdString();
        // The expected trace follows from the expected box: rows with the parse error text must
        // leave exactly one record, the others none. The null check comes first because the last
        // row has no text to convert.
        const bool parseRefused = c.text != nullptr && QString::fromUtf8(c.text) == QStringLiteral("网页参数解析错误!");
        EXPECT_EQ(parseRefused ? std::vector<std::string>{refused} : std::vector<std::string>{}, trace.lines)
            << c.link.toStdString();
        if (c.text == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(1u, boxes.size()) << c.link.toStdString();
            EXPECT_EQ(4, boxes[0].id);
            EXPECT_EQ(QString::fromUtf8(c.text), boxes[0].text);
        }
    }
}

TEST_F(WebUrlMeetTest, DevicesCommandAsksForWelcomeWhenSignedOut) {
    // The fixture does not watch this signal, so the spy is made here, before the link is
    // processed; a spy misses what was emitted earlier.
    QSignalSpy status(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange);
    meet.webUrlProcess(linkOf("cmd=6"));
    EXPECT_EQ(QStringList{"devices"}, log.calls);
    ASSERT_EQ(1, status.count());
    EXPECT_EQ(3, status.at(0).at(0).value<StatusChange>().status);
}

// Two links arrive while a meeting runs, so two questions are open together and each reply must
// remember its own link.
TEST_F(WebUrlMeetTest, InMeetingQuestionActsOnItsOwnLink) {
    log.login = true;
    log.inMeeting = true;
    meet.webUrlProcess(linkOf("cmd=1;roomNum=11;nickname=A"));
    meet.webUrlProcess(linkOf("cmd=1;roomNum=22;nickname=B"));
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(boxes[0].question);
    EXPECT_EQ(QStringLiteral("是否结束当前会议，加入新的会议？"), boxes[0].text);
    // Answered in reverse order on purpose of the check: were the waiting link kept in one shared
    // place, the second would have replaced the first, and accepting box 0 would join room 22
    // instead of 11.
    boxes[1].reply(1);  // the second is declined
    EXPECT_EQ(0, joins.count());
    boxes[0].reply(0);
    ASSERT_EQ(1, joins.count());
    EXPECT_EQ(11, joins.at(0).at(0).value<MeetingRequest>().roomNo);
    // A single closeMeeting shows that declining left the running meeting alone and accepting
    // ended it once.
    EXPECT_EQ(QStringList{"closeMeeting"}, log.calls);
}

TEST_F(WebUrlMeetTest, StartByNumberWithSameAccountRunsAtOnce) {
    log.login = true;
    log.account = QStringLiteral("a@x");
    meet.webUrlProcess(linkOf("cmd=3;roomNum=77;account=a@x"));
    ASSERT_EQ(1, starts.count());
    EXPECT_TRUE(starts.at(0).at(0).value<MeetingRequest>().flag);
    // The list is compared whole, so this also proves that no logout and no new sign-in took place
    // when the link names the account already signed in.
    EXPECT_EQ(QStringList{"room 77"}, log.calls);
    EXPECT_TRUE(meet.isWebUrlMeeting());
}

TEST_F(WebUrlMeetTest, OtherAccountAsksThenSignsInOnceAndRunsAfter) {
    log.login = true;
    log.account = QStringLiteral("me@x");
    meet.webUrlProcess(linkOf("cmd=2;account=A@x;accountPwd=pw"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].question);
    EXPECT_TRUE(boxes[0].text.contains("A@x"));
    // Until the question is answered the host is left untouched; the current user stays signed in.
    EXPECT_TRUE(log.calls.isEmpty());
    boxes[0].reply(0);
    // The order counts: the old account is logged out before the new sign-in begins, and the
    // command itself waits, as isPendingLogin() shows.
    EXPECT_EQ((QStringList{"cancelStartupShow", "logout", "signIn A@x pw"}), log.calls);
    EXPECT_TRUE(meet.isPendingLogin());
    // Plays the part of a completed sign-in. The pending command runs because the account now
    // matches the one in the link, and running it clears the pending state.
    log.account = QStringLiteral("A@x");
    meet.runPendingCommand();
    EXPECT_EQ(1, starts.count());
    EXPECT_FALSE(meet.isPendingLogin());
}

TEST_F(WebUrlMeetTest, PendingCommandDroppedWhenAnotherAccountSignsInOrSignInFails) {
    meet.webUrlProcess(linkOf("cmd=2;account=a@x;accountPwd=pw"));
    // Signed out, there is nobody to log out and nothing to ask, so the sign-in starts directly.
    EXPECT_EQ((QStringList{"cancelStartupShow", "signIn a@x pw"}), log.calls);
    log.login = true;
    log.account = QStringLiteral("other@x");
    // The sign-in ended with other@x while the link asked for a@x. The command is discarded, not
    // kept for a later sign-in.
    meet.runPendingCommand();
    EXPECT_EQ(0, starts.count());
    EXPECT_FALSE(meet.isPendingLogin());

    // Back to signed out, so that the second link takes the direct sign-in path again and does not
    // raise the question about switching accounts.
    log.login = false;
    meet.webUrlProcess(linkOf("cmd=2;account=a@x;accountPwd=pw"));
    meet.dropPendingCommand();
    log.login = true;
    log.account = QStringLiteral("a@x");
    // Even the right account starts nothing after dropPendingCommand(). The count checked next
    // covers both halves of the test.
    meet.runPendingCommand();
    EXPECT_EQ(0, starts.count());
}

TEST_F(WebUrlMeetTest, LoopbackHandOverPublishesThePortAndKeepsTheLastDatagram) {
    meet.start();
    ASSERT_TRUE(meet.listenerStarted());
    // With an empty application name the settings belong to the organization "WebUrl" as a whole,
    // which is where the port has to be found by whoever sends a link.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "WebUrl", QString());
    EXPECT_EQ(meet.port(), settings.value("port").toInt());
    EXPECT_NE(0, meet.port());

    QUdpSocket sender;
    QByteArray first = linkOf("cmd=1;roomNum=1;nickname=A").toUtf8();
    // The length 5 is needed: built from the pointer alone, the array would end at its leading
    // zero byte and add nothing to the link.
    QByteArray second = linkOf("cmd=1;roomNum=2;nickname=B").toUtf8() + QByteArray("\0junk", 5);
    sender.writeDatagram(first, QHostAddress::LocalHost, meet.port());
    sender.writeDatagram(second, QHostAddress::LocalHost, meet.port());
    sender.waitForBytesWritten(1000);
    // Read together only the last counts; read apart the last one still
    // ends the burst. Text ends at the first zero byte.
    while (joins.isEmpty() || joins.last().at(0).value<MeetingRequest>().roomNo != 2) ASSERT_TRUE(joins.wait(5000));
    const MeetingRequest last = joins.last().at(0).value<MeetingRequest>();
    EXPECT_EQ(2, last.roomNo);
    EXPECT_EQ(QStringLiteral("B"), last.text1);
}

// The listener is bound to 127.0.0.1 alone: a datagram for another loopback
// address of this computer never reaches it, one for 127.0.0.1 does, from
// whichever loopback address it comes.
TEST_F(WebUrlMeetTest, TheListenerIsBoundTo127001Only) {
    meet.start();
    ASSERT_TRUE(meet.listenerStarted());
    EXPECT_EQ(QHostAddress(QHostAddress::LocalHost), meet.listenAddress());

    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) << sender.errorString().toStdString();
    const QByteArray elsewhere = linkOf("cmd=1;roomNum=7;nickname=Elsewhere").toUtf8();
    const QByteArray here = linkOf("cmd=1;roomNum=8;nickname=Here").toUtf8();
    // Checking the written size shows that the datagram really left, so its absence later is due
    // to the listener's address.
    ASSERT_EQ(elsewhere.size(),
              sender.writeDatagram(elsewhere, QHostAddress(QStringLiteral("127.0.0.2")), meet.port()));
    ASSERT_EQ(here.size(), sender.writeDatagram(here, QHostAddress::LocalHost, meet.port()));
    // Loopback keeps the order: had the first arrived, it came before this.
    while (joins.isEmpty()) ASSERT_TRUE(joins.wait(5000));
    // Gives a join still waiting in the event queue the chance to appear before the count is
    // taken.
    QCoreApplication::processEvents();
    ASSERT_EQ(1, joins.count());
    EXPECT_EQ(8, joins.first().at(0).value<MeetingRequest>().roomNo);
    EXPECT_EQ(1, meet.processedLinks());
}

// Datagrams from another computer are dropped whatever they carry; those of
// this computer are taken, the last of a burst counting.
TEST_F(WebUrlMeetTest, LinksFromAnotherComputerAreDropped) {
    // The row starting with ::ffff: is an IPv4 address in IPv6 form; it must be judged by the
    // address inside it.
    const struct {
        const char* sender;
        bool taken;
    } cases[] = {
        {"192.0.2.7", false}, {"10.1.2.3", false}, {"2001:db8::1", false}, {"::ffff:192.0.2.9", false},
        {"127.0.0.1", true},  {"127.0.0.2", true}, {"::1", true},
    };
    // processedLinks() keeps counting over the loop, so the expected value is a running total: 0
    // after the four foreign senders, then 1, 2 and 3.
    int processed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        QNetworkDatagram datagram(linkOf("cmd=1;roomNum=5;nickname=X").toUtf8());
        datagram.setSender(QHostAddress(QString::fromLatin1(c.sender)), 40000);
        meet.handleDatagrams({datagram});
        if (c.taken) ++processed;
        EXPECT_EQ(processed, meet.processedLinks());
    }
    // A dropped datagram after a good one leaves the good one to count.
    QNetworkDatagram good(linkOf("cmd=1;roomNum=6;nickname=Good").toUtf8());
    good.setSender(QHostAddress::LocalHost, 40000);
    QNetworkDatagram bad(linkOf("cmd=1;roomNum=9;nickname=Bad").toUtf8());
    bad.setSender(QHostAddress(QStringLiteral("192.0.2.7")), 40000);
    joins.clear();
    // The foreign datagram stands last on purpose: senders must be filtered before the last one is
    // picked, or room 6 would be lost.
    meet.handleDatagrams({good, bad});
    ASSERT_EQ(1, joins.count());
    EXPECT_EQ(6, joins.first().at(0).value<MeetingRequest>().roomNo);
}

// Only datagrams from a socket of this user count: the kernel's table (here
// a fixture naming the two real senders' ports) tells whose the sender is.
TEST_F(WebUrlMeetTest, DatagramsFromAnotherUsersSocketAreDropped) {
    meet.start();
    ASSERT_TRUE(meet.listenerStarted());
    QUdpSocket stranger;
    QUdpSocket own;
    ASSERT_TRUE(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ASSERT_TRUE(own.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QTemporaryDir tables;
    {
        // The inner block closes the stream, and so flushes the rows to disk, before the listener
        // is told to use the folder.
        std::ofstream udp(tables.filePath("udp").toStdString());
        udp << "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
        const struct {
            quint16 port;
            unsigned uid;
        } rows[] = {{stranger.localPort(), static_cast<unsigned>(getuid()) + 1},
                    {own.localPort(), static_cast<unsigned>(getuid())}};
        int sl = 0;
        for (const auto& r : rows) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "%4d: 0100007F:%04X 00000000:0000 07 00000000:00000000 00:00000000 00000000 %5u 0 1 2 0 0\n",
                          sl++, r.port, r.uid);
            udp << line;
        }
    }
    // Has to come before the first datagram is sent, so that both senders are looked up in the
    // fixture.
    meet.setUdpTableFolder(tables.path().toStdString());
    const QByteArray bad = linkOf("cmd=1;roomNum=41;nickname=Stranger").toUtf8();
    const QByteArray good = linkOf("cmd=1;roomNum=42;nickname=Own").toUtf8();
    ASSERT_EQ(bad.size(), stranger.writeDatagram(bad, QHostAddress::LocalHost, meet.port()));
    ASSERT_EQ(good.size(), own.writeDatagram(good, QHostAddress::LocalHost, meet.port()));
    // Loopback keeps the order: had the first been taken, it came before this.
    while (joins.isEmpty()) ASSERT_TRUE(joins.wait(5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(1, joins.count());
    EXPECT_EQ(42, joins.first().at(0).value<MeetingRequest>().roomNo);
    EXPECT_EQ(1, meet.processedLinks());
}

// velmorastarter hands a link to the running program: the real listener
// reads it, UTF-8 and 4 KiB intact.
TEST_F(WebUrlMeetTest, TheLauncherHandsALinkToTheRunningProgram) {
    // The test plays the running program: it holds the guard, and the listener is up, before the
    // launcher starts.
    RunGuard running(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    ASSERT_TRUE(running.tryToRun());
    meet.start();
    ASSERT_TRUE(meet.listenerStarted());
    QString nickname = QStringLiteral("\u4E2D\u6587 ");
    const QString head = QStringLiteral("cmd=1;roomNum=43;nickname=");
    while (linkOf(head + nickname + "x").toUtf8().size() <= 4096) nickname += "x";
    // The loop stops when one more letter would push the link past 4096 bytes, so it ends at or
    // slightly below that size. The check after this makes sure it really is a long one.
    const QByteArray link = linkOf(head + nickname).toUtf8();
    ASSERT_GT(link.size(), 4000);
    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(QString::fromStdString(testpaths::BinDir("/velmorastarter")), {QString::fromUtf8(link)});
    // wait() reports only signals that arrive while it runs, so the second condition accepts a
    // join that was already recorded.
    ASSERT_TRUE(joins.wait(20000) || !joins.isEmpty());
    ASSERT_TRUE(launcher.waitForFinished(20000));
    EXPECT_EQ(0, launcher.exitCode());
    ASSERT_EQ(1, joins.count());
    const MeetingRequest request = joins.first().at(0).value<MeetingRequest>();
    EXPECT_EQ(43, request.roomNo);
    EXPECT_EQ(nickname, request.text1);
}

}  // namespace
