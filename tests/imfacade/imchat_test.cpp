// The IM chat adapter against the local IM server and a real chat store in
// the private data folder: history paging (served from the store when it is
// complete, asked for otherwise), sending and its reply, the unread summary,
// adding a contact, and user names.
#include <QSignalSpy>
#include <QUuid>

#include "contacts/imchatimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "database/imdatabase.h"
#include "imfacadefixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"

using namespace imfacade;

namespace {

// Builds a message as the server would deliver it, for feeding straight into the adapter's slots.
// The ids go in the order sender, receiver, message. The default type 0 is plain text on the wire,
// which the store keeps as type 1.
Im::User::IMMsgData wire(quint64 src, quint64 dest, quint64 id, quint64 time, int type = 0, int source = 0) {
    Im::User::IMMsgData m;
    m.set_msg_type(type);
    m.set_msg_time(time);
    m.set_msg_content("text");
    m.set_msg_id(id);
    m.set_src_user_id(src);
    m.set_dest_user_id(dest);
    m.set_msg_source(source);
    return m;
}

// Builds a row for the store. The content is derived from the id, so id 10 gives "m10". The
// default guid is one space, shared by the rows that stand for server messages, so the store has
// to tell those rows apart by something other than the guid. Pass a real guid for an own message
// that has no server id yet.
ImChatMsgDetail stored(quint64 src, quint64 dest, quint64 id, quint64 time, const QString& guid = QStringLiteral(" ")) {
    ImChatMsgDetail m;
    m.setSrcUserId(src);
    m.setDestUserId(dest);
    m.setMsgId(id);
    m.setMsgTime(time);
    m.setMsgContent(QStringLiteral("m%1").arg(id));
    m.setLocalMsgUuid(guid);
    return m;
}

// Keeps the order of the page, so comparing the result also checks the sorting. A variant holding
// another type converts to an empty vector, so an empty result alone does not prove that a page
// was delivered.
QList<quint64> msgIdsOf(const QVariant& v) {
    QList<quint64> out;
    for (const ImChatMsgDetail& m : v.value<QVector<ImChatMsgDetail>>()) out << m.msgId();
    return out;
}

// Runs the adapter as Alice with a real store. SetUp signs her in to the user manager, opens the
// database and only then creates the adapter. A test calls start() to get the server and the
// connection. Tests then either go through the server and wait for a signal, or call the adapter's
// slots directly, where the result is there on return. In both cases they compare the signal with
// the rows in the store.
class ImChatTest : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        LoginUserMgr* users = LoginUserMgr::createInstance();
        LoginUser me;
        me.setUserId(kAlice);
        users->setLoginUser(me);
        ImDatabase::createInstance();
        // A failure here ends SetUp before the adapter exists. The test body is then skipped but
        // TearDown still runs, which is why it must cope with an empty m_chat.
        ASSERT_TRUE(db()->open());
        m_chat = std::make_unique<ImChatImpl>();
    }
    void TearDown() override {
        // The adapter goes first, while the singletons it works with still exist.
        m_chat.reset();
        // The path has to be read before destroyInstance, because afterwards there is no database
        // to ask. Removing the file keeps this test's rows out of the next one, which expects an
        // empty history.
        if (db() != nullptr) QFile::remove(db()->path());
        ImDatabase::destroyInstance();
        LoginUserMgr::destroyInstance();
        ImContactsMgr::destroyInstance();
        ImWorld::TearDown();
    }
    ImDatabase* db() { return ImDatabase::getInstance(); }
    // Kept out of SetUp so that a test can create the contacts manager before the sign-in. The
    // peer must start first, because signIn writes the peer's port into the login configuration.
    void start() {
        startPeer();
        signIn(kAlice, "alice-demo");
    }
    std::unique_ptr<ImChatImpl> m_chat;
};

}  // namespace

// The fourth argument of loadChatMsgs is an exclusive upper bound, with 0 meaning the newest page,
// and the first is a number that comes back in the signal. A stored page is served when its ids
// have no gap and it is either full or reaches the final id. Otherwise the server is asked.
TEST_F(ImChatTest, HistoryPagesComeFromTheStoreOnlyWhenComplete) {
    start();
    QSignalSpy page(m_chat.get(), &ImChatImpl::sigChatMsgFinished);
    // Nothing is older than id 1.
    EXPECT_TRUE(m_chat->loadChatMsgs(7, kBob, Im::ImMsgSourceUser, 1, 20));
    // No wait is needed: when no request is sent, the signal is emitted inside loadChatMsgs
    // itself.
    ASSERT_EQ(page.count(), 1);
    EXPECT_EQ(page.at(0).at(0).toInt(), 7);
    EXPECT_TRUE(page.at(0).at(1).toBool());
    EXPECT_TRUE(msgIdsOf(page.at(0).at(4)).isEmpty());
    // Counts outside 1..20.
    EXPECT_FALSE(m_chat->loadChatMsgs(1, kBob, Im::ImMsgSourceUser, 0, 0));
    EXPECT_FALSE(m_chat->loadChatMsgs(1, kBob, Im::ImMsgSourceUser, 0, 21));
    EXPECT_EQ(page.count(), 1);
    EXPECT_EQ(m_peer->requestCount(0x40C), 0);

    // Stored ids with a gap: the server is asked for 20.
    ASSERT_TRUE(
        db()->saveChatMsgs({stored(kBob, kAlice, 10, 100), stored(kBob, kAlice, 9, 90), stored(kBob, kAlice, 7, 70)}));
    // Below 11 the store holds 10, 9 and 7. That is the three rows wanted, but 8 is missing
    // between them, so the page does not count as complete. The request asks for 20 messages
    // although the caller wanted 3, and its bound is inclusive: 11 becomes max_msg_id 10.
    EXPECT_TRUE(m_chat->loadChatMsgs(2, kBob, Im::ImMsgSourceUser, 11, 3));
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x40C) == 1; }));
    Im::User::MsgGetMsgReq asked;
    const QByteArray body = m_peer->lastRequestBody(0x40C);
    ASSERT_TRUE(asked.ParseFromArray(body.constData(), body.size()));
    EXPECT_EQ(asked.msg_count(), 20u);
    EXPECT_EQ(asked.max_msg_id(), 10u);
    EXPECT_EQ(asked.dest_id(), kBob);
    ASSERT_TRUE(waitFor([&] { return page.count() == 2; }));
    EXPECT_EQ(page.at(1).at(0).toInt(), 2);
    EXPECT_TRUE(page.at(1).at(1).toBool());

    // The short reply marked the start of the history: the smallest stored id.
    EXPECT_EQ(db()->finalMsgId(kBob, 0), 7u);
    // Filling the gap: ids 10, 9, 8, 7 reach the final id and are served
    // from the store even though the page is short.
    ASSERT_TRUE(db()->saveChatMsg(stored(kBob, kAlice, 8, 80)));
    EXPECT_TRUE(m_chat->loadChatMsgs(3, kBob, Im::ImMsgSourceUser, 0, 20));
    ASSERT_EQ(page.count(), 3);
    EXPECT_EQ(msgIdsOf(page.at(2).at(4)), QList<quint64>({10, 9, 8, 7}));
    EXPECT_EQ(m_peer->requestCount(0x40C), 1);

    // An own unsent message (id 0) is counted out of the gap test.
    ASSERT_TRUE(db()->saveChatMsg(stored(kAlice, kBob, 0, 200, QStringLiteral("{own}"))));
    EXPECT_TRUE(m_chat->loadChatMsgs(4, kBob, Im::ImMsgSourceUser, 0, 3));
    ASSERT_EQ(page.count(), 4);
    // The unsent message has time 200 and so comes before id 10, which has time 100. If its id 0
    // took part in the gap test, the step from 0 to 10 would look like a hole and cause a second
    // request.
    EXPECT_EQ(msgIdsOf(page.at(3).at(4)), QList<quint64>({0, 10, 9}));
    EXPECT_EQ(m_peer->requestCount(0x40C), 1);
}

// The guid ties the local copy to the reply. Until the reply comes the row has id 0 and the local
// time. Afterwards the signal, the message row and the conversation summary must agree on the
// server's id.
TEST_F(ImChatTest, SendStoresTheCopyAndTheReplyGivesTheServersIdAndTime) {
    start();
    QSignalSpy sent(m_chat.get(), &ImChatImpl::sigSendSuccess);
    const QString guid = QUuid::createUuid().toString();
    ASSERT_TRUE(m_chat->sendChatMsg(kBob, Im::ImMsgSourceUser, guid, 1000, QStringLiteral("hi ✓")));
    // Stored at once as the local copy, id 0.
    ImChatMsgDetail copy;
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, guid, copy));
    EXPECT_EQ(copy.msgId(), 0u);
    EXPECT_EQ(copy.msgType(), 1);
    ImNewChatMsg chat;
    ASSERT_TRUE(db()->queryNewChatMsg(kBob, 0, chat));
    EXPECT_EQ(chat.localMsgUuid(), guid);
    // No contacts manager exists in this test, so the peer's id in decimal serves as the
    // conversation name.
    EXPECT_EQ(chat.displayName(), QString::number(kBob));

    ASSERT_TRUE(waitFor([&] { return sent.count() == 1; }));
    EXPECT_TRUE(sent.at(0).at(0).toBool());
    const ImChatMsgDetail back = sent.at(0).at(1).value<ImChatMsgDetail>();
    EXPECT_NE(back.msgId(), 0u);
    // The local time 1000 was only provisional; the server's time replaces it.
    EXPECT_NE(back.msgTime(), 1000u);
    EXPECT_EQ(back.localMsgUuid(), guid);
    EXPECT_EQ(back.msgContent(), QStringLiteral("hi ✓"));
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, guid, copy));
    EXPECT_EQ(copy.msgId(), back.msgId());
    ASSERT_TRUE(db()->queryNewChatMsg(kBob, 0, chat));
    EXPECT_EQ(chat.lastMsgId(), back.msgId());
    Im::User::IMMsgData onWire;
    const QByteArray body = m_peer->lastRequestBody(0x400);
    ASSERT_TRUE(onWire.ParseFromArray(body.constData(), body.size()));
    // The same message is type 1 in the store, as checked above, and type 0 on the wire, so the
    // adapter has to convert between the two numberings.
    EXPECT_EQ(onWire.msg_type(), 0);
    EXPECT_EQ(onWire.dest_user_id(), kBob);
    EXPECT_EQ(onWire.src_user_device_type(), 3);
}

TEST_F(ImChatTest, AFailedSendKeepsCopyAndSummaryAndALateReplyLeavesANewerSummary) {
    start();
    QSignalSpy sent(m_chat.get(), &ImChatImpl::sigSendSuccess);
    // Set after start(), so that the sign-in keeps its long timeout and its replies do not use up
    // the one drop below. The lost reply then turns into a failure after 200 ms.
    ImBizService::getInstance()->connection()->setRequestTimeout(200);
    m_peer->shaping().dropReplies = 1;
    const QString lost = QUuid::createUuid().toString();
    ASSERT_TRUE(m_chat->sendChatMsg(kBob, Im::ImMsgSourceUser, lost, 1000, QStringLiteral("a")));
    ASSERT_TRUE(waitFor([&] { return sent.count() == 1; }));
    EXPECT_FALSE(sent.at(0).at(0).toBool());
    // A failed send also reports its message, still with id 0, so the listener can tell which one
    // failed.
    EXPECT_EQ(sent.at(0).at(1).value<ImChatMsgDetail>().msgId(), 0u);
    ImChatMsgDetail copy;
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, lost, copy));
    EXPECT_EQ(copy.msgId(), 0u);
    EXPECT_EQ(copy.msgTime(), 1000u);
    ImNewChatMsg chat;
    ASSERT_TRUE(db()->queryNewChatMsg(kBob, 0, chat));
    EXPECT_EQ(chat.localMsgUuid(), lost);
    EXPECT_EQ(chat.lastMsgId(), 0u);
    // Resending deletes the copy.
    EXPECT_TRUE(m_chat->removeLocalMsg(Im::ImMsgSourceUser, lost));
    EXPECT_FALSE(db()->queryChatMsgByGuid(0, lost, copy));

    // Two sends answered in reverse: the older reply leaves the summary of
    // the newer message alone.
    ImBizService::getInstance()->connection()->setRequestTimeout(5000);
    m_peer->shaping().reorderReplies = true;
    const QString older = QUuid::createUuid().toString();
    const QString newer = QUuid::createUuid().toString();
    ASSERT_TRUE(m_chat->sendChatMsg(kBob, Im::ImMsgSourceUser, older, 1001, QStringLiteral("b")));
    ASSERT_TRUE(m_chat->sendChatMsg(kBob, Im::ImMsgSourceUser, newer, 1002, QStringLiteral("c")));
    // One failed send from above and the two new ones make three signals.
    ASSERT_TRUE(waitFor([&] { return sent.count() == 3; }));
    ImChatMsgDetail newerRow;
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, newer, newerRow));
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, older, copy));
    EXPECT_NE(copy.msgId(), 0u);
    ASSERT_TRUE(db()->queryNewChatMsg(kBob, 0, chat));
    // The reply to the older message arrives last. It must give its own row an id but leave the
    // summary alone, because the summary's guid names the newer message. Without that check the
    // conversation would end up showing "b" instead of "c".
    EXPECT_EQ(chat.localMsgUuid(), newer);
    EXPECT_EQ(chat.lastMsgId(), newerRow.msgId());
}

// Calls the slot directly with replies built here, so the signal can be checked without waiting.
// Only the name request that follows goes to the server.
TEST_F(ImChatTest, UnreadSummarySkipsOtherTypesAndKeepsANewerOwnMessage) {
    start();
    QSignalSpy unread(m_chat.get(), &ImChatImpl::sigUnreadChatMsg);
    // Only a meeting notification: skipped, the signal still comes.
    Im::User::MsgGetUnreadRsp rsp;
    auto* note = rsp.add_unread_data();
    note->set_new_msg_count(2);
    *note->mutable_last_msg() = wire(kCarol, kAlice, 50, 500, 256);
    m_chat->slotGetUnreadMsgResult(true, rsp);
    ASSERT_EQ(unread.count(), 1);
    EXPECT_TRUE(unread.at(0).at(0).value<QVector<ImNewChatMsg>>().isEmpty());
    ImNewChatMsg chat;
    EXPECT_FALSE(db()->queryNewChatMsg(kCarol, 0, chat));

    // The user's own last message, not yet acknowledged, is newer than the
    // service's newest: lastMsgId stays 0. A wide id stays whole.
    const QString guid = QStringLiteral("{mine}");
    // The row and the summary below belong together: the summary names the message by guid and the
    // row supplies its time. That time, 900, is later than the 800 of the service's newest
    // message.
    ASSERT_TRUE(db()->saveChatMsg(stored(kAlice, kWide, 0, 900, guid)));
    ImNewChatMsg mine;
    mine.setDestId(kWide);
    mine.setLocalMsgUuid(guid);
    ASSERT_TRUE(db()->saveNewChatMsg(mine));
    Im::User::MsgGetUnreadRsp both;
    auto* a = both.add_unread_data();
    a->set_new_msg_count(3);
    *a->mutable_last_msg() = wire(kWide, kAlice, 60, 800);
    auto* b = both.add_unread_data();
    b->set_new_msg_count(1);
    *b->mutable_last_msg() = wire(kBob, kAlice, 61, 810);
    // Taken as a base, since requests of this kind may already have been sent before this point.
    const int infos = m_peer->requestCount(0x206);
    m_chat->slotGetUnreadMsgResult(true, both);
    ASSERT_EQ(unread.count(), 2);
    const auto chats = unread.at(1).at(0).value<QVector<ImNewChatMsg>>();
    ASSERT_EQ(chats.size(), 2);
    EXPECT_EQ(chats[0].destId(), kWide);
    EXPECT_EQ(chats[0].newMsgCount(), 3u);
    // The unread count 3 is taken over, but id 60 is not, because the own message at 900 is newer
    // than the one at 800. Bob's conversation has no such message and gets id 61.
    EXPECT_EQ(chats[0].lastMsgId(), 0u);
    EXPECT_EQ(chats[1].lastMsgId(), 61u);
    ASSERT_TRUE(db()->queryNewChatMsg(kBob, 0, chat));
    EXPECT_EQ(chat.newMsgCount(), 1u);
    // One name request for both peers.
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x206) == infos + 1; }));
    Im::User::FriendGetInfoReq asked;
    const QByteArray body = m_peer->lastRequestBody(0x206);
    ASSERT_TRUE(asked.ParseFromArray(body.constData(), body.size()));
    EXPECT_EQ(asked.user_id_size(), 2);
}

// A conversation is named after the other party whichever way the message went, so Bob's message
// and Alice's own message from elsewhere both land under Bob and raise his count to 2. The notice
// of type 769 gives no signal, and the last id stays 71 rather than 72.
TEST_F(ImChatTest, PushedMessagesCountAsUnreadInTheirConversation) {
    start();
    QSignalSpy pushed(m_chat.get(), &ImChatImpl::sigNewChatMsg);
    Im::User::IMMsgData fromBob = wire(kBob, kAlice, 70, 700);
    Im::User::IMMsgData ownElsewhere = wire(kAlice, kBob, 71, 701);
    Im::User::IMMsgData notice = wire(kBob, kAlice, 72, 702, 769);
    m_chat->slotRecvChatMsgResult(true, fromBob, 0x402);
    m_chat->slotRecvChatMsgResult(true, ownElsewhere, 0x402);
    m_chat->slotRecvChatMsgResult(true, notice, 0x402);
    ASSERT_EQ(pushed.count(), 2);
    const ImNewChatMsg chat = pushed.at(1).at(0).value<ImNewChatMsg>();
    EXPECT_EQ(chat.destId(), kBob);
    EXPECT_EQ(chat.newMsgCount(), 2u);
    EXPECT_EQ(chat.lastMsgId(), 71u);
    // Without a contacts manager the conversation keeps the id as its name.
    EXPECT_EQ(chat.displayName(), QString::number(kBob));
}

TEST_F(ImChatTest, AddingAContactAndUserNames) {
    // Created before start() so that it is there when the sign-in downloads the friends.
    ImContactsMgr::createInstance();
    start();
    QSignalSpy added(m_chat.get(), &ImChatImpl::sigAddContactsFinished);
    // A friend: success at once, nothing sent.
    ASSERT_TRUE(waitFor([&] { return ImContactsMgr::getInstance()->allContactsModel()->count() == 2; }));
    const int imports = m_peer->requestCount(0x200);
    EXPECT_TRUE(m_chat->addContacts(kBob));
    ASSERT_EQ(added.count(), 1);
    EXPECT_TRUE(added.at(0).at(0).toBool());
    EXPECT_EQ(added.at(0).at(2).toString(), QStringLiteral("Bob"));
    EXPECT_TRUE(added.at(0).at(3).toString().isEmpty());
    EXPECT_EQ(m_peer->requestCount(0x200), imports);
    // A stranger not in the user cache cannot be added.
    EXPECT_FALSE(m_chat->addContacts(kWide));
    // A stranger in the cache is imported by address.
    ASSERT_TRUE(db()->saveUsers({kWide}, {QStringLiteral("w@x.org")}, {QStringLiteral("Wes")}));
    EXPECT_TRUE(m_chat->addContacts(kWide));
    ASSERT_TRUE(waitFor([&] { return added.count() == 2; }));
    EXPECT_TRUE(added.at(1).at(0).toBool());
    EXPECT_EQ(added.at(1).at(1).toULongLong(), kWide);
    EXPECT_EQ(added.at(1).at(2).toString(), QStringLiteral("Wes"));

    // Names of users: a one-to-one conversation is renamed from the reply.
    QSignalSpy users(m_chat.get(), &ImChatImpl::sigChatUser);
    QSignalSpy info(m_chat.get(), &ImChatImpl::sigUserInfo);
    ImNewChatMsg carolChat;
    carolChat.setDestId(kCarol);
    carolChat.setDisplayName(QString::number(kCarol));
    ASSERT_TRUE(db()->saveNewChatMsg(carolChat));
    EXPECT_TRUE(m_chat->queryUserInfo(kCarol, true));
    // One query gives two signals, and both are needed before the checks: one carries the user's
    // data, the other the names used for renaming the conversation.
    ASSERT_TRUE(waitFor([&] { return info.count() == 1 && users.count() == 1; }));
    EXPECT_EQ(info.at(0).at(1).value<ImContactsModelData>().userId(), kCarol);
    ImNewChatMsg renamed;
    ASSERT_TRUE(db()->queryNewChatMsg(kCarol, 0, renamed));
    // The expected name is taken from the signal. value(0) yields an empty string for an empty
    // list, so the next check is needed to rule out two empty names matching.
    EXPECT_EQ(renamed.displayName(), users.at(0).at(1).value<QVector<QString>>().value(0));
    EXPECT_FALSE(renamed.displayName().isEmpty());
}

// An import succeeds only when the result code is 0 and at least one contact was added. Code 0
// with none added fails without a text, while other codes carry a message.
TEST_F(ImChatTest, FriendImportResultCodes) {
    ImContactsMgr::createInstance();
    start();
    ASSERT_TRUE(db()->saveUsers({kWide}, {QStringLiteral("w@x.org")}, {QStringLiteral("Wes")}));
    // Looks texts up with the same keys as the program when a language manager exists and falls
    // back to the built-in text otherwise, so the test holds in either setup.
    auto lan = [](const char* key, const QString& fallback) {
        CVLLanguageManager* m = CVLLanguageManager::getInstance();
        return m == nullptr ? fallback : m->text(QString::fromLatin1(key), fallback);
    };
    struct Case {
        const char* name;
        int result;
        quint32 added;
        bool ok;
        QString error;
    };
    const QList<Case> cases = {
        {"added", 0, 1, true, QString()},
        {"code 0 but none added: failed, no text", 0, 0, false, QString()},
        {"the list is full", 512, 0, false,
         lan("VL10407", QStringLiteral("联系人已到达上限，请删除一些现在联系人后重试."))},
        {"refused", 1, 0, false, lan("VL10341", QStringLiteral("添加联系人失败，请检查网络后重试"))},
        {"unknown code", 7, 0, false, lan("VL10316", QStringLiteral("未知错误"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer->setImportAnswer(c.result, c.added);
        // A new spy in each round starts from zero, so the signal of the previous round cannot
        // satisfy the wait.
        QSignalSpy added(m_chat.get(), &ImChatImpl::sigAddContactsFinished);
        ASSERT_TRUE(m_chat->addContacts(kWide));
        ASSERT_TRUE(waitFor([&] { return added.count() == 1; }));
        EXPECT_EQ(added.at(0).at(0).toBool(), c.ok);
        EXPECT_EQ(added.at(0).at(1).toULongLong(), kWide);
        EXPECT_EQ(added.at(0).at(3).toString(), c.error);
    }
}

// The remark wins, then first and last name, then the part of the address before the @. A first
// name is followed by a space even without a last name, giving "Ann ", while a last name alone
// gets no space in front. "@x.org" has nothing before the @ and stays whole.
TEST(ImChatNames, DisplayNameOfAUser) {
    struct Case {
        const char* remark;
        const char* first;
        const char* last;
        const char* email;
        QString name;
    };
    const QList<Case> cases = {
        {"Bob", "Ann", "Lee", "b@x.org", QStringLiteral("Bob")}, {"", "Ann", "", "a@x.org", QStringLiteral("Ann ")},
        {"", "", "Lee", "l@x.org", QStringLiteral("Lee")},       {"", "", "", "ann@x.org", QStringLiteral("ann")},
        {"", "", "", "@x.org", QStringLiteral("@x.org")},        {"", "", "", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Im::User::FriendInfo f;
        f.set_user_id(1);
        f.set_remark_name(c.remark);
        f.set_first_name(c.first);
        f.set_last_name(c.last);
        f.set_email(c.email);
        EXPECT_EQ(ImChatImpl::friendDisplayName(f), c.name);
    }
}

TEST_F(ImChatTest, LogoutForgetsPendingRequests) {
    start();
    QSignalSpy sent(m_chat.get(), &ImChatImpl::sigSendSuccess);
    // The delay keeps the reply away until stopUserTimer has dropped the pending send. The reply
    // then finds nothing waiting, and neither success nor failure is signalled.
    m_peer->shaping().delayMs = 100;
    ASSERT_TRUE(m_chat->sendChatMsg(kBob, Im::ImMsgSourceUser, QStringLiteral("{late}"), 1000, QStringLiteral("a")));
    m_chat->stopUserTimer();
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x400) == 1; }));
    // Wait until the reply has certainly come: a later request's answer.
    ASSERT_TRUE(m_chat->loadChatMsgs(1, kBob, Im::ImMsgSourceUser, 0, 20));
    // The spy can start after the call, because this page has to come from the server and its
    // reply is only handled once the wait runs the event loop.
    QSignalSpy page(m_chat.get(), &ImChatImpl::sigChatMsgFinished);
    ASSERT_TRUE(waitFor([&] { return page.count() == 1; }));
    EXPECT_EQ(sent.count(), 0);
}
