// Inviting users to the meeting one is in: the IM invitations go out in
// batches of 100 ids through the local IM server, each after the answer to
// the one before, and reach the invitees as meeting invitations.
#include <QSignalSpy>

#include "actions/confdatacontainer.h"
#include "conference/confrecords.h"
#include "config/confconfig.h"
#include "im/vlmeetingstatus.h"
#include "imfacadefixture.h"
#include "invite/meetinginviteuserimpl.h"
#include "shell/loginusermgr.h"
#include "vlclock/vlmanualclock.h"

using namespace imfacade;

namespace {

constexpr uint kInviteRoom = 3000000001u;
constexpr int kInviteRoomNumber = 77;

// Two ends share one test peer. Bob, signed in through the base fixture, is the inviter, and Alice
// has an ImMicroservice of her own that notes each chat message in m_heard. A test thus sees both
// what the inviter reports and what an invitee receives.
class InviteUsersOverImTest : public ImWorld {
public:
    void SetUp() override {
        ImWorld::SetUp();
        startPeer();
        signIn(kBob, "bob-demo");
        ImServiceContext ctx;
        ctx.isLogin = [] { return true; };
        // Alice's service takes its identity from this context, while LoginUserMgr below names
        // Bob; that is how two users fit in one process.
        ctx.userId = [] { return kAlice; };
        m_alice = std::make_unique<ImMicroservice>(ctx);
        m_alice->setServerInfo(QString::fromLatin1(ImPeer::md5Hex("alice-demo")), "127.0.0.1", m_peer->port());
        m_alice->connectToServer(3);
        bool in = false;
        m_alice->userLogin(QString::fromLatin1(ImPeer::md5Hex("alice-demo")), 3, false,
                           [&](Im::ImResponseStatus s, const Im::User::UserLoginRsp&) { in = s == 0; });
        ASSERT_TRUE(waitFor([&] { return in; }));
        QObject::connect(m_alice.get(), &ImMicroservice::sgl_reciveChatMsg,
                         [this](bool, const Im::User::IMMsgData& m, quint16) {
                             m_heard.push_back({m.msg_type(), m.src_user_id(), m.meeting_id(), m.msg_source()});
                         });
        // The singletons outlive a test, so they are created only once and TearDown must put their
        // values back.
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(kBob);
        LoginUserMgr::getInstance()->loginUser()->setDisplayName(QStringLiteral("Bob Demo"));
        if (VlMeetingStatus::getInstance() == nullptr) VlMeetingStatus::createInstance();
        VlMeetingStatus::getInstance()->setIsInMeeting(true);
        VlMeetingStatus::getInstance()->setCurRoomId(kInviteRoom);
        m_coreConfig.InitConfig();
        m_container.Init(nullptr, nullptr, &m_coreConfig, nullptr, nullptr, nullptr);
        RoomInfo room;
        room.RoomID = kInviteRoom;
        // The invitation carries this number as its meeting id, not RoomID: the first test expects
        // 77, not 3000000001.
        room.LoginRoomNo = kInviteRoomNumber;
        room.Name = u"Plan";
        m_container.SetCurrentRoom(room);
    }
    // Clears the user, room and meeting flag from the shared singletons, then drops Alice's
    // service before the base class takes its own parts down.
    void TearDown() override {
        VlMeetingStatus::getInstance()->setIsInMeeting(false);
        VlMeetingStatus::getInstance()->setCurRoomId(0);
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        m_alice.reset();
        ImWorld::TearDown();
    }

    struct Heard {
        int type = 0;
        quint64 src = 0;
        quint64 meetingId = 0;
        int source = 0;
    };
    std::unique_ptr<ImMicroservice> m_alice;
    std::vector<Heard> m_heard;
    CConfConfig m_coreConfig;
    CConfDataContainer m_container;
};

TEST_F(InviteUsersOverImTest, TwoHundredFiftyIdsGoInThreeBatches) {
    // Alice stands first in each batch; the others are made-up ids.
    QList<quint64> ids;
    // The indexes 0, 100 and 200 become Alice, so batches of 100, 100 and 50 ids each hold her
    // once. Three messages to her therefore prove three batches, and repeated ids must not be
    // merged across the list.
    for (int i = 0; i < 250; ++i) ids << (i % 100 == 0 ? kAlice : quint64(900000 + i));
    MeetingInviteUserImpl inviter;
    inviter.setContainer(&m_container);
    QSignalSpy finished(&inviter, &MeetingInviteUserImpl::sigInviteFinished);
    inviter.inviteUsers(kInviteRoom, {}, ids, QDateTime::currentDateTimeUtc(), QString());
    // The end signal comes from the inviter and the messages arrive at Alice's service, so neither
    // may be taken as a sign of the other; the wait asks for both.
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0 && m_heard.size() >= 3; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(m_heard.size(), 3u);
    for (const Heard& h : m_heard) {
        EXPECT_EQ(h.type, 256);
        EXPECT_EQ(h.src, kBob);
        EXPECT_EQ(h.meetingId, quint64(kInviteRoomNumber));
        EXPECT_EQ(h.source, 2);
    }
}

TEST_F(InviteUsersOverImTest, WithTheServerGoneTheInvitationStillEnds) {
    MeetingInviteUserImpl inviter;
    inviter.setContainer(&m_container);
    inviter.setImTimeoutMs(200);
    QSignalSpy finished(&inviter, &MeetingInviteUserImpl::sigInviteFinished);
    m_peer.reset();  // nobody answers any more
    inviter.inviteUsers(kInviteRoom, {}, {kAlice}, QDateTime::currentDateTimeUtc(), QString());
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }, 20000));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(InviteUsersOverImTest, AnUnansweredInvitationEndsTheImChannelAtItsTimeOut) {
    // The server relays the invitation but its answer to the inviter is lost:
    // only the inviter's own time-out can end the IM channel.
    VLManualClock clock;
    // The inviter is built while the manual clock exists, and its time-out then moves only with
    // advance().
    MeetingInviteUserImpl inviter;
    inviter.setContainer(&m_container);
    inviter.setImTimeoutMs(5000);
    QSignalSpy finished(&inviter, &MeetingInviteUserImpl::sigInviteFinished);
    // Both ids fit in one batch, so the single dropped reply is the only answer the inviter waits
    // for.
    m_peer->shaping().dropReplies = 1;
    inviter.inviteUsers(kInviteRoom, {}, {kAlice, kAlice + 1}, QDateTime::currentDateTimeUtc(), QString());
    // Once Alice has the message the server has handled the request, so what remains open is only
    // the lost answer.
    ASSERT_TRUE(waitFor([&] { return !m_heard.empty(); }, 20000));
    EXPECT_EQ(finished.count(), 0);
    // With a limit of 5000 ms nothing may end at 4999; the one further millisecond reaches the
    // limit exactly.
    clock.advance(4999);
    EXPECT_EQ(finished.count(), 0);
    clock.advance(1);
    EXPECT_EQ(finished.count(), 1);
    // An answer that comes after all changes nothing.
    clock.advance(10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    // Still one message after the time-out: the invitation is not sent again.
    EXPECT_EQ(m_heard.size(), 1u);
}

}  // namespace
