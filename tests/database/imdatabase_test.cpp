/*
 * Drives the chat store as a logged-in user and checks it both through its own queries and by
 * reading the user's file directly. Login opens that file and logout closes it, so a test that
 * needs stored data logs in first. One-to-one messages (source 0) and group messages (source 1) go
 * to separate tables, and a third table lists the conversations with their last message. An own
 * message starts with id 0 and a guid, and a later confirmation found by that guid gives it its
 * real id. The small builders make the records, and results are mostly compared as lists of
 * message ids in order.
 */
#include <QFileInfo>

#include "storefixture.h"

namespace {

// Needs more than 32 bits: cut to 32 it would become 1. The upgrade test writes it out as
// 4294967297.
constexpr quint64 kMe = 0x100000001ull;
constexpr quint64 kPeer = 77;
constexpr quint64 kGroup = 9000;

// With source 0 the callers give a destination and group 0, with source 1 destination 0 and a
// group. Id 0 stands for an own message not yet confirmed, which is then known by its guid.
ImChatMsgDetail msg(quint64 src, quint64 id, quint64 time, int source, quint64 dest, quint64 group, const QString& text,
                    const QString& guid = QString()) {
    ImChatMsgDetail m;
    m.setSrcUserId(src);
    m.setMsgId(id);
    m.setMsgTime(time);
    m.setMsgType(1);
    m.setMsgContent(text);
    m.setMsgSource(source);
    m.setSrcUserDeviceType(2);
    m.setDestUserId(dest);
    m.setGroupId(group);
    m.setLocalMsgUuid(guid);
    return m;
}

// Names the last message by id, or by guid while that id is still 0.
ImNewChatMsg chat(quint64 dest, int source, quint64 last, const QString& guid = QString(), uint count = 0) {
    ImNewChatMsg c;
    c.setDestId(dest);
    c.setMsgSource(source);
    c.setDisplayName(QString::number(dest));
    c.setLastMsgId(last);
    c.setLocalMsgUuid(guid);
    c.setNewMsgCount(count);
    return c;
}

QList<quint64> ids(const QVector<ImChatMsgDetail>& v) {
    QList<quint64> out;
    for (const ImChatMsgDetail& m : v) out << m.msgId();
    return out;
}

class ImDatabaseTest : public StoreTest {
protected:
    ImDatabase* db() { return ImDatabase::getInstance(); }
    QString file(quint64 user) { return LocalStore::folder(false) + QStringLiteral("/imdb_%1.db").arg(user); }
};

}  // namespace

TEST_F(ImDatabaseTest, NobodyLoggedInMakesNoFolderOrFile) {
    EXPECT_FALSE(db()->open());
    EXPECT_FALSE(QFileInfo::exists(LocalStore::folder(false)));
    QVector<ImChatMsgDetail> out;
    EXPECT_FALSE(db()->queryChatMsgs(kPeer, 0, 0, 20, out));
    EXPECT_EQ(0u, db()->minMsgId(kPeer, 0));
    EXPECT_FALSE(db()->saveChatMsg(msg(kPeer, 1, 1, 0, kMe, 0, "x")));
    // Checked again because the queries and the save above could have created the folder on first
    // use.
    EXPECT_FALSE(QFileInfo::exists(LocalStore::folder(false)));
}

TEST_F(ImDatabaseTest, WritesReachOnlyTheLoggedInUsersFile) {
    login(kMe);
    // Login has opened the store by itself; no open() came before.
    ASSERT_EQ(kMe, db()->openUser());
    EXPECT_TRUE(db()->open());  // no-op
    EXPECT_EQ(1, QSqlDatabase::connectionNames().count(QStringLiteral("imdb_%1.db").arg(kMe)));
    ASSERT_TRUE(db()->saveChatMsg(msg(kPeer, 1, 10, 0, kMe, 0, "to first")));
    LoginUserMgr::getInstance()->logout();
    EXPECT_EQ(0u, db()->openUser());
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("imdb_%1.db").arg(kMe)));
    // Refused outright and not kept for the next user: each file ends with one row.
    EXPECT_FALSE(db()->saveChatMsg(msg(kPeer, 2, 11, 0, kMe, 0, "nowhere")));
    login(5);
    ASSERT_TRUE(db()->saveChatMsg(msg(kPeer, 3, 12, 0, 5, 0, "to second")));
    EXPECT_EQ(1, peek(file(kMe), "SELECT count(*) FROM UserChatMsg").toInt());
    EXPECT_EQ(1, peek(file(5), "SELECT count(*) FROM UserChatMsg").toInt());
    EXPECT_EQ(QStringLiteral("to second"), peek(file(5), "SELECT MSGCONTENT FROM UserChatMsg").toString());
    EXPECT_EQ(1, peek(file(5), "PRAGMA user_version").toInt());
    EXPECT_TRUE(QFileInfo(file(5)).permissions().testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(QFileInfo(file(5)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(ImDatabaseTest, EveryTextRoundTripsThroughSingleAndBatchSaves) {
    login(kMe);
    // 1,048,576 characters of three UTF-8 bytes each, about 3 MB in one value.
    const QString big(1 << 20, QChar(0x4e2d));
    const QString texts[] = {"O'Brien", "\"", "\\", "'); DROP TABLE x; --", big, QString()};
    quint64 id = 1;
    for (const QString& t : texts) {
        const QString guid = "{" + t.left(30) + "}";
        ASSERT_TRUE(db()->saveChatMsg(msg(kPeer, id, id, 0, kMe, 0, t, guid)));
        // The same id can be used twice because source 1 goes to the group table.
        ASSERT_TRUE(db()->saveChatMsgs({msg(kGroup, id, id, 1, 0, kGroup, t, guid)}));
        ++id;
    }
    QVector<ImChatMsgDetail> out;
    ASSERT_TRUE(db()->queryChatMsgs(kPeer, 0, 0, 20, out));
    ASSERT_EQ(6, out.size());
    ASSERT_TRUE(db()->queryChatMsgs(kGroup, 1, 0, 20, out));
    ASSERT_EQ(6, out.size());
    // Newest first turns the order round: out[0] holds id 6, which is texts[5], and out[5] holds
    // id 1.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(texts[5 - i], out[i].msgContent()) << i;
    // Names and addresses in the bookkeeping tables as well.
    ASSERT_TRUE(db()->saveUsers({1, 2}, {"o'brien@x.y", big}, {"'); DROP TABLE UserTable; --", "\\"}));
    quint64 user = 0;
    ASSERT_TRUE(db()->queryUserIdByEmail("o'brien@x.y", user));
    EXPECT_EQ(1u, user);
    QString email, name;
    ASSERT_TRUE(db()->queryUser(2, email, name));
    EXPECT_EQ(big, email);
    EXPECT_EQ(QStringLiteral("\\"), name);
    ASSERT_TRUE(db()->saveNewChatMsg(chat(kPeer, 0, 1, "O'Brien")));
    ImNewChatMsg c;
    ASSERT_TRUE(db()->queryNewChatMsg(kPeer, 0, c));
    EXPECT_EQ(QStringLiteral("O'Brien"), c.localMsgUuid());
}

TEST_F(ImDatabaseTest, OneToOneHistoryPagesNewestFirstWithOwnMessages) {
    login(kMe);
    QVector<ImChatMsgDetail> all;
    // Odd ids come from the peer and even ones from this user, at times 1001 to 1030, so a page
    // has to merge both directions.
    for (quint64 i = 1; i <= 30; ++i)
        all << (i % 2 ? msg(kPeer, i, 1000 + i, 0, kMe, 0, "in") : msg(kMe, i, 1000 + i, 0, kPeer, 0, "out"));
    all << msg(kMe, 0, 2000, 0, kPeer, 0, "pending", "{g1}");   // own, unconfirmed
    all << msg(kMe, 50, 3000, 0, 123, 0, "to someone else");    // other conversation
    all << msg(kPeer, 31, 1015, 0, kMe, 0, "same time as 15");  // equal times: by id
    ASSERT_TRUE(db()->saveChatMsgs(all));
    QVector<ImChatMsgDetail> page;
    ASSERT_TRUE(db()->queryChatMsgs(kPeer, 0, 0, 5, page));
    EXPECT_EQ((QList<quint64>{0, 30, 29, 28, 27}), ids(page));
    ASSERT_TRUE(db()->queryChatMsgs(kPeer, 0, 16, 4, page));
    EXPECT_EQ((QList<quint64>{16, 15, 14, 13}), ids(page));  // 31 has time 1015 but id above the bound
    // The bound is inclusive and goes by id, while the order goes by time: 31 is admitted, but its
    // time 1015 puts it behind 30, 29 and 28.
    ASSERT_TRUE(db()->queryChatMsgs(kPeer, 0, 31, 3, page));
    EXPECT_EQ((QList<quint64>{30, 29, 28}), ids(page));  // no pending message on older pages
    // The pending message has id 0 and is left out, as 0 is the answer for a conversation with no
    // messages.
    EXPECT_EQ(1u, db()->minMsgId(kPeer, 0));
    EXPECT_EQ(0u, db()->minMsgId(999, 0));
    EXPECT_FALSE(db()->queryChatMsgs(kPeer, 0, 0, 0, page));
    EXPECT_FALSE(db()->queryChatMsgs(kPeer, 0, 0, -1, page));
}

TEST_F(ImDatabaseTest, GroupHistoryHoldsEveryMembersMessages) {
    login(kMe);
    ASSERT_TRUE(
        db()->saveChatMsgs({msg(501, 1, 10, 1, 0, kGroup, "member A"), msg(502, 2, 11, 1, 0, kGroup, "member B"),
                            msg(kMe, 3, 12, 1, 0, kGroup, "me"), msg(kGroup, 4, 13, 1, 0, kGroup, "the group"),
                            msg(501, 5, 14, 1, 0, 4242, "another group")}));
    QVector<ImChatMsgDetail> page;
    ASSERT_TRUE(db()->queryChatMsgs(kGroup, 1, 0, 20, page));
    // The group id decides, whoever sent the message; 5 belongs to group 4242.
    EXPECT_EQ((QList<quint64>{4, 3, 2, 1}), ids(page));
    EXPECT_EQ(1u, db()->minMsgId(kGroup, 1));
    ASSERT_TRUE(db()->saveChatMsg(msg(kMe, 0, 20, 1, 0, kGroup, "pending", "{g}")));
    EXPECT_EQ(1u, db()->minMsgId(kGroup, 1));
}

TEST_F(ImDatabaseTest, SavingReplacingConfirmingAndDeleting) {
    login(kMe);
    ASSERT_TRUE(db()->saveChatMsg(msg(kPeer, 1, 10, 0, kMe, 0, "a")));
    ASSERT_TRUE(db()->saveChatMsg(msg(kPeer, 1, 10, 0, kMe, 0, "a edited")));
    // The time is part of the key, so this adds a second row, where the edited copy with the same
    // key replaced the first.
    ASSERT_TRUE(db()->saveChatMsg(msg(kPeer, 1, 11, 0, kMe, 0, "other time")));
    EXPECT_EQ(2, peek(file(kMe), "SELECT count(*) FROM UserChatMsg").toInt());
    // An own message, then the server's confirmation.
    ASSERT_TRUE(db()->saveChatMsg(msg(kMe, 0, 20, 0, kPeer, 0, "sent", "{guid-1}")));
    ImChatMsgDetail found;
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, "{guid-1}", found));
    EXPECT_EQ(0u, found.msgId());
    // Finds the pending row by its guid and gives it the server's id and time, 0 to 88 and 20 to
    // 21; the count below is three with the two rows from before.
    ASSERT_TRUE(db()->updateChatMsgId(msg(kMe, 88, 21, 0, kPeer, 0, "", "{guid-1}")));
    ASSERT_TRUE(db()->queryChatMsgByGuid(0, "{guid-1}", found));
    EXPECT_EQ(88u, found.msgId());
    EXPECT_EQ(21u, found.msgTime());
    EXPECT_EQ(3, peek(file(kMe), "SELECT count(*) FROM UserChatMsg").toInt());
    // Confirming after the server's copy was stored leaves one row.
    ASSERT_TRUE(db()->saveChatMsg(msg(kMe, 0, 30, 0, kPeer, 0, "sent 2", "{guid-2}")));
    ASSERT_TRUE(db()->saveChatMsg(msg(kMe, 89, 31, 0, kPeer, 0, "sent 2", "{guid-2}")));
    // The pending row and the server's copy differ in id and time and are two rows until here.
    // Giving the first the id 89 and time 31 makes their keys equal, so one has to give way.
    ASSERT_TRUE(db()->updateChatMsgId(msg(kMe, 89, 31, 0, kPeer, 0, "", "{guid-2}")));
    EXPECT_EQ(1, peek(file(kMe), "SELECT count(*) FROM UserChatMsg WHERE LOCALMSGGUID='{guid-2}'").toInt());
    ImChatMsgDetail untouched;
    untouched.setMsgContent("keep");
    EXPECT_FALSE(db()->queryChatMsgByGuid(0, "{absent}", untouched));
    EXPECT_EQ(QStringLiteral("keep"), untouched.msgContent());
    ASSERT_TRUE(db()->deleteChatMsg(0, "{guid-1}"));
    EXPECT_FALSE(db()->queryChatMsgByGuid(0, "{guid-1}", found));
}

TEST_F(ImDatabaseTest, ABatchIsAllOrNothing) {
    login(kMe);
    EXPECT_TRUE(db()->saveChatMsgs({}));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("imdb_%1.db").arg(kMe)));
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER refuse BEFORE INSERT ON UserChatMsg WHEN NEW.MSGID = 3 BEGIN SELECT "
                   "RAISE(ABORT, 'refused'); END"));
    }
    // Group row 1 and user row 2 come before the refused 3, so both tables being empty shows that
    // one transaction spans them.
    EXPECT_FALSE(db()->saveChatMsgs({msg(kGroup, 1, 1, 1, 0, kGroup, "g"), msg(kPeer, 2, 2, 0, kMe, 0, "ok"),
                                     msg(kPeer, 3, 3, 0, kMe, 0, "refused")}));
    EXPECT_EQ(0, peek(file(kMe), "SELECT count(*) FROM UserChatMsg").toInt());
    EXPECT_EQ(0, peek(file(kMe), "SELECT count(*) FROM GroupChatMsg").toInt());
    EXPECT_TRUE(m_log.saw("REPLACE INTO UserChatMsgs failed."));
}

TEST_F(ImDatabaseTest, TheChatListJoinsEachConversationWithItsLastMessage) {
    login(kMe);
    ASSERT_TRUE(db()->saveChatMsgs({msg(kPeer, 5, 100, 0, kMe, 0, "received"), msg(kMe, 6, 200, 0, 78, 0, "sent"),
                                    msg(kMe, 0, 300, 0, 79, 0, "pending", "{p}"),
                                    msg(501, 7, 250, 1, 0, kGroup, "group msg")}));
    // 79 points at its pending message by guid, as its last id is 0; 80 points at an id that was
    // not saved.
    ASSERT_TRUE(db()->saveNewChatMsgs(
        {chat(kPeer, 0, 5, "", 2), chat(78, 0, 6), chat(79, 0, 0, "{p}"), chat(kGroup, 1, 7), chat(80, 0, 12345)}));
    QVector<ImNewChatMsg> chats;
    QVector<ImChatMsgDetail> last;
    ASSERT_TRUE(db()->queryNewChatMsgDetails(chats, last));
    ASSERT_EQ(4, chats.size());  // 80's last message is in no table
    ASSERT_EQ(chats.size(), last.size());
    // Sorted by the time of the last message, latest first: 300 for 79, 250 for the group, 200 for
    // 78 and 100 for kPeer.
    EXPECT_EQ(79u, chats[0].destId());
    EXPECT_EQ(QStringLiteral("pending"), last[0].msgContent());
    EXPECT_EQ(kGroup, chats[1].destId());
    EXPECT_EQ(1, chats[1].msgSource());
    EXPECT_EQ(78u, chats[2].destId());
    EXPECT_EQ(kPeer, chats[3].destId());
    EXPECT_EQ(2u, chats[3].newMsgCount());
    // Confirmed: listed with the confirmed message.
    ASSERT_TRUE(db()->updateChatMsgId(msg(kMe, 9, 301, 0, 79, 0, "", "{p}")));
    // The confirmation changes the message's id, so the list row is saved again with 9 in place of
    // the guid.
    ASSERT_TRUE(db()->saveNewChatMsg(chat(79, 0, 9)));
    ASSERT_TRUE(db()->queryNewChatMsgDetails(chats, last));
    EXPECT_EQ(9u, last[0].msgId());
    QVector<quint64> one;
    ASSERT_TRUE(db()->queryUserChatIds(one));
    // Counts the source 0 rows kPeer, 78, 79 and 80: the group is left out, while 80 counts even
    // with no message stored.
    EXPECT_EQ(4, one.size());
}

TEST_F(ImDatabaseTest, BookkeepingRowsAndTheUserCache) {
    login(kMe);
    ASSERT_TRUE(db()->saveNewChatMsg(chat(kPeer, 0, 1)));
    // Same destination and source, so it replaces the first row.
    ImNewChatMsg second = chat(kPeer, 0, 2);
    second.setDisplayName("Pat");
    ASSERT_TRUE(db()->saveNewChatMsg(second));
    EXPECT_EQ(1, peek(file(kMe), "SELECT count(*) FROM NewChatMsg").toInt());
    ImNewChatMsg out;
    out.setDisplayName("untouched");
    EXPECT_FALSE(db()->queryNewChatMsg(999, 0, out));
    EXPECT_EQ(QStringLiteral("untouched"), out.displayName());
    // Changes names only in rows that exist: 4040 has none and gets none, and the last id 2 is
    // kept.
    ASSERT_TRUE(db()->updateNewChatMsgNames({kPeer, 4040}, {0, 0}, {"Pat O'Brien", "nobody"}));
    ASSERT_TRUE(db()->queryNewChatMsg(kPeer, 0, out));
    EXPECT_EQ(QStringLiteral("Pat O'Brien"), out.displayName());
    EXPECT_EQ(2u, out.lastMsgId());
    EXPECT_EQ(1, peek(file(kMe), "SELECT count(*) FROM NewChatMsg").toInt());  // no row made
    EXPECT_FALSE(db()->updateNewChatMsgNames({1, 2}, {0}, {"a", "b"}));        // short list refused
    EXPECT_FALSE(db()->saveUsers({1, 2}, {"a"}, {"a", "b"}));
    EXPECT_TRUE(db()->saveNewChatMsgs({}));
    EXPECT_TRUE(db()->saveUsers({}, {}, {}));
    EXPECT_TRUE(db()->updateNewChatMsgNames({}, {}, {}));
    ASSERT_TRUE(db()->deleteNewChatMsg(kPeer, 0));
    EXPECT_FALSE(db()->queryNewChatMsg(kPeer, 0, out));

    EXPECT_EQ(0u, db()->finalMsgId(kPeer, 0));
    ASSERT_TRUE(db()->saveFinalMsgId(kPeer, 0, 900));
    ASSERT_TRUE(db()->saveFinalMsgId(kPeer, 0, 1000));
    // The stored id only rises: 50 after 1000 changes nothing.
    ASSERT_TRUE(db()->saveFinalMsgId(kPeer, 0, 50));
    EXPECT_EQ(1000u, db()->finalMsgId(kPeer, 0));
    EXPECT_EQ(0u, db()->finalMsgId(kPeer, 1));
    QString email;
    // If this miss were cached, the lookup after saveUsers would still fail.
    EXPECT_FALSE(db()->queryUserEmail(12, email));
    ASSERT_TRUE(db()->saveUsers({12}, {"a@b.c"}, {"A"}));
    ASSERT_TRUE(db()->queryUserEmail(12, email));
    EXPECT_EQ(QStringLiteral("a@b.c"), email);
}

TEST_F(ImDatabaseTest, AnOldFileIsUpgradedKeepingItsRows) {
    ASSERT_TRUE(QDir().mkpath(LocalStore::folder(false)));
    // Made before login, because login opens the user's file; nothing here sets user_version,
    // which SQLite starts at 0.
    makeDb(file(kMe),
           {"CREATE TABLE IF NOT EXISTS UserChatMsg (SRCUSERID INT64 NOT NULL,MSGID INT64 NOT NULL,MSGTIME INT64 NOT "
            "NULL,MSGTYPE INTEGER NOT NULL,MSGCONTENT TEXT,MSGSOURCE INTEGER NOT NULL,SRCUSER_DEVICETYPE "
            "INTEGER,MEETINGID INT64,GROUPID INT64,DESTUSERID INT64,LOCALMSGGUID TEXT DEFAULT(' '),PRIMARY KEY "
            "(SRCUSERID,MSGID,MSGTIME,MSGSOURCE,DESTUSERID,LOCALMSGGUID))",
            "INSERT INTO UserChatMsg VALUES(77, 1, 1, 1, 'old one', 0, 0, 0, 0, 4294967297, ''), "
            "(77, 2, 2, 1, 'old two', 0, 0, 0, 0, 4294967297, '')"});
    login(kMe);
    ASSERT_EQ(kMe, db()->openUser());
    EXPECT_EQ(1, peek(file(kMe), "PRAGMA user_version").toInt());
    EXPECT_EQ(1, peek(file(kMe), "SELECT count(*) FROM sqlite_master WHERE name='UserChatMsg_dest_msgid'").toInt());
    QVector<ImChatMsgDetail> page;
    // The stored 77 and 4294967297 are kPeer and kMe, so the rows found here are the old ones.
    ASSERT_TRUE(db()->queryChatMsgs(kPeer, 0, 0, 20, page));
    EXPECT_EQ((QList<quint64>{2, 1}), ids(page));
}
