// The contacts table against the local IM server: where the file goes, what
// the download asks for in each starting state, paging, presence, relation
// replies, 64-bit ids, retries, the login prompts and the kick.
#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>

#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "imfacadefixture.h"

using namespace imfacade;

namespace {

// Decodes the newest 0x20A request the peer recorded. When a download takes several pages this is
// the last page's request, so the tests that read a stamp from it use friend lists that fit one
// page.
Im::User::FriendGetListReq lastPageRequest(const ImPeer& peer) {
    Im::User::FriendGetListReq req;
    const QByteArray body = peer.lastRequestBody(0x20A);
    req.ParseFromArray(body.constData(), body.size());
    return req;
}

// Runs the statements in order on a SQLite file at the path, creating it if needed. The return
// type has to stay void because ASSERT_TRUE leaves the function with a plain return.
void makeFile(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("prep");
    {
        // The inner block ends the lives of the handle and its queries before removeDatabase runs.
        // Qt warns that the connection is still in use if a copy outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& s : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
        }
        db.close();
    }
    // Dropping the name lets the next call register the same connection again.
    QSqlDatabase::removeDatabase(name);
}

// A table layout of twelve columns without CREATETIME. Rows inserted by position must give twelve
// values in this order, with TIMESTAMP sixth, FSTATE seventh and USTATE eighth.
const char kOldCreate[] =
    "CREATE TABLE IF NOT EXISTS CONTACTS (USERID INTEGER PRIMARY KEY NOT NULL,EMAIL TEXT NOT NULL ,FIRSTNAME "
    "TEXT,LASTNAME TEXT,REMAKNAME TEXT,TIMESTAMP INTEGER NOT NULL ,FSTATE INTEGER NOT NULL ,USTATE INTEGER NOT NULL "
    ",LASTMSG TEXT,NEWMSGCOUNT INTEGER NOT NULL ,NEWMSGTIME INTEGER NOT NULL ,IS_HIDE INTEGER NOT NULL )";

// Replaces one owner's friends in the demo configuration and keeps those of the other accounts, so
// the peer still has its usual users.
ImPeerConfig withFriends(quint64 owner, const QList<ImPeerFriend>& friends) {
    ImPeerConfig c = demoConfig();
    // remove_if moves the kept entries to the front and returns where the leftovers begin; erase
    // then cuts that tail off.
    c.friends.erase(std::remove_if(c.friends.begin(), c.friends.end(),
                                   [owner](const ImPeerFriend& f) { return f.userId == owner; }),
                    c.friends.end());
    c.friends.append(friends);
    return c;
}

// Stamps run from 1 to n, so the greatest stamp equals the number of friends. With n = 250 the ids
// are 500000 to 500249 and the greatest stamp is 250.
QList<ImPeerFriend> manyFriends(quint64 owner, int n) {
    QList<ImPeerFriend> out;
    for (int i = 0; i < n; ++i) {
        ImPeerFriend f;
        f.userId = owner;
        f.friendId = 500000 + i;
        f.timestamp = i + 1;
        out << f;
    }
    return out;
}

// COUNT(*) yields one row even for an empty table, so 0 means empty while -1 means the query
// itself failed, for instance because the table is missing.
int rows(ImTblDevice* t) {
    QSqlQuery q(t->database());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM CONTACTS"));
    return q.next() ? q.value(0).toInt() : -1;
}

// Returns -99 for a missing row because -1 is a real USTATE value in these tests.
int stateOf(ImTblDevice* t, quint64 id) {
    QSqlQuery q(t->database());
    q.prepare(QStringLiteral("SELECT USTATE FROM CONTACTS WHERE USERID = ?"));
    // SQLite stores integers as signed 64-bit values, so the id is bound in that form and not cut
    // to an int.
    q.addBindValue(static_cast<qint64>(id));
    q.exec();
    return q.next() ? q.value(0).toInt() : -99;
}

}  // namespace

class ContactsTest : public ImWorld {};

// Lays down a different starting file per case, signs in, and reads the resulting request.
// first_sync follows the existence of the CONTACTS table, not its content: an empty table gives 0,
// while a file that lacks the table gives 1.
TEST_F(ContactsTest, DownloadStartsFromWhatTheLocalFileHolds) {
    struct Case {
        const char* name;
        QStringList prepare;  // empty with noFile: no file at all
        bool noFile;
        quint64 stamp;
        int firstSync;
    };
    // In the last case the sixth inserted value is TIMESTAMP = 1, the greatest in the file, so the
    // request must carry timestamp 1. The other three hold no rows and start from 0.
    const Case cases[] = {
        {"no file", {}, true, 0, 1},
        {"empty table", {kOldCreate}, false, 0, 0},
        {"no table", {"CREATE TABLE OTHER (X INTEGER)"}, false, 0, 1},
        {"stored rows", {kOldCreate, "INSERT INTO CONTACTS VALUES(1002,'b','B','','',1,1,0,'',0,0,0)"}, false, 1, 0},
    };
    startPeer();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The same peer serves all four cases, so the earlier login and its files have to be gone
        // before the next file is written.
        ImBizService::getInstance()->logout();
        m_user = 0;
        clearDatabases();
        // The file must be in place before signing in, since the login opens it and derives the
        // request from it.
        if (!k.noFile) makeFile(dbPath(kAlice), k.prepare);
        signIn(kAlice, "alice-demo");
        // The first page request of this login: alice has fewer than 100 friends.
        const Im::User::FriendGetListReq req = lastPageRequest(*m_peer);
        EXPECT_EQ(req.timestamp(), k.stamp);
        EXPECT_EQ(req.first_sync(), k.firstSync);
        EXPECT_EQ(req.page_index(), 0u);
        EXPECT_EQ(req.page_size(), 100u);
        ImTblDevice* t = ImTblDevice::getInstance();
        // The table exists with the creation-time column, old files included.
        EXPECT_TRUE(t->database().record("CONTACTS").contains("CREATETIME"));
        // Bob may come from the prepared file, as 1002 is his id; carol is in none of them, so her
        // row proves that the download was stored.
        EXPECT_TRUE(t->existUserID(kBob));
        EXPECT_TRUE(t->existUserID(kCarol));
    }
    const QFileInfo folder(ImTblDevice::databaseFolder());
    // Qt keeps group permissions in the 0x0070 bits and those of others in 0x0007, so the mask
    // demands that neither has any access to the folder.
    EXPECT_EQ(folder.permissions() & 0x0077, 0);
    EXPECT_TRUE(QFileInfo::exists(dbPath(kAlice)));
    EXPECT_TRUE(dbPath(kAlice).endsWith("/database/contacts_1001.db"));
}

TEST_F(ContactsTest, PagesOfAHundredAskForTheNextThenPresence) {
    struct Case {
        int friends;
        int pages;
    };
    // A full page means another may follow, so the sizes sit around the limit of 100: 99 ends
    // after one short page, 100 needs a second request that finds nothing more, and 250 splits
    // into 100, 100 and 50.
    for (const Case k : {Case{99, 1}, Case{100, 2}, Case{250, 3}}) {
        SCOPED_TRACE(k.friends);
        clearDatabases();
        // A new peer per size lets the request counts below be exact totals and not differences.
        startPeer(withFriends(kAlice, manyFriends(kAlice, k.friends)));
        signIn(kAlice, "alice-demo");
        EXPECT_EQ(m_peer->requestCount(0x20A), k.pages);
        // Presence is asked for once per download, however many pages it took.
        EXPECT_EQ(m_peer->requestCount(0x10E), 1);
        EXPECT_EQ(rows(ImTblDevice::getInstance()), k.friends);
        EXPECT_EQ(ImTblDevice::getInstance()->getMaxTimeStamp(), k.friends);
        ImBizService::getInstance()->logout();
        m_user = 0;
    }
}

TEST_F(ContactsTest, WideIdsAndStampsWorkInEveryOperation) {
    // 2^31 no longer fits a signed 32-bit int, and 2^32 + 5 would shrink to 5 if cut to 32 bits.
    // Together they expose a narrowing cast on either path.
    const quint64 wide[] = {quint64(1) << 31, (quint64(1) << 32) + 5};
    QList<ImPeerFriend> friends;
    for (quint64 id : wide) {
        ImPeerFriend f;
        f.userId = kAlice;
        f.friendId = id;
        // The stamp is 4294967301, so reading it back also checks the timestamp column and its MAX
        // query at more than 32 bits.
        f.timestamp = (quint64(1) << 32) + 5;
        f.remarkName = QStringLiteral("w%1").arg(id);
        friends << f;
    }
    startPeer(withFriends(kAlice, friends));
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    EXPECT_EQ(t->getMaxTimeStamp(), qint64((quint64(1) << 32) + 5));
    for (quint64 id : wide) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(t->existUserID(id));
        ContactInfo c;
        ASSERT_TRUE(t->getContactDetailByUserID(id, c));
        EXPECT_EQ(c.userId, id);
        EXPECT_EQ(c.remarkName, QStringLiteral("w%1").arg(id));
    }
    // The low 32 bits alone name nobody.
    EXPECT_FALSE(t->existUserID(5));
    // A second download updates the rows in place.
    QSignalSpy end(t, &ImTblDevice::updateContantEnd);
    ASSERT_TRUE(t->syncFriendList());
    ASSERT_TRUE(waitFor([&] { return end.count() == 1; }));
    EXPECT_EQ(rows(t), 2);
    // Presence push for a wide id.
    QSignalSpy change(t, &ImTblDevice::userStateChange);
    m_peer->pushPresence(kAlice, wide[1], 2);
    ASSERT_TRUE(waitFor([&] { return change.count() == 1; }));
    EXPECT_EQ(change.at(0).at(0).value<ImUserStateMap>().value(wide[1]), Im::ImUserStateMeeting);
    EXPECT_EQ(stateOf(t, wide[1]), 2);
    // Removal through the IM server.
    QSignalSpy relation(t, &ImTblDevice::modifyFriendRelation);
    QSignalSpy failed(t, &ImTblDevice::deleteContactsFailed);
    // A true return does not mean the row is gone. Removal follows the server's reply, so the row
    // is checked after modifyFriendRelation has arrived.
    ASSERT_TRUE(t->deleteFriend(wide[1]));
    ASSERT_TRUE(waitFor([&] { return relation.count() >= 1; }));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(t->existUserID(wide[1]));
    EXPECT_TRUE(t->existUserID(wide[0]));
}

TEST_F(ContactsTest, PresencePushAndRefresh) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    EXPECT_EQ(stateOf(t, kCarol), 2);  // the server's presence
    EXPECT_EQ(stateOf(t, kBob), 0);

    // A push for a user missing from the table still reaches the listeners.
    QSignalSpy change(t, &ImTblDevice::userStateChange);
    m_peer->pushPresence(kAlice, 4242, 1);
    ASSERT_TRUE(waitFor([&] { return change.count() == 1; }));
    const ImUserStateMap map = change.at(0).at(0).value<ImUserStateMap>();
    // The map carries the pushed user alone, not the whole table, and the push adds no row for
    // that id.
    EXPECT_EQ(map.keys(), QList<quint64>({4242}));
    EXPECT_EQ(stateOf(t, 4242), -99);

    // A refresh resets all but -1, then writes the non-zero states.
    QSqlQuery q(t->database());
    // Carol gets -1, which the refresh must keep, and bob gets 2, which it must reset. The reply
    // names 4242 alone, so neither of them receives a new state from it.
    ASSERT_TRUE(q.exec("UPDATE CONTACTS SET USTATE = -1 WHERE USERID = 1003"));
    ASSERT_TRUE(q.exec("UPDATE CONTACTS SET USTATE = 2 WHERE USERID = 1002"));
    Im::User::UserStateInfos states;
    auto* s = states.add_state_info();
    s->set_userid(4242);
    s->set_ustate(1);
    QSignalSpy end(t, &ImTblDevice::updateContantEnd);
    // Calling the slot directly avoids a round trip, and the signal is emitted before it returns,
    // so the count is checked without waiting.
    t->slot_getUserState(true, states);
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(stateOf(t, kCarol), -1);
    EXPECT_EQ(stateOf(t, kBob), 0);
    // The registered ones only are asked for.
    ASSERT_TRUE(t->queryUserState());
    ASSERT_TRUE(waitFor([&] { return end.count() == 2; }));
    Im::User::UserGetStateReq asked;
    const QByteArray body = m_peer->lastRequestBody(0x10E);
    asked.ParseFromArray(body.constData(), body.size());
    // Carol still has -1 from the update above and is left out, so bob is the one id in the
    // request.
    EXPECT_EQ(asked.user_id_size(), 1);
    EXPECT_EQ(asked.user_id(0), kBob);
}

TEST_F(ContactsTest, ListModelsHoldFriendsAndTheRegisteredOnes) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    QSqlQuery q(t->database());
    // A USTATE of -1 keeps bob out of the registered model while he stays in the full one.
    ASSERT_TRUE(q.exec("UPDATE CONTACTS SET USTATE = -1 WHERE USERID = 1002"));
    ImContactsModel all;
    ImContactsModel registered;
    // The testers are attached before the models are filled, so they also watch the change signals
    // sent during the fill. Fatal mode aborts on the first breach of the item model contract.
    QAbstractItemModelTester allChecked(&all, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester registeredChecked(&registered, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(ImContactsMgr::fillFromTable(&all, &registered));
    ASSERT_EQ(all.rowCount(), 2);
    ASSERT_EQ(registered.rowCount(), 1);
    EXPECT_EQ(registered.at(0)->userId(), kCarol);
    // The row order is not part of what is tested, so bob is looked up by id.
    const ImContactsModelData* bob = all.at(0)->userId() == kBob ? all.at(0) : all.at(1);
    EXPECT_EQ(bob->remarkName(), QStringLiteral("Bob"));
    EXPECT_EQ(bob->email(), QStringLiteral("bob@demo.velmora.test"));
    EXPECT_EQ(bob->firstName(), QStringLiteral("Bob Demo"));
    EXPECT_EQ(bob->ustate(), -1);
    EXPECT_FALSE(bob->headColor().isEmpty());
    // Filling again replaces the rows.
    ASSERT_TRUE(ImContactsMgr::fillFromTable(&all, nullptr));
    EXPECT_EQ(all.rowCount(), 2);
    // A table that cannot be read leaves the rows shown as they were.
    ASSERT_TRUE(q.exec("DROP TABLE CONTACTS"));
    EXPECT_FALSE(ImContactsMgr::fillFromTable(&all, nullptr));
    EXPECT_EQ(all.rowCount(), 2);
}

TEST_F(ContactsTest, RelationReplyIsJudgedByItsFirstEntryAndOnlyFriendsAreListed) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    struct Case {
        const char* name;
        bool ok;
        QList<int> results;
        Im::Base::FriendStateType type;
        bool rowGone;
        int failed;
        int relation;
    };
    // Result 0 means success, and the first entry decides for the whole reply. {0, 1} removes bob
    // although the second entry failed; {1, 0} keeps him and reports a failure.
    // FRIEND_STATE_TYPE_1 changes no row and sends neither signal, while a failed reply of type 2
    // sends both.
    const Case cases[] = {
        {"first ok", true, {0, 1}, Im::Base::FRIEND_STATE_TYPE_2, true, 0, 1},
        {"first failed", true, {1, 0}, Im::Base::FRIEND_STATE_TYPE_2, false, 1, 1},
        {"other type", true, {0}, Im::Base::FRIEND_STATE_TYPE_1, false, 0, 0},
        {"reply failed", false, {0}, Im::Base::FRIEND_STATE_TYPE_2, false, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Im::User::FriendInfo bob;
        bob.set_user_id(kBob);
        bob.set_email("b");
        bob.set_fstate(1);
        // The first case removes bob's row, so he is deleted and inserted again to give every case
        // the same start.
        t->deleteFriendByUserID(kBob);
        ASSERT_TRUE(t->insertLinkman(bob));
        Im::User::FriendModRelationRsp rsp;
        rsp.add_user_id(kBob);
        rsp.add_user_id(kCarol);
        for (int r : k.results) rsp.add_result(r);
        QSignalSpy failed(t, &ImTblDevice::deleteContactsFailed);
        QSignalSpy relation(t, &ImTblDevice::modifyFriendRelation);
        t->slot_modifyFriendRelation(k.ok, rsp, k.type);
        EXPECT_EQ(!t->existUserID(kBob), k.rowGone);
        // Carol is the second user of the reply and stays in every case, even in "first failed",
        // where her own result is 0.
        EXPECT_TRUE(t->existUserID(kCarol));
        EXPECT_EQ(failed.count(), k.failed);
        EXPECT_EQ(relation.count(), k.relation);
    }
    // A row with FSTATE 2 is stored but is not a friend, so the list, the detail lookup and the
    // count all have to skip it.
    Im::User::FriendInfo removed;
    removed.set_user_id(777);
    removed.set_email("r");
    removed.set_fstate(2);
    ASSERT_TRUE(t->insertLinkman(removed));
    for (const ContactInfo& c : t->getALLContantsDetailMsg()) EXPECT_NE(c.userId, 777u);
    ContactInfo c;
    EXPECT_FALSE(t->getContactDetailByUserID(777, c));
    // The table holds bob, carol and 777, which makes three rows and a count of two.
    EXPECT_EQ(t->getLinkmanCount(false), rows(t) - 1);
}

TEST_F(ContactsTest, ChangePushDuringADownloadAsksOnceMoreFromTheNewStamp) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    // Signing in has already sent page requests, so later counts are compared with this baseline.
    const int before = m_peer->requestCount(0x20A);
    QSignalSpy end(t, &ImTblDevice::updateContantEnd);
    // The first call starts a download at once. The second finds it running and just marks the
    // account as pending, and the end of the first download then starts one more: two end signals
    // and two requests in total.
    t->slot_modifyFriendList();
    ASSERT_TRUE(t->isSyncing(kAlice));
    t->slot_modifyFriendList();  // a second change while the first download runs
    EXPECT_TRUE(t->isPending(kAlice));
    ASSERT_TRUE(waitFor([&] { return end.count() == 2; }));
    EXPECT_EQ(m_peer->requestCount(0x20A), before + 2);
    const Im::User::FriendGetListReq req = lastPageRequest(*m_peer);
    EXPECT_EQ(req.timestamp(), 2u);  // carol's stamp, the greatest stored
    EXPECT_EQ(req.first_sync(), 0);
    EXPECT_FALSE(t->isPending(kAlice));
    // The server's friend-list push starts a download of its own.
    m_peer->pushFriendListChange(kAlice);
    ASSERT_TRUE(waitFor([&] { return end.count() == 3; }));
    EXPECT_EQ(m_peer->requestCount(0x20A), before + 3);
}

TEST_F(ContactsTest, FailedPageIsTriedThreeMoreTimesThenLeft) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    // A short timeout keeps the four attempts quick, and 100 dropped replies are far more than
    // they can use up.
    ImBizService::getInstance()->connection()->setRequestTimeout(30);
    m_peer->shaping().dropReplies = 100;
    const int before = m_peer->requestCount(0x20A);
    ASSERT_TRUE(t->syncFriendList());
    // One request plus three retries makes four. The count reaches that when the last attempt is
    // sent, so the wait also needs isSyncing to turn false, which happens after that attempt has
    // been given up.
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x20A) == before + 4 && !t->isSyncing(kAlice); }));
    // Nothing more is asked until the next push or login: a round trip of
    // the connection later the count stands.
    m_peer->shaping().dropReplies = 0;
    bool answered = false;
    // The lambda holds a reference to a local variable, so the connection is removed before the
    // test returns.
    auto c = QObject::connect(ImBizService::getInstance(), &ImBizService::sgl_getUnreadMsg,
                              [&](bool, Im::User::MsgGetUnreadRsp&) { answered = true; });
    ASSERT_TRUE(ImBizService::getInstance()->getUnreadMsg());
    ASSERT_TRUE(waitFor([&] { return answered; }));
    QObject::disconnect(c);
    EXPECT_EQ(m_peer->requestCount(0x20A), before + 4);
    // Giving up on a download must not log the account out.
    EXPECT_TRUE(m_events.filter("logout").isEmpty());
}

TEST_F(ContactsTest, InMeetingElsewherePromptsEvenWhenFlaggedFailed) {
    ImPeerConfig c = demoConfig();
    c.inMeetingElsewhere << kAlice;
    startPeer(c);
    ImTblDevice* t = ImTblDevice::getInstance();
    QSignalSpy result(t, &ImTblDevice::loginImSucess);
    // A failed reply carrying 257 prompts too, and touches no database.
    Im::User::UserLoginRsp rsp;
    rsp.set_result_code(257);
    // This part calls the slot without a sign-in, so the current user is set by hand.
    m_user = kAlice;
    t->slot_userLogin(false, rsp, false);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].question);
    EXPECT_EQ(m_boxes[0].info.okText, QString::fromUtf8("继续登录"));
    EXPECT_EQ(m_boxes[0].info.cancelText, QString::fromUtf8("退出"));
    // The login signal is sent even though the outcome is still waiting for the user's answer.
    EXPECT_EQ(result.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(dbPath(kAlice)));
    // Refusing logs the account out.
    m_boxes[0].info.callback(MessageBoxReplyNo);
    EXPECT_EQ(m_events.mid(m_events.size() - 2), QStringList({"logout:0", "closeAll"}));

    // Through the server: continuing logs in with force and downloads.
    m_boxes.clear();
    configure(peerAddress(), "alice-demo");
    ImBizService::getInstance()->init();
    ASSERT_TRUE(waitFor([&] { return !m_boxes.empty(); }));
    QSignalSpy end(t, &ImTblDevice::updateContantEnd);
    m_boxes[0].info.callback(MessageBoxReplyYes);
    ASSERT_TRUE(waitFor([&] { return end.count() == 1; }));
    // The last report is checked because the refused attempt and the first prompt were reported as
    // well.
    EXPECT_EQ(result.last().at(0).toBool(), true);
    EXPECT_TRUE(m_peer->isSignedIn(kAlice));
}

TEST_F(ContactsTest, ReconnectDownloadsWithoutReportingANewLogin) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImTblDevice* t = ImTblDevice::getInstance();
    // Both spies start after the first sign-in, so a count of 0 here means the reconnect itself
    // reported no login.
    QSignalSpy result(t, &ImTblDevice::loginImSucess);
    QSignalSpy end(t, &ImTblDevice::updateContantEnd);
    const int pages = m_peer->requestCount(0x20A);
    // Nothing in the test signs in again: after the cut the client reconnects by itself and asks
    // for one more page.
    m_peer->cutAll();
    ASSERT_TRUE(waitFor([&] { return end.count() == 1; }));
    EXPECT_EQ(m_peer->requestCount(0x20A), pages + 1);
    EXPECT_EQ(result.count(), 0);
}

TEST_F(ContactsTest, FailureNoticeOncePerCooldownAndTheAccountStays) {
    ImTblDevice* t = ImTblDevice::getInstance();
    t->setNoticeCooldownMs(20);
    m_user = kAlice;
    Im::User::UserLoginRsp rsp;
    rsp.set_result_code(1);
    QSignalSpy result(t, &ImTblDevice::loginImSucess);
    // The first reply is flagged as successful but carries code 1, and it still counts as a
    // failure. Both calls report a result, while the second falls within the cool-down and adds no
    // box.
    t->slot_userLogin(true, rsp, false);
    t->slot_userLogin(false, rsp, false);
    EXPECT_EQ(result.count(), 2);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_FALSE(m_boxes[0].question);
    EXPECT_EQ(m_boxes[0].info.text, QString::fromUtf8("连接到服务器失败!"));
    EXPECT_EQ(m_boxes[0].info.title, QStringLiteral("Velmora"));
    m_boxes[0].info.callback(MessageBoxReplyYes);
    EXPECT_TRUE(m_events.filter("logout").isEmpty());
    // After the cool-down a new failure shows the notice again.
    ASSERT_TRUE(waitFor([&] {
        t->slot_userLogin(false, rsp, false);
        return m_boxes.size() == 2;
    }));
    // The device is a singleton that later tests share, so the normal cool-down has to be put
    // back.
    t->setNoticeCooldownMs(ImTblDevice::kNoticeCooldownMs);
    m_boxes.back().info.callback(MessageBoxReplyYes);
}

TEST_F(ContactsTest, KickPrompts) {
    struct Case {
        const char* name;
        bool signedIn;
        bool inMeeting;
        int code;
        QStringList before;  // events up to the box
        QString text;
        MessageBoxReply answer;
        QStringList after;
    };
    // A kick while signed out is ignored. In a meeting, "close" has to come before "box", so the
    // meeting is left before the user answers. Yes then gives logout:1, No gives logout:0 and
    // closeAll, and an unknown code ends in logout:0 and closeAll even on Yes.
    const Case cases[] = {
        {"signed out", false, false, 0, {}, {}, MessageBoxReplyYes, {}},
        {"in a meeting",
         true,
         true,
         0,
         {"close", "box"},
         QString::fromUtf8("你的账号于09:07在另外一个设备登录。如非本人操作，请到Velmora官网修改密码."),
         MessageBoxReplyYes,
         {"logout:1"}},
        {"not in a meeting, quit",
         true,
         false,
         0,
         {"box"},
         QString::fromUtf8("你的账号于09:07在另外一个设备登录。如非本人操作，请到Velmora官网修改密码."),
         MessageBoxReplyNo,
         {"logout:0", "closeAll"}},
        {"unknown code",
         true,
         false,
         5,
         {"box"},
         QString::fromUtf8("未知错误"),
         MessageBoxReplyYes,
         {"logout:0", "closeAll"}},
    };
    ImTblDevice* t = ImTblDevice::getInstance();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m_events.clear();
        m_boxes.clear();
        // User 0 stands for nobody being signed in.
        m_user = k.signedIn ? kAlice : 0;
        m_inMeeting = k.inMeeting;
        Im::User::UserKickReq kick;
        kick.set_result_code(k.code);
        t->slot_userKicked(true, kick);
        EXPECT_EQ(m_events, k.before);
        // No expected events means no box was shown, so there is no callback to run.
        if (k.before.isEmpty()) continue;
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].info.text, k.text);
        // Clearing here separates what the answer causes from what led up to the box.
        m_events.clear();
        m_boxes[0].info.callback(k.answer);
        EXPECT_EQ(m_events, k.after);
    }
}

TEST_F(ContactsTest, OldPhoneBookIsUploadedOnlyOnceTheUserAgrees) {
    startPeer();
    signIn(kAlice, "alice-demo");
    // path() drops the last component, so the old folder lies beside the database folder and not
    // inside it.
    const QString folder = QFileInfo(ImTblDevice::databaseFolder()).path() + "/VLMDesktop";
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(folder);
    // The two rows belong to different accounts. Alice is 1001, so Zed alone may be uploaded, and
    // the row of 1002 must stay behind.
    makeFile(folder + "/Meetdat.db", {"CREATE TABLE TPHONE (F_NAME TEXT, F_NUMBER TEXT, F_ACCOUNT INTEGER)",
                                      "INSERT INTO TPHONE VALUES('Zed','zed@x.test',1001)",
                                      "INSERT INTO TPHONE VALUES('Other','o@x.test',1002)"});
    ImTblDevice* t = ImTblDevice::getInstance();
    t->checkOldVersionLinkman(false);
    // Queued work gets a chance to run first, so that a request sent late would still show up in
    // the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_peer->requestCount(0x200), 0);
    t->checkOldVersionLinkman(true);
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x200) == 1; }));
    Im::User::FriendImportReq req;
    const QByteArray body = m_peer->lastRequestBody(0x200);
    ASSERT_TRUE(req.ParseFromArray(body.constData(), body.size()));
    ASSERT_EQ(req.import_info_size(), 1);
    EXPECT_EQ(req.import_info(0).email(), "zed@x.test");
    EXPECT_EQ(req.import_info(0).display_name(), "Zed");
    // The file lies outside the database folder, so it is removed here to keep later sign-ins from
    // finding it.
    QFile::remove(folder + "/Meetdat.db");
}
