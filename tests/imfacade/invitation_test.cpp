// Meeting invitations between two clients through the local IM server: Alice
// (a bare IM connection) invites Bob (the program: facade, contacts table
// and the invitation handler with its dialog, offscreen).
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include "../support/topsidestub.h"
#include "im/meetingcall.h"
#include "im/meetingcalldialog.h"
#include "im/vlmeetingstatus.h"
#include "imfacadefixture.h"
#include "shell/meetingrecords.h"
#include "shell/vlsignaler.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

using namespace imfacade;

namespace {

// This is 4294967373, past 32 bits. Messages must carry it whole, while the join request holds
// only the low 32 bits, 77.
constexpr quint64 kMeeting = (quint64(1) << 32) + 77;

// One chat message as Alice's connection received it. The content stays as raw bytes so that
// answers can be compared exactly.
struct Heard {
    quint64 src = 0;
    quint64 dest = 0;
    int type = 0;
    quint64 meetingId = 0;
    QByteArray content;
};

}  // namespace

// Puts both ends of an invitation in one process. Bob is signed in through the facade and owns the
// invitation handler with its dialog; Alice has only a connection, and what she receives is
// collected in m_heard. Messages move only while the event loop runs, so tests wait for something
// visible. To show that something did not happen, they first wait for a later message or round
// trip.
class InvitationTest : public ImWorld {
public:
    void SetUp() override {
        ImWorld::SetUp();
        startPeer();
        signIn(kBob, "bob-demo");
        m_call = std::make_unique<meetingCall>();
        ImServiceContext ctx;
        ctx.isLogin = [] { return true; };
        ctx.userId = [this] { return m_aliceId; };
        m_alice = std::make_unique<ImMicroservice>(ctx);
        // The connection needs the password hash and the address before connectToServer. The same
        // hash is passed again at login.
        m_alice->setServerInfo(QString::fromLatin1(ImPeer::md5Hex("alice-demo")), "127.0.0.1", m_peer->port());
        m_alice->connectToServer(3);
        bool in = false;
        m_alice->userLogin(QString::fromLatin1(ImPeer::md5Hex("alice-demo")), 3, false,
                           [&](Im::ImResponseStatus s, const Im::User::UserLoginRsp&) { in = s == 0; });
        ASSERT_TRUE(waitFor([&] { return in; }));
        QObject::connect(m_alice.get(), &ImMicroservice::sgl_reciveChatMsg,
                         [this](bool, const Im::User::IMMsgData& m, quint16) {
                             m_heard.push_back({m.src_user_id(), m.dest_user_id(), m.msg_type(), m.meeting_id(),
                                                QByteArray::fromStdString(m.msg_content())});
                         });
    }
    void TearDown() override {
        // The handler and its dialog go first, then Alice's connection, and the base class then
        // logs Bob out and stops the server both were connected to.
        m_call.reset();
        m_alice.reset();
        ImWorld::TearDown();
    }

    // The sender decides the connection: Alice uses her own, anyone else goes through the
    // program's service. That lets a test have Bob invite himself.
    void invite(quint64 from = kAlice, quint64 to = kBob) {
        ImMeetingInviteData data;
        data.msgType = 256;
        data.srcUserId = from;
        data.srcUserDeviceType = 3;
        data.msgSource = 2;
        data.meetingId = kMeeting;
        data.inviterName = QStringLiteral("Alice Demo");
        data.inviterEmail = QStringLiteral("alice@demo.velmora.test");
        data.inviteeIds = {to};
        data.meetingTopic = QStringLiteral("Weekly");
        if (from == kAlice) {
            ASSERT_TRUE(m_alice->inviteMeeting(data, nullptr));
        } else {
            ASSERT_TRUE(ImBizService::getInstance()->inviteMeeting(&data));
        }
    }
    // Type 0 is an ordinary chat message, which tests use as a marker: it travels behind what
    // Alice sent before, so its arrival shows that the earlier messages have come too.
    void aliceSends(int type, const QByteArray& content, quint64 to = kBob) {
        ImSendMsgData m;
        m.msgType = type;
        m.srcUserId = kAlice;
        m.destUserId = to;
        m.msgSource = 2;
        m.msgContent = content;
        ASSERT_NE(m_alice->sendChatMsg(m, nullptr), 0u);
    }
    // A round trip of Bob's connection: whatever Bob wrote before has reached
    // the server once it returns.
    void bobBarrier() {
        bool done = false;
        auto c = QObject::connect(ImBizService::getInstance(), &ImBizService::sgl_getUnreadMsg,
                                  [&](bool, Im::User::MsgGetUnreadRsp&) { done = true; });
        ASSERT_TRUE(ImBizService::getInstance()->getUnreadMsg());
        ASSERT_TRUE(waitFor([&] { return done; }));
        // The handler refers to the local flag, and the service outlives this call, so the
        // connection must end here.
        QObject::disconnect(c);
    }
    MeetingCallDialog* dialog() const { return m_call->dialog(); }

    quint64 m_aliceId = kAlice;
    std::unique_ptr<meetingCall> m_call;
    std::unique_ptr<ImMicroservice> m_alice;
    std::vector<Heard> m_heard;
};

TEST_F(InvitationTest, InvitationShowsTheDialogInTheCorner) {
    invite();
    ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
    EXPECT_EQ(dialog()->size(), QSize(450, 196));
    EXPECT_TRUE(dialog()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt::SubWindow consists of several bits and shares one with Qt::Dialog. testFlag asks for the
    // complete value, where a plain & would already be true for a dialog.
    EXPECT_FALSE(dialog()->windowFlags().testFlag(Qt::SubWindow));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() and bottom() are the last pixel inside the area. On an 800 by 600 area at the
    // origin they are 799 and 599, so the dialog is expected at 349, 403.
    EXPECT_EQ(dialog()->pos(), QPoint(area.right() - 450, area.bottom() - 196));
    EXPECT_EQ(dialog()->acceptButton()->text(), QString::fromUtf8("接受"));
    EXPECT_EQ(dialog()->refuseButton()->text(), QString::fromUtf8("拒绝"));
    EXPECT_EQ(dialog()->textLabel()->text(), QString::fromUtf8("邀请你进入视频会议，是否现在加入？"));
    EXPECT_EQ(dialog()->nameLabel()->text(), QStringLiteral("Alice Demo"));
    EXPECT_EQ(dialog()->portraitLabel()->text(), QStringLiteral("A"));
    ASSERT_NE(dialog()->titleBar()->titleLabel(), nullptr);
    EXPECT_EQ(dialog()->titleBar()->titleLabel()->text(), QString::fromUtf8("会议邀请"));
    // The title bar can neither close nor minimise the dialog.
    EXPECT_FALSE(dialog()->titleBar()->exitButton() && dialog()->titleBar()->exitButton()->isVisible());
    EXPECT_TRUE(m_call->answerTimer()->isActive());
    EXPECT_EQ(m_call->answerTimer()->interval(), 90000);
}

// The content is a protobuf message of two numbers. 08 03 is field 1, the device type 3, and 10
// followed by a byte is field 2, the answer: 0 refused, 1 accepted, 3 no answer. A refusal must
// write its zero out rather than leave the field away.
TEST_F(InvitationTest, AnswersReachTheInviterAsExactBytes) {
    struct Case {
        const char* name;
        // Takes the fixture as a parameter because the table is built before any round runs. The
        // lambdas reach its members through that pointer, which is why those members are public.
        std::function<void(InvitationTest*)> act;
        bool inMeeting;
        QByteArray content;
        QStringList hub;  // close request and join request, in order
    };
    const Case cases[] = {
        {"accept", [](InvitationTest* t) { t->dialog()->acceptButton()->click(); }, false, "08 03 10 01", {"join:77"}},
        {"accept in a meeting",
         [](InvitationTest* t) { t->dialog()->acceptButton()->click(); },
         true,
         "08 03 10 01",
         {"close", "join:77"}},
        {"refuse", [](InvitationTest* t) { t->dialog()->refuseButton()->click(); }, false, "08 03 10 00", {}},
        {"no answer", [](InvitationTest* t) { t->m_call->answerTimer()->setInterval(10); }, false, "08 03 10 03", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m_heard.clear();
        m_inMeeting = k.inMeeting;
        QStringList hub;
        auto c1 =
            QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest, [&] { hub << "close"; });
        auto c2 = QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest,
                                   [&](MeetingRequest r) { hub << QStringLiteral("join:%1").arg(r.roomNo); });
        invite();
        ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
        k.act(this);
        ASSERT_TRUE(waitFor([&] { return !m_heard.empty(); }));
        // The signaler is shared by the whole process while hub lives for one round, so both
        // connections must end within the round.
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        // The handler serves the next round too and must not keep the 10 ms interval.
        m_call->answerTimer()->setInterval(meetingCall::kAnswerTimeoutMs);
        EXPECT_FALSE(dialog()->isVisible());
        EXPECT_FALSE(m_call->answerTimer()->isActive());
        // m_heard was cleared at the start of the round, so this also catches an answer sent
        // twice.
        ASSERT_EQ(m_heard.size(), 1u);
        EXPECT_EQ(m_heard[0].type, 257);
        EXPECT_EQ(m_heard[0].src, kBob);
        EXPECT_EQ(m_heard[0].dest, kAlice);
        EXPECT_EQ(m_heard[0].meetingId, kMeeting);
        EXPECT_EQ(m_heard[0].content.toHex(' '), k.content);
        EXPECT_EQ(hub, k.hub);
    }
}

TEST_F(InvitationTest, AcceptWhileTheMeetingWindowIsBeingMadeDoesNothing) {
    m_inMeeting = true;
    m_creatingUi = true;
    invite();
    ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
    QSignalSpy join(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest);
    // Read once the invitation has been shown, so that only messages sent after the click can
    // raise it.
    const int sent = m_peer->requestCount(0x400);
    dialog()->acceptButton()->click();
    // Without this round trip the unchanged count would prove little, since an answer might still
    // be on its way to the server.
    bobBarrier();
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(join.count(), 0);
    EXPECT_EQ(m_peer->requestCount(0x400), sent);
}

TEST_F(InvitationTest, SecondInvitationGetsABusyAnswerAndLeavesTheDialog) {
    invite();
    ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
    invite();
    ASSERT_TRUE(waitFor([&] { return !m_heard.empty(); }));
    EXPECT_EQ(m_heard[0].content.toHex(' '), QByteArray("08 03 10 02"));
    EXPECT_EQ(m_heard[0].type, 257);
    // Unlike the other answers, the busy one carries no meeting id. The first invitation stays
    // open with its timer running.
    EXPECT_EQ(m_heard[0].meetingId, 0u);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(m_call->answerTimer()->isActive());
}

TEST_F(InvitationTest, CloseMessagesCloseOnlyTheInvitersDialogAndStopItsTimer) {
    invite();
    ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
    // From someone else: the dialog stays (Bob's own account sends it here).
    ImSendMsgData other;
    other.msgType = 259;
    other.srcUserId = kBob;
    other.destUserId = kBob;
    ASSERT_NE(ImBizService::getInstance()->sendChatMsg(&other), 0u);
    bobBarrier();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog()->isVisible());
    for (int type : {259, 264}) {
        SCOPED_TRACE(type);
        // In the first round the dialog is still open from above, which also shows that Bob's
        // message did not close it. The second round needs a new invitation.
        if (!dialog()->isVisible()) {
            invite();
            ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
        }
        aliceSends(type, QByteArray());
        ASSERT_TRUE(waitFor([&] { return !dialog()->isVisible(); }));
        EXPECT_FALSE(m_call->answerTimer()->isActive());
    }
}

TEST_F(InvitationTest, IgnoredInvitationsAndFailedJoin) {
    // Bob's own invitation.
    invite(kBob, kBob);
    bobBarrier();
    // The first round trip shows that the server has Bob's invitation; the second gives the copy
    // it sends back time to arrive before the dialog is checked.
    bobBarrier();
    EXPECT_FALSE(dialog()->isVisible());
    // The meeting whose window is open.
    VlMeetingStatus* status =
        VlMeetingStatus::getInstance() ? VlMeetingStatus::getInstance() : VlMeetingStatus::createInstance();
    // Here false goes together with an open meeting window. The room number is the full meeting
    // id, not its low 32 bits. The status object is shared, so both values are put back
    // afterwards.
    status->setMeetingUIStatus(false);
    status->setCurRoomNo(QString::number(kMeeting));
    invite();
    aliceSends(0, "marker");  // reaches Bob after the invitation
    QSignalSpy chat(ImBizService::getInstance(), &ImBizService::sgl_reciveChatMsg);
    ASSERT_TRUE(waitFor([&] { return chat.count() >= 1; }));
    EXPECT_FALSE(dialog()->isVisible());
    status->setMeetingUIStatus(true);
    status->setCurRoomNo(QString());
    // A failed join closes the dialog without an answer.
    invite();
    ASSERT_TRUE(waitFor([&] { return dialog()->isVisible(); }));
    const int sent = m_peer->requestCount(0x400);
    emit VLSignaler::getInstance()->sig_meeting_joinResponse(MeetingResponse(false, QStringLiteral("no")));
    // The signal is handled during the emit, so the dialog must be closed already, without a wait.
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_FALSE(m_call->answerTimer()->isActive());
    bobBarrier();
    EXPECT_EQ(m_peer->requestCount(0x400), sent);
}

// Answers 0, 1 and 2 are passed on as a signal, 3 only shows a box, and an unknown 7 does neither.
// In the box the line feed of the remark becomes a space and the name is cut to 17 characters plus
// "...", 20 in all.
TEST_F(InvitationTest, InviterSeesRefusalsBusyAndSilence) {
    // Alice is Bob's friend with a long remark holding a line feed.
    Im::User::FriendInfo alice;
    alice.set_user_id(kAlice);
    alice.set_email("alice@demo.velmora.test");
    alice.set_remark_name("Line1\nLine2 very long name here");
    alice.set_fstate(1);
    // Removes any entry for Alice the sign-in stored, so that the one with the long remark is the
    // one found.
    ImTblDevice::getInstance()->deleteFriendByUserID(kAlice);
    ASSERT_TRUE(ImTblDevice::getInstance()->insertLinkman(alice));
    struct Case {
        int answer;
        int emitted;
        const char* text;  // empty: no box
    };
    const Case cases[] = {
        {0, 1, "Line1 Line2 very ...已拒绝了你的会议邀请。"},
        {1, 1, ""},
        {2, 1, "Line1 Line2 very ...忙碌中，请稍后重试。"},
        {3, 0, "Line1 Line2 very ...未响应你的会议邀请，请重试。"},
        {7, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        m_boxes.clear();
        QSignalSpy answered(m_call.get(), &meetingCall::sgl_inviteerRspMeetingReq);
        QSignalSpy chat(ImBizService::getInstance(), &ImBizService::sgl_reciveChatMsg);
        Im::User::MeetingInviteRsp rsp;
        rsp.set_device_type(3);
        rsp.set_answer(k.answer);
        aliceSends(257, QByteArray::fromStdString(rsp.SerializeAsString()));
        // Waits for the raw chat message, which also comes for answers that give no signal of
        // their own, so the count of zero below is meaningful.
        ASSERT_TRUE(waitFor([&] { return chat.count() == 1; }));
        EXPECT_EQ(answered.count(), k.emitted);
        if (*k.text == 0) {
            EXPECT_TRUE(m_boxes.empty());
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].info.text, QString::fromUtf8(k.text));
        EXPECT_EQ(m_boxes[0].info.okText, QString::fromUtf8("好的"));
        EXPECT_EQ(m_boxes[0].info.title, QStringLiteral("Velmora"));
        EXPECT_TRUE(m_boxes[0].modal);
    }
    // An answer meant for someone else is not Bob's business.
    m_boxes.clear();
    QSignalSpy chat(ImBizService::getInstance(), &ImBizService::sgl_reciveChatMsg);
    Im::User::MeetingInviteRsp rsp;
    rsp.set_answer(0);
    aliceSends(257, QByteArray::fromStdString(rsp.SerializeAsString()), kCarol);
    aliceSends(0, "marker");
    ASSERT_TRUE(waitFor([&] { return chat.count() >= 1; }));
    EXPECT_TRUE(m_boxes.empty());
}

namespace {

// What reached the application's blocking box.
QStringList g_modalBox;

}  // namespace

// The program's own hook hands the answer box, with its button text, to the
// application's blocking box.
TEST_F(InvitationTest, TheProgramShowsTheAnswerInItsBlockingBoxWithItsButton) {
    // The fixture's hooks are saved, a reset brings back the program's own, and then the fixture's
    // return with only execNotice exchanged. The other hooks must stay, since they tell the
    // program that Bob is signed in.
    ImShellHooks fixture = ImShellHooks::instance();
    ImShellHooks::reset();
    const ImShellHooks program = ImShellHooks::instance();
    ImShellHooks::instance() = fixture;
    ImShellHooks::instance().execNotice = program.execNotice;
    // A local class cannot use the test's local variables, so the box leaves its texts in a
    // file-level list.
    struct BlockingBox : TopSideStub {
        void execMessageBox(const QString& title, const QString& text, const QString& button) override {
            g_modalBox = QStringList{title, text, button};
        }
    } top;
    TopSide::install(&top);
    g_modalBox.clear();
    QSignalSpy chat(ImBizService::getInstance(), &ImBizService::sgl_reciveChatMsg);
    Im::User::MeetingInviteRsp rsp;
    rsp.set_device_type(3);
    rsp.set_answer(2);
    aliceSends(257, QByteArray::fromStdString(rsp.SerializeAsString()));
    const bool heard = waitFor([&] { return chat.count() == 1; });
    // Uninstalled before the first fatal check, because a failing ASSERT leaves the function and
    // would keep a pointer to a destroyed local object installed.
    TopSide::install(nullptr);
    ASSERT_TRUE(heard);
    ASSERT_EQ(g_modalBox.size(), 3);
    EXPECT_EQ(g_modalBox[0], QStringLiteral("Velmora"));
    // Only the ending is compared, because the name in front depends on what the contacts table
    // holds for Alice.
    EXPECT_TRUE(g_modalBox[1].endsWith(QString::fromUtf8("忙碌中，请稍后重试。")));
    EXPECT_EQ(g_modalBox[2], QString::fromUtf8("好的"));
    EXPECT_TRUE(m_boxes.empty());
}
