// The contacts controller over the local IM server: deleting after the
// question (Cancel sends nothing; OK sends relation 2 with the full id and
// closes the detail window of that contact, and the reload that follows drops
// it from the lists; an unsent request says so), and
// starting a meeting that invites the contact once, whatever answer comes.
#include <QSignalSpy>

#include "../msgbox/msgboxtestkit.h"
#include "actions/confdatacontainer.h"
#include "conference/confrecords.h"
#include "config/confconfig.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/contactsdetailimpl.h"
#include "contacts/imchatimpl.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "im/vlmeetingstatus.h"
#include "imfacadefixture.h"
#include "invite/meetinginviteuserimpl.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"

using namespace imfacade;

namespace {

// 4294967303, which would become 7 if any step on the way cut it to 32 bits. Comparing against the
// full value therefore finds such a cut.
constexpr quint64 kWideFriend = (quint64(1) << 32) + 7;

// Creates the contacts manager and the detail window manager before any sign-in. Signing in is
// left to the derived fixtures and tests, because some act as alice and others as Bob.
class ContactsPageTest : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        m_mgr = ImContactsMgr::createInstance();
        m_win = VlContactsDetailWinMgr::createInstance();
    }
    void TearDown() override {
        // A box left open by a failed test would otherwise be found by the next test's Shown() and
        // taken for its own.
        MessageboxManage::getInstance()->closeAll();
        msgboxtest::Flush();
        // The managers go in the reverse order of their creation, and before the service and
        // server they work with are taken down.
        VlContactsDetailWinMgr::destroyInstance();
        ImContactsMgr::destroyInstance();
        ImWorld::TearDown();
    }
    // alice's friends: Bob, carol and "ann" under an id wider than 32 bits.
    void startAsAlice() {
        ImPeerConfig c = demoConfig();
        ImPeerFriend f;
        f.userId = kAlice;
        f.friendId = kWideFriend;
        f.timestamp = 3;
        f.remarkName = QStringLiteral("ann");
        c.friends.append(f);
        startPeer(c);
        signIn(kAlice, "alice-demo");
        // Two friends from the demo configuration and the one added here. Tests look contacts up
        // in this list straight away, so it must be complete first.
        ASSERT_TRUE(waitFor([&] { return m_mgr->allContactsModel()->count() == 3; }));
    }
    // Reads the last request with command 0x204, the change of a relation. If none was sent, the
    // message may hold no user, so the size is checked before an id is read.
    Im::User::FriendModRelationReq lastRelation() const {
        Im::User::FriendModRelationReq req;
        req.ParseFromString(m_peer->lastRequestBody(0x204).toStdString());
        return req;
    }
    ImContactsMgr* m_mgr = nullptr;
    VlContactsDetailWinMgr* m_win = nullptr;
};

}  // namespace

// Cancel has to come first, since the contact must still exist for the second question. The spies
// span both rounds: zero after Cancel, then exactly one after OK.
TEST_F(ContactsPageTest, DeletingAsksFirst) {
    startAsAlice();
    ImContactsImpl* impl = m_mgr->contactsImpl();
    QSignalSpy deleted(VLSignaler::getInstance(), &VLSignaler::sig_contactsDelete);
    struct Case {
        const char* name;
        MessageBoxReply reply;
        bool sent;
    };
    const QList<Case> cases = {{"Cancel sends nothing", MessageBoxReplyNo, false},
                               {"OK sends relation 2 with the full id", MessageBoxReplyYes, true}};
    // The window shows the very contact that is to be deleted; only then is its closing expected.
    m_win->setContactById(kWideFriend, false);
    m_win->setShowState(true);
    QSignalSpy closed(m_win, &VlQuickWinMgr::signalClose);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = m_peer->requestCount(0x204);
        impl->removeContacts(kWideFriend);
        MeessageBoxCell* box = nullptr;
        // The question does not block removeContacts(); it is picked up here once it is on screen,
        // and the pointer is set inside the waiting condition.
        ASSERT_TRUE(waitFor([&] { return (box = msgboxtest::Shown()) != nullptr; }));
        EXPECT_EQ(box->text(), QString::fromUtf8("确定将该ann从联系人中删除？"));
        (c.reply == MessageBoxReplyYes ? box->yesButton() : box->noButton())->click();
        msgboxtest::Flush();
        if (!c.sent) {
            // Gives a request sent by mistake the chance to reach the server before its count is
            // compared.
            QCoreApplication::processEvents();
            EXPECT_EQ(m_peer->requestCount(0x204), before);
            EXPECT_EQ(deleted.count(), 0);
            EXPECT_EQ(closed.count(), 0);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x204) == before + 1; }));
        const Im::User::FriendModRelationReq req = lastRelation();
        ASSERT_EQ(req.user_id_size(), 1);
        // The request must carry the wide id whole, and the delete signal checked below must as
        // well.
        EXPECT_EQ(req.user_id(0), kWideFriend);
        EXPECT_EQ(req.fstate(), 2);
        ASSERT_EQ(deleted.count(), 1);
        EXPECT_EQ(deleted.first().at(0).toULongLong(), kWideFriend);
        // Already closed when the request has arrived, without waiting for the reload. The test
        // with another contact's window relies on the same moment.
        EXPECT_EQ(closed.count(), 1);
        // The server's word that the list changed brings a reload without
        // the contact; the others stay.
        EXPECT_TRUE(waitFor([&] { return !m_mgr->allContactsModel()->containsUser(kWideFriend); }));
        // The second list is fed by the same reload and has to drop the contact too.
        EXPECT_FALSE(m_mgr->velmoraContactsModel()->containsUser(kWideFriend));
        EXPECT_TRUE(m_mgr->allContactsModel()->containsUser(kBob));
        EXPECT_EQ(m_mgr->allContactsModel()->count(), 2);
    }
}

// The question names the contact as its row does, also one without a remark
// name (carol: her account's name).
TEST_F(ContactsPageTest, DeletionQuestionNamesTheContactAsItsRowDoes) {
    startAsAlice();
    const struct {
        quint64 id;
        const char* name;
    } cases[] = {{kWideFriend, "ann"}, {kBob, "Bob"}, {kCarol, "Carol Demo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's name is compared without blanks around it, while the question must contain
        // exactly the bare name.
        EXPECT_EQ(m_mgr->allContactsModel()->modelDataById(c.id)->remarkName().trimmed(), QString::fromUtf8(c.name));
        m_mgr->contactsImpl()->removeContacts(c.id);
        MeessageBoxCell* box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = msgboxtest::Shown()) != nullptr; }));
        EXPECT_EQ(box->text(), QString::fromUtf8("确定将该%1从联系人中删除？").arg(QString::fromUtf8(c.name)));
        // Answering No closes the box and keeps the contact, so the next round finds only its own
        // question.
        box->noButton()->click();
        msgboxtest::Flush();
    }
    // Three questions, all declined: not one request may have gone out.
    EXPECT_EQ(m_peer->requestCount(0x204), 0);
}

TEST_F(ContactsPageTest, DeletingAnotherContactLeavesTheDetailWindow) {
    startAsAlice();
    // The window shows Bob while ann is deleted, so it has to stay open.
    m_win->setContactById(kBob, false);
    m_win->setShowState(true);
    QSignalSpy closed(m_win, &VlQuickWinMgr::signalClose);
    m_mgr->contactsImpl()->removeContacts(kWideFriend);
    MeessageBoxCell* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = msgboxtest::Shown()) != nullptr; }));
    box->yesButton()->click();
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x204) == 1; }));
    // Checked at the point where the window of the deleted contact itself would have been closed
    // already, so zero is a real result and not just too early.
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(ContactsPageTest, UnsentDeletionSaysSoAndUnknownIdsAskNothing) {
    startAsAlice();
    ImContactsImpl* impl = m_mgr->contactsImpl();
    // An id outside the list has no row and no name to ask about, so no question appears.
    impl->removeContacts(424242);
    QCoreApplication::processEvents();
    EXPECT_TRUE(msgboxtest::VisibleBoxes().isEmpty());

    impl->removeContacts(kBob);
    MeessageBoxCell* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = msgboxtest::Shown()) != nullptr; }));
    // Logging out while the question is open makes the request fail only after the user has
    // agreed, which is the path that leads to the failure message.
    ImBizService::getInstance()->logout();  // nothing goes out any more
    box->yesButton()->click();
    msgboxtest::Flush();
    MeessageBoxCell* info = nullptr;
    // Shown() may still return the question for a moment, so the wait goes on until a different
    // box is up.
    ASSERT_TRUE(waitFor([&] { return (info = msgboxtest::Shown()) != nullptr && info != box; }));
    EXPECT_EQ(info->text(), QString::fromUtf8("删除失败，请重试"));
}

namespace {

// Above 2147483647, the largest signed 32-bit value, so a room id passed through an int would turn
// negative.
constexpr uint kRoom = 3000000002u;
// The number that an invitation carries. It differs from the room id, so mixing up the two shows
// at once.
constexpr int kRoomNumber = 78;

// Bob starts meetings; alice listens on an IM connection of her own.
class MeetingWithContactTest : public ContactsPageTest {
protected:
    void SetUp() override {
        ContactsPageTest::SetUp();
        startPeer();
        signIn(kBob, "bob-demo");
        // Bob has one contact in the demo configuration, so the list is complete at 1.
        ASSERT_TRUE(waitFor([&] { return m_mgr->allContactsModel()->count() == 1; }));
        // The facade exists once and belongs to Bob here. Alice therefore gets a connection object
        // of her own, with a context that answers for her instead of for the signed-in user.
        ImServiceContext ctx;
        ctx.isLogin = [] { return true; };
        ctx.userId = [] { return kAlice; };
        m_alice = std::make_unique<ImMicroservice>(ctx);
        m_alice->setServerInfo(QString::fromLatin1(ImPeer::md5Hex("alice-demo")), "127.0.0.1", m_peer->port());
        m_alice->connectToServer(3);
        bool in = false;
        m_alice->userLogin(QString::fromLatin1(ImPeer::md5Hex("alice-demo")), 3, false,
                           [&](Im::ImResponseStatus s, const Im::User::UserLoginRsp&) { in = s == 0; });
        // Alice has to be signed in before a test invites her, or there would be nobody to receive
        // the invitation.
        ASSERT_TRUE(waitFor([&] { return in; }));
        QObject::connect(m_alice.get(), &ImMicroservice::sgl_reciveChatMsg,
                         [this](bool, const Im::User::IMMsgData& m, quint16) {
                             // Notes the meeting id of messages with source 2 only; anything else
                             // alice receives does not count as an invitation.
                             if (m.msg_source() == 2) m_invited << m.meeting_id();
                         });
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(kBob);
        if (VlMeetingStatus::getInstance() == nullptr) VlMeetingStatus::createInstance();
        m_coreConfig.InitConfig();
        // Only the configuration is supplied; all the tests need from the container is the current
        // room set below.
        m_container.Init(nullptr, nullptr, &m_coreConfig, nullptr, nullptr, nullptr);
        RoomInfo room;
        room.RoomID = kRoom;
        room.LoginRoomNo = kRoomNumber;
        room.Name = u"Plan";
        m_container.SetCurrentRoom(room);
        // The contacts controller keeps working with this container during the test. It is a
        // member of the fixture, so it is still there when TearDown() destroys the manager.
        m_mgr->contactsImpl()->setContainer(&m_container);
    }
    void TearDown() override {
        // The meeting status is shared by the whole program. Left on, it would make startMeeting()
        // do nothing in later tests.
        VlMeetingStatus::getInstance()->setIsInMeeting(false);
        VlMeetingStatus::getInstance()->setCurRoomId(0);
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        m_alice.reset();
        ContactsPageTest::TearDown();
    }
    // The meeting has started: the user is in it.
    void started(bool success) {
        if (success) {
            VlMeetingStatus::getInstance()->setIsInMeeting(true);
            VlMeetingStatus::getInstance()->setCurRoomId(kRoom);
        }
        emit VLSignaler::getInstance()->sig_meeting_startResponse(MeetingResponse(success, QString()));
    }
    std::unique_ptr<ImMicroservice> m_alice;
    QList<quint64> m_invited;
    CConfConfig m_coreConfig;
    CConfDataContainer m_container;
};

}  // namespace

TEST_F(MeetingWithContactTest, TheStartedMeetingInvitesTheContactOnce) {
    ImContactsImpl* impl = m_mgr->contactsImpl();
    QSignalSpy asked(VLSignaler::getInstance(), &VLSignaler::sig_meeting_startRequest);
    // A second start before the answer replaces the first contact.
    impl->startMeeting(kCarol);
    impl->startMeeting(kAlice);
    // Both calls ask for a meeting, but only the contact of the later one is remembered.
    EXPECT_EQ(asked.count(), 2);
    EXPECT_EQ(impl->rememberedContact(), kAlice);
    started(true);
    ASSERT_TRUE(waitFor([&] { return m_invited.size() == 1; }));
    // The invitation carries the room number 78, not the room id 3000000002.
    EXPECT_EQ(m_invited.first(), quint64(kRoomNumber));
    // 0 stands for no contact. Clearing it on the first answer is what keeps the second answer
    // below from inviting again.
    EXPECT_EQ(impl->rememberedContact(), 0u);
    // The next start answer, from anywhere, invites nobody.
    started(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_invited.size(), 1);
    // In a meeting a start does nothing.
    impl->startMeeting(kAlice);
    EXPECT_EQ(asked.count(), 2);
    EXPECT_EQ(impl->rememberedContact(), 0u);
}

TEST_F(MeetingWithContactTest, AFailedStartForgetsTheContact) {
    ImContactsImpl* impl = m_mgr->contactsImpl();
    impl->startMeeting(kAlice);
    started(false);
    EXPECT_EQ(impl->rememberedContact(), 0u);
    // A meeting started later elsewhere does not carry the contact along.
    started(true);
    QCoreApplication::processEvents();
    // Not only did no message reach alice; no invitation object was created at all.
    EXPECT_EQ(impl->invitation(), nullptr);
    EXPECT_TRUE(m_invited.isEmpty());
}

TEST_F(MeetingWithContactTest, TheInvitationGoesToTheListedAddressElseTheIdAlone) {
    // Alice is in Bob's list, so her address is found there. An unlisted id gives an empty
    // address, and the invitation has only the id to go by.
    EXPECT_EQ(ImContactsImpl::inviteeAddress(kAlice), QStringLiteral("alice@demo.velmora.test"));
    EXPECT_TRUE(ImContactsImpl::inviteeAddress(987654321).isEmpty());
}

namespace {

// The detail window's view-model, signed in as alice.
class ContactDetailTest : public ContactsPageTest {
protected:
    void SetUp() override {
        ContactsPageTest::SetUp();
        startAsAlice();
    }
    Im::User::FriendModInfoReq lastRename() const {
        Im::User::FriendModInfoReq req;
        req.ParseFromString(m_peer->lastRequestBody(0x208).toStdString());
        return req;
    }
};

}  // namespace

TEST_F(ContactDetailTest, RenamingAnswersOnlyItsOwnRequests) {
    struct Case {
        const char* name;
        quint64 user;
        QString remark;
        bool failed;
        QString toast;
    };
    // "a b" has a blank inside, which must arrive unchanged. 555001 is in nobody's list, so the
    // server refuses the rename and the window has to say so.
    const QList<Case> cases = {
        {"a friend: nothing shown", kBob, "a b", false, ""},
        {"not a friend: refused", 555001, "x", true, QString::fromUtf8("保存失败，请检查连接后重试")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactsDetailImpl impl;
        QSignalSpy toasts(&impl, &ContactsDetailImpl::sigToastMsg);
        QSignalSpy failed(&impl, &ContactsDetailImpl::sigModifyRemarkNameFailed);
        // A successful rename shows nothing in the window, so there is no signal of its own to
        // wait for; the service's reply marks the end instead.
        QSignalSpy replies(ImBizService::getInstance(), &ImBizService::sgl_modifyFriendInfo);
        impl.modifyRemarkName(c.user, c.remark);
        ASSERT_TRUE(waitFor([&] { return replies.count() == 1; }));
        QCoreApplication::processEvents();
        // The friend's id travels in the header, the name in the body.
        EXPECT_EQ(m_peer->lastDestUserId(0x208), c.user);
        EXPECT_EQ(QString::fromStdString(lastRename().remark_name()), c.remark);
        EXPECT_EQ(failed.count(), c.failed ? 1 : 0);
        // Stops the test here if the toast is missing, because its text is read next.
        ASSERT_EQ(toasts.count(), c.toast.isEmpty() ? 0 : 1);
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(toasts.first().at(0).toString(), c.toast);
        }
    }
    // A rename made elsewhere in the program: this window stays quiet.
    ContactsDetailImpl impl;
    QSignalSpy toasts(&impl, &ContactsDetailImpl::sigToastMsg);
    QSignalSpy failed(&impl, &ContactsDetailImpl::sigModifyRemarkNameFailed);
    QSignalSpy replies(ImBizService::getInstance(), &ImBizService::sgl_modifyFriendInfo);
    // 555002 is no friend either, so the reply is a refusal. It would bring up the failure toast
    // if the window took it for its own.
    ASSERT_TRUE(ImBizService::getInstance()->modifyFriendInfo(555002, QStringLiteral("y")));
    ASSERT_TRUE(waitFor([&] { return replies.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts.count() + failed.count(), 0);
}

TEST_F(ContactDetailTest, UnsentRenameSaysTheConnectionFailed) {
    ContactsDetailImpl impl;
    QSignalSpy toasts(&impl, &ContactsDetailImpl::sigToastMsg);
    QSignalSpy failed(&impl, &ContactsDetailImpl::sigModifyRemarkNameFailed);
    ImBizService::getInstance()->logout();
    impl.modifyRemarkName(kBob, QStringLiteral("z"));
    // Checked without waiting: an unsent rename fails inside the call. Its text speaks of the
    // connection and differs from that of a refusal by the server.
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.first().at(0).toString(), QString::fromUtf8("连接服务器失败,请稍后重试"));
}

TEST_F(ContactDetailTest, AddingAContactAlreadyListedSaysAddedAtOnce) {
    ChatsDataMgr* data = ChatsDataMgr::createInstance();
    ContactsDetailImpl impl;
    QSignalSpy toasts(&impl, &ContactsDetailImpl::sigToastMsg);
    // Bob is in the list already, so the toast appears within the call and no reply is awaited.
    impl.addToContacts(static_cast<qlonglong>(kBob));
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.first().at(0).toString(), QString::fromUtf8("添加成功"));
    // Another window's addition is not this one's to report.
    emit data->imChatImpl()->sigAddContactsFinished(true, kCarol, QStringLiteral("carol"), QString());
    EXPECT_EQ(toasts.count(), 1);
    // The fixture knows nothing of this manager, so the test that created it removes it.
    ChatsDataMgr::destroyInstance();
}
