/*
 * Keeps one SQLite file per signed-in account with its one-to-one and group messages, a summary
 * per conversation, final message ids and known users. Session hooks open the file at sign-in and
 * close it at sign-out; openFile checks it, sets a damaged one aside, and creates tables and
 * indexes. Each query or save first passes ready(), which ties the open file to the current user,
 * then runs prepared statements on the shared connection. List saves bind whole columns inside one
 * transaction. Results reach the caller's variables only on success, and failures are traced with
 * SQLite's error text.
 */
#include "database/imdatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

#include "database/localstore.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"

namespace {

// Null before createInstance and after destroyInstance; the session hooks test for that.
ImDatabase* g_instance = nullptr;

// The order of these eleven names is a contract: replaceMsgSql, bindMsg, saveChatMsgs and the
// offsets in readMsg all follow it. Moving a name here without changing them would put values into
// the wrong columns.
const char* const kColumns =
    "SRCUSERID,MSGID,MSGTIME,MSGTYPE,MSGCONTENT,MSGSOURCE,SRCUSER_DEVICETYPE,MEETINGID,GROUPID,DESTUSERID,"
    "LOCALMSGGUID";
// Newest first; the id settles the order of messages that carry the same time.
const char* const kPageOrder = " ORDER BY MSGTIME DESC,MSGID DESC";

// The table name serves only the trace when the statement fails.
struct CreateText {
    const char* table;
    const char* sql;
};
// The primary keys decide what a REPLACE overwrites. A message row is replaced only if sender, id,
// time, source, GUID and receiver (user or group) all match, while NewChatMsg keeps one row per
// conversation. FinalChatMsg has the id itself in its key, so several ids of one conversation can
// stand side by side.
const CreateText kCreate[] = {
    {"UserChatMsg",
     "CREATE TABLE IF NOT EXISTS UserChatMsg (SRCUSERID INT64 NOT NULL,MSGID INT64 NOT NULL,MSGTIME INT64 NOT "
     "NULL,MSGTYPE INTEGER NOT NULL,MSGCONTENT TEXT,MSGSOURCE INTEGER NOT NULL,SRCUSER_DEVICETYPE INTEGER,MEETINGID "
     "INT64,GROUPID INT64,DESTUSERID INT64,LOCALMSGGUID TEXT DEFAULT(' '),PRIMARY KEY "
     "(SRCUSERID,MSGID,MSGTIME,MSGSOURCE,DESTUSERID,LOCALMSGGUID))"},
    {"GroupChatMsg",
     "CREATE TABLE IF NOT EXISTS GroupChatMsg (SRCUSERID INT64 NOT NULL,MSGID INT64 NOT NULL,MSGTIME INT64 NOT "
     "NULL,MSGTYPE INTEGER NOT NULL,MSGCONTENT TEXT,MSGSOURCE INTEGER NOT NULL,SRCUSER_DEVICETYPE "
     "INTEGER,MEETINGID INT64,GROUPID INT64,DESTUSERID INT64,LOCALMSGGUID TEXT DEFAULT(''),PRIMARY KEY "
     "(SRCUSERID,MSGID,MSGTIME,MSGSOURCE,GROUPID,LOCALMSGGUID))"},
    {"NewChatMsg",
     "CREATE TABLE IF NOT EXISTS NewChatMsg (DESTID INT64 NOT NULL,DISPLAYNAME TEXT,MSGSOURCE INTEGER NOT "
     "NULL,NEWMSGCOUNT INTEGER,LASTMSGID INTEGER,LOCALMSGGUID TEXT DEFAULT(''),PRIMARY KEY (DESTID,MSGSOURCE))"},
    {"FinalChatMsg",
     "CREATE TABLE IF NOT EXISTS FinalChatMsg (DESTID INT64 NOT NULL,MSGSOURCE INTEGER NOT NULL,FINALMSGID INT64 "
     "NOT NULL,PRIMARY KEY (DESTID,MSGSOURCE,FINALMSGID))"},
    {"UserTable",
     "CREATE TABLE IF NOT EXISTS UserTable (USERID INT64 NOT NULL PRIMARY KEY,EMAIL TEXT,DISPLAYNAME TEXT)"},
};

// Every history page, minimum and GUID look-up reads through one of these.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS UserChatMsg_dest_msgid ON UserChatMsg(DESTUSERID,MSGID)",
    "CREATE INDEX IF NOT EXISTS UserChatMsg_src_time ON UserChatMsg(SRCUSERID,MSGSOURCE,MSGTIME,MSGID)",
    "CREATE INDEX IF NOT EXISTS UserChatMsg_dest_time ON UserChatMsg(DESTUSERID,SRCUSERID,MSGSOURCE,MSGTIME,MSGID)",
    "CREATE INDEX IF NOT EXISTS UserChatMsg_guid ON UserChatMsg(LOCALMSGGUID)",
    "CREATE INDEX IF NOT EXISTS UserChatMsg_msgid ON UserChatMsg(MSGID)",
    "CREATE INDEX IF NOT EXISTS GroupChatMsg_group_msgid ON GroupChatMsg(GROUPID,MSGID)",
    "CREATE INDEX IF NOT EXISTS GroupChatMsg_src_time ON GroupChatMsg(SRCUSERID,MSGSOURCE,MSGTIME,MSGID)",
    "CREATE INDEX IF NOT EXISTS GroupChatMsg_group_time ON GroupChatMsg(GROUPID,MSGSOURCE,MSGTIME,MSGID)",
    "CREATE INDEX IF NOT EXISTS GroupChatMsg_guid ON GroupChatMsg(LOCALMSGGUID)",
    "CREATE INDEX IF NOT EXISTS GroupChatMsg_msgid ON GroupChatMsg(MSGID)",
    "CREATE INDEX IF NOT EXISTS UserTable_email ON UserTable(EMAIL)",
};

// The columns openFile passes to LocalStore::check for each table. They repeat the names in
// kCreate, so a column changed there must be changed here too. The list is built once, on the
// first call.
const std::vector<LocalStore::TableShape>& shapes() {
    const QStringList msg = QString::fromLatin1(kColumns).split(QLatin1Char(','));
    static const std::vector<LocalStore::TableShape> s = {
        {QStringLiteral("UserChatMsg"), msg, false},
        {QStringLiteral("GroupChatMsg"), msg, false},
        {QStringLiteral("NewChatMsg"),
         {"DESTID", "DISPLAYNAME", "MSGSOURCE", "NEWMSGCOUNT", "LASTMSGID", "LOCALMSGGUID"},
         false},
        {QStringLiteral("FinalChatMsg"), {"DESTID", "MSGSOURCE", "FINALMSGID"}, false},
        {QStringLiteral("UserTable"), {"USERID", "EMAIL", "DISPLAYNAME"}, false},
    };
    return s;
}

// Ids travel as signed 64-bit values: SQLite's integers are signed.
QVariant idv(quint64 v) { return QVariant(static_cast<qlonglong>(v)); }

// Source 1 goes to the group table, any other value to the one-to-one table; saveChatMsgs applies
// the same rule to its rows.
QString table(int msgSource) { return msgSource == 1 ? QStringLiteral("GroupChatMsg") : QStringLiteral("UserChatMsg"); }

// The bytes live in the caller's buffer, so the pointer taken from them stays valid for the whole
// trace call. Each argument needs a buffer of its own, as a shared one would be overwritten by the
// next conversion.
const QByteArray& utf8Of(const QString& s, QByteArray& keep) {
    keep = s.toUtf8();
    return keep;
}

// The format must hold exactly two %s: the error text, then the statement.
void traceSql(const char* format, const QSqlError& e, const QString& sql) {
    QByteArray a, b;
    ShellServices::trace(format, utf8Of(e.text(), a).constData(), utf8Of(sql, b).constData());
}

// The format must hold exactly three %s: the table, the error text, then the statement.
void traceTableSql(const char* format, const QString& t, const QSqlError& e, const QString& sql) {
    QByteArray a, b, c;
    ShellServices::trace(format, utf8Of(t, a).constData(), utf8Of(e.text(), b).constData(), utf8Of(sql, c).constData());
}

// The message columns from offset on; false when a key number is damaged.
bool readMsg(const QSqlQuery& q, int at, ImChatMsgDetail& m) {
    quint64 src = 0, id = 0, time = 0;
    // Sender, id and time must all convert before anything is written, so a refused row leaves m
    // as it was. The remaining numbers fall back to 0 instead of costing the whole message.
    if (!LocalStore::toUInt64(q.value(at), src) || !LocalStore::toUInt64(q.value(at + 1), id) ||
        !LocalStore::toUInt64(q.value(at + 2), time))
        return false;
    m.setSrcUserId(src);
    m.setMsgId(id);
    m.setMsgTime(time);
    m.setMsgType(static_cast<int>(LocalStore::intOr(q.value(at + 3), 0)));
    m.setMsgContent(LocalStore::text(q.value(at + 4)));
    m.setMsgSource(static_cast<int>(LocalStore::intOr(q.value(at + 5), 0)));
    m.setSrcUserDeviceType(static_cast<int>(LocalStore::intOr(q.value(at + 6), 0)));
    // The cast undoes idv: a stored -1 becomes 18446744073709551615 again.
    m.setMeetingId(static_cast<quint64>(LocalStore::intOr(q.value(at + 7), 0)));
    m.setGroupId(static_cast<quint64>(LocalStore::intOr(q.value(at + 8), 0)));
    m.setDestUserId(static_cast<quint64>(LocalStore::intOr(q.value(at + 9), 0)));
    m.setLocalMsgUuid(LocalStore::text(q.value(at + 10)));
    return true;
}

// Binds by position, so the calls must keep the order of kColumns, where the meeting and group ids
// come before the receiver.
void bindMsg(QSqlQuery& q, const ImChatMsgDetail& m) {
    q.addBindValue(idv(m.srcUserId()));
    q.addBindValue(idv(m.msgId()));
    q.addBindValue(idv(m.msgTime()));
    q.addBindValue(m.msgType());
    q.addBindValue(LocalStore::bindText(m.msgContent()));
    q.addBindValue(m.msgSource());
    q.addBindValue(m.srcUserDeviceType());
    q.addBindValue(idv(m.meetingId()));
    q.addBindValue(idv(m.groupId()));
    q.addBindValue(idv(m.destUserId()));
    q.addBindValue(LocalStore::bindText(m.localMsgUuid()));
}

// Eleven placeholders for the eleven names in kColumns; both numbers have to change together.
QString replaceMsgSql(const QString& t) {
    return QStringLiteral("REPLACE INTO %1(%2) VALUES(?,?,?,?,?,?,?,?,?,?,?)").arg(t, QLatin1String(kColumns));
}

// 0 stands for nobody signed in. That is why open() refuses it and a closed store uses it as its
// userId.
quint64 loggedInUser() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    if (!mgr || !mgr->isLogin()) return 0;
    return mgr->loginUser()->userId();
}

}  // namespace

// The connection and the account it belongs to. userId is set only after openFile has succeeded,
// so a store that failed halfway still counts as closed for ready().
struct ImDatabasePrivate {
    QSqlDatabase db;
    QString name;
    QString path;
    quint64 userId = 0;

    // The open file is the logged-in user's.
    bool ready(const char* op) const {
        // Asks for the signed-in user on each call instead of relying on the hooks: if the account
        // changed while the old file was still open, nothing of the new user lands in it. With
        // nobody signed in the refusal is silent, since that is an ordinary state; a trace appears
        // only when a user is signed in without his store.
        const quint64 user = loggedInUser();
        if (user != 0 && user == userId && db.isOpen()) return true;
        if (user != 0) ShellServices::trace("ImDatabase::%s refused: the user's store is not open\n", op);
        return false;
    }
    bool openFile(bool retried);
    void close() {
        // The handle is dropped before the connection is removed by name, because Qt treats a
        // connection as in use while a QSqlDatabase still refers to it. The cleared name makes a
        // second close() harmless; path stays, so path() still tells the last file.
        db = QSqlDatabase();
        if (!name.isEmpty()) LocalStore::disconnect(name);
        name.clear();
        userId = 0;
    }
    // Runs one prepared statement over column lists, in one transaction.
    bool batch(const QString& sql, const QVector<QVariantList>& cols, QSqlError& err) {
        // cols holds one list per placeholder, all of equal length: row j is made of entry j of
        // each list. With three lists of 50 entries the statement runs 50 times, and a failure in
        // one run undoes them all.
        QString why;
        const bool ok = LocalStore::inTransaction(
            db,
            [&] {
                QSqlQuery q(db);
                if (!q.prepare(sql)) {
                    err = q.lastError();
                    return false;
                }
                for (const QVariantList& c : cols) q.addBindValue(c);
                if (q.execBatch()) return true;
                err = q.lastError();
                return false;
            },
            &why);
        // When the transaction itself could not begin or commit, no statement has set err. The
        // reason is wrapped here so that callers find a text to trace in either case.
        if (!ok && !err.isValid()) err = QSqlError(why, QString(), QSqlError::TransactionError);
        return ok;
    }
};

// Opens the file at path under the connection name; both must be set before. The steps build on
// each other: clear the path, connect, check, create tables, set the journal, add indexes. retried
// is true on the second attempt, after a damaged file was moved away, and limits the recovery to
// one round.
bool ImDatabasePrivate::openFile(bool retried) {
    // A folder of this name, for example, would make SQLite's open fail each time, so it is moved
    // out of the way first. An empty result means the move failed, and the attempt ends.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        const QString aside = LocalStore::moveAside(path);
        ShellServices::trace("ImDatabase %s is not a file, moved to %s\n", name.toUtf8().constData(),
                             aside.toUtf8().constData());
        if (aside.isEmpty()) return false;
    }
    db = LocalStore::connect(name, path);
    if (!db.open()) {
        ShellServices::trace("Open im database failed. %s\n", db.lastError().text().toUtf8().constData());
        close();
        return false;
    }
    LocalStore::restrictFile(path);
    QString why;
    const LocalStore::Health health = LocalStore::check(db, shapes(), &why);
    if (health != LocalStore::Health::Good) {
        // The copy keeps the name for the trace, as name may be cleared below. The connection goes
        // before the file is moved, because Windows refuses to move a file that SQLite holds open.
        const QString n = name;
        db = QSqlDatabase();
        LocalStore::disconnect(n);
        // A busy file is not a damaged one: it stays where it is, with its history, and a later
        // open() can try again.
        if (health == LocalStore::Health::Busy) {
            ShellServices::trace("Open im database failed. %s\n", why.toUtf8().constData());
            name.clear();
            return false;
        }
        const QString aside = LocalStore::moveAside(path);
        ShellServices::trace("ImDatabase %s damaged (%s), moved to %s\n", n.toUtf8().constData(),
                             why.toUtf8().constData(), aside.toUtf8().constData());
        // Without a successful move a retry would meet the same file, and a second damaged result
        // means a fresh file did not help either. In both cases the store stays closed.
        if (aside.isEmpty() || retried) {
            name.clear();
            return false;
        }
        // name and path are still set, so the second attempt creates an empty database in the
        // place of the old one.
        return openFile(true);
    }
    // The five tables, each made when missing, together or not at all.
    const bool created = LocalStore::inTransaction(
        db,
        [&] {
            for (const CreateText& c : kCreate) {
                QString err;
                if (!LocalStore::exec(db, QString::fromLatin1(c.sql), &err)) {
                    ShellServices::trace("Create %s table failed. %s\n", c.table, err.toUtf8().constData());
                    why = err;
                    return false;
                }
            }
            return true;
        },
        &why);
    if (!created) return false;
    // Every save runs on the UI thread: a write-ahead log without a sync per
    // commit keeps a single save far below one frame; a crash of the program
    // loses nothing committed.
    LocalStore::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), nullptr);
    LocalStore::exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr);
    const std::vector<LocalStore::Step> steps = {
        [](QSqlDatabase& d, QString* w) {
            // The indexes come after the tables they refer to. The first failing statement ends
            // the step and leaves its error text in w.
            for (const char* sql : kIndexes)
                if (!LocalStore::exec(d, QString::fromLatin1(sql), w)) return false;
            return true;
        },
    };
    if (!LocalStore::upgrade(db, steps, &why)) {
        // The connection stays open; statements on missing tables fail alone.
        ShellServices::trace("ImDatabase upgrade failed, rolled back. %s\n", why.toUtf8().constData());
        return false;
    }
    return true;
}

ImDatabase::ImDatabase() : m_d(new ImDatabasePrivate) {}

// Releases the connection even when no sign-out hook ran before.
ImDatabase::~ImDatabase() { m_d->close(); }

// Repeated calls return the same object. Creating it opens no file; that waits for open().
ImDatabase* ImDatabase::createInstance() {
    if (!g_instance) g_instance = new ImDatabase;
    return g_instance;
}

ImDatabase* ImDatabase::getInstance() { return g_instance; }

namespace {
// The account's chat database opens at sign-in and closes at sign-out.
// Installed when this library loads, before any sign-in and before the
// hooks of the libraries above it.
const bool g_sessionHooksInstalled = [] {
    // The hooks look the instance up when they run instead of capturing it: it may be created
    // after they are installed, or already be destroyed at sign-out.
    LoginUserMgr::addSessionHooks(
        [] {
            if (ImDatabase* db = ImDatabase::getInstance()) db->open();
        },
        [] {
            if (ImDatabase* db = ImDatabase::getInstance()) db->close();
        });
    return true;
}();
}  // namespace

void ImDatabase::destroyInstance() {
    // The destructor closes the file. Clearing the pointer afterwards keeps the hooks from
    // reaching a deleted object.
    delete g_instance;
    g_instance = nullptr;
}

// Calling this again for the same user changes nothing. For another user the old file is closed
// before the name is changed, since close() needs the old name to remove the connection.
bool ImDatabase::open() {
    const quint64 user = loggedInUser();
    if (user == 0) return false;
    if (m_d->db.isOpen() && m_d->userId == user) return true;
    m_d->close();
    const QString folder = LocalStore::folder(true);
    if (folder.isEmpty()) {
        ShellServices::trace("mkpath im database failed.\n");
        return false;
    }
    // User 42 gets "imdb_42.db"; the same text names the Qt connection, so two accounts never
    // share either.
    m_d->name = QStringLiteral("imdb_%1.db").arg(user);
    m_d->path = folder + QLatin1Char('/') + m_d->name;
    if (!m_d->openFile(false)) return false;
    // Set last: from here on ready() lets calls through.
    m_d->userId = user;
    return true;
}

void ImDatabase::close() { m_d->close(); }

// 0 also covers a connection that is open while its setup has not succeeded.
quint64 ImDatabase::openUser() const { return m_d->db.isOpen() ? m_d->userId : 0; }

QString ImDatabase::path() const { return m_d->path; }

// A single statement, which SQLite commits by itself. Saving an identical key overwrites the row;
// but the id and time are part of the key, so a confirmed message saved here would stand beside
// its pending row. updateChatMsgId is the way to confirm one.
bool ImDatabase::saveChatMsg(const ImChatMsgDetail& msg) {
    if (!m_d->ready("saveChatMsg")) return false;
    const QString t = table(msg.msgSource());
    const QString sql = replaceMsgSql(t);
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    bindMsg(q, msg);
    if (q.exec()) return true;
    traceTableSql("REPLACE INTO %s failed. %s [%s]\n", t, q.lastError(), sql);
    return false;
}

bool ImDatabase::saveChatMsgs(const QVector<ImChatMsgDetail>& msgs) {
    // An empty list succeeds even with no store open, because there is nothing to write.
    if (msgs.isEmpty()) return true;
    if (!m_d->ready("saveChatMsgs")) return false;
    // Eleven lists per table, one for each column, since execBatch takes its values by column. A
    // mixed list is split here: of 5 messages with 2 from source 1, each group list gets 2 entries
    // and each user list 3.
    QVector<QVariantList> user(11), group(11);
    for (const ImChatMsgDetail& m : msgs) {
        QVector<QVariantList>& c = m.msgSource() == 1 ? group : user;
        c[0] << idv(m.srcUserId());
        c[1] << idv(m.msgId());
        c[2] << idv(m.msgTime());
        c[3] << m.msgType();
        c[4] << LocalStore::bindText(m.msgContent());
        c[5] << m.msgSource();
        c[6] << m.srcUserDeviceType();
        c[7] << idv(m.meetingId());
        c[8] << idv(m.groupId());
        c[9] << idv(m.destUserId());
        c[10] << LocalStore::bindText(m.localMsgUuid());
    }
    // Both batches commit together or not at all.
    const QString userSql = replaceMsgSql(QStringLiteral("UserChatMsg"));
    const QString groupSql = replaceMsgSql(QStringLiteral("GroupChatMsg"));
    QSqlError err;
    // Stays null when no statement failed, which tells a failed begin or commit apart from a
    // failed REPLACE further down.
    const char* failure = nullptr;
    const QString* failedSql = nullptr;
    QString why;
    const bool ok = LocalStore::inTransaction(
        m_d->db,
        [&] {
            for (int pass = 0; pass < 2; ++pass) {
                const QVector<QVariantList>& cols = pass == 0 ? user : group;
                // A table without rows in this call is skipped, as execBatch has no use for empty
                // lists.
                if (cols[0].isEmpty()) continue;
                QSqlQuery q(m_d->db);
                q.prepare(pass == 0 ? userSql : groupSql);
                for (const QVariantList& c : cols) q.addBindValue(c);
                if (!q.execBatch()) {
                    err = q.lastError();
                    failure = pass == 0 ? "REPLACE INTO UserChatMsgs failed. %s [%s]\n"
                                        : "REPLACE INTO GroupChatMsgs failed. %s [%s]\n";
                    // Points at strings declared outside the lambda, so it is still valid when the
                    // failure is traced.
                    failedSql = pass == 0 ? &userSql : &groupSql;
                    return false;
                }
            }
            return true;
        },
        &why);
    if (ok) return true;
    // Without a failed statement only the text from the transaction is known; it is traced with
    // the user statement.
    if (failure)
        traceSql(failure, err, *failedSql);
    else
        traceSql("REPLACE INTO UserChatMsgs failed. %s [%s]\n", QSqlError(why), userSql);
    return false;
}

// True means that the statement ran, even if no row had this GUID.
bool ImDatabase::deleteChatMsg(int msgSource, const QString& localMsgUuid) {
    if (!m_d->ready("deleteChatMsg")) return false;
    const QString t = table(msgSource);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE MSGSOURCE=? AND LOCALMSGGUID=?").arg(t);
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(msgSource);
    q.addBindValue(LocalStore::bindText(localMsgUuid));
    if (q.exec()) return true;
    traceTableSql("DELETE FROM %s failed. %s [%s]\n", t, q.lastError(), sql);
    return false;
}

// Turns a pending message into a confirmed one. Its row was stored under id 0, so the server's id
// cannot find it; the local GUID does. Say the server assigns 900: the row's id changes from 0 to
// 900 and its time to the server's, while the content stays. As with deleteChatMsg, true does not
// prove that a row matched.
bool ImDatabase::updateChatMsgId(const ImChatMsgDetail& msg) {
    if (!m_d->ready("updateChatMsgId")) return false;
    const QString t = table(msg.msgSource());
    // OR REPLACE: when the server's copy was stored first, the confirmed row
    // takes its place instead of the confirmation failing.
    const QString sql = QStringLiteral("UPDATE OR REPLACE %1 SET MSGID=?,MSGTIME=? WHERE LOCALMSGGUID=?").arg(t);
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(idv(msg.msgId()));
    q.addBindValue(idv(msg.msgTime()));
    q.addBindValue(LocalStore::bindText(msg.localMsgUuid()));
    if (q.exec()) return true;
    traceTableSql("UPDATE FROM %s failed. %s [%s]\n", t, q.lastError(), sql);
    return false;
}

// Reads one page of a conversation, newest first. maxMsgId 0 asks for the newest page; any other
// value asks for messages up to and including that id. The page is joined from two halves, so that
// each can follow an index of its own.
bool ImDatabase::queryChatMsgs(quint64 destId, int msgSource, quint64 maxMsgId, int count,
                               QVector<ImChatMsgDetail>& out) {
    if (!m_d->ready("queryChatMsgs")) return false;
    // SQLite takes a negative LIMIT as no limit at all, which would read the whole conversation.
    if (count < 1) {
        ShellServices::trace("read chat msg data failed. %s\n", "page size below 1");
        return false;
    }
    const quint64 own = m_d->userId;
    const QString t = msgSource != 0 ? QStringLiteral("GroupChatMsg") : QStringLiteral("UserChatMsg");
    // A group's history is its messages from any sender (own ones included)
    // plus those the group itself sent; a peer's is his and ours to him.
    const QString first =
        msgSource != 0 ? QStringLiteral("GROUPID=? AND MSGSOURCE=?") : QStringLiteral("SRCUSERID=? AND MSGSOURCE=?");
    // For peer 7 and user 42, the first half finds what 7 sent and the second what 42 sent to 7.
    // The extra DESTUSERID gives the one-to-one form one more placeholder than the group form.
    const QString second = msgSource != 0 ? QStringLiteral("SRCUSERID=? AND MSGSOURCE=?")
                                          : QStringLiteral("SRCUSERID=? AND MSGSOURCE=? AND DESTUSERID=?");
    // Unconfirmed own messages (id 0) belong to the newest page only. Each
    // half reads at most count rows: the newest page walks the time indexes,
    // an older page walks the id indexes down from its bound (server ids grow
    // with time), so no page reads a whole conversation.
    const QString bound = maxMsgId != 0 ? QStringLiteral(" AND MSGID<>0 AND MSGID<=?") : QString();
    // An older page must be cut by id, because its bound is an id. The outer order then sorts the
    // joined rows by time again.
    const QString inner = maxMsgId != 0 ? QStringLiteral(" ORDER BY MSGID DESC") : QLatin1String(kPageOrder);
    const QString part = QStringLiteral("SELECT * FROM (SELECT %1 FROM %2 WHERE %3%4%5 LIMIT ?)");
    // UNION, not UNION ALL: in a chat with oneself both halves find the same rows, and the copies
    // must go. With count 20 each half gives up to 20 rows, and the outer LIMIT keeps the newest
    // 20 of at most 40. Each half needs the full count, since all 20 may come from one side.
    const QString sql = part.arg(QLatin1String(kColumns), t, first, bound, inner) + QStringLiteral(" UNION ") +
                        part.arg(QLatin1String(kColumns), t, second, bound, inner) + QLatin1String(kPageOrder) +
                        QStringLiteral(" LIMIT 0,?");
    QSqlQuery q(m_d->db);
    // The rows are read once from top to bottom, so Qt need not cache them for moving back.
    q.setForwardOnly(true);
    q.prepare(sql);
    // The values follow the placeholders from left to right: first half, second half, outer limit.
    // An older one-to-one page binds 4 + 5 + 1 = 10 values, the newest group page 3 + 3 + 1 = 7. A
    // condition added to the SQL needs its value at the same place here.
    q.addBindValue(idv(destId));
    q.addBindValue(msgSource);
    if (maxMsgId != 0) q.addBindValue(idv(maxMsgId));
    q.addBindValue(count);
    if (msgSource != 0) {
        q.addBindValue(idv(destId));
        q.addBindValue(msgSource);
    } else {
        q.addBindValue(idv(own));
        q.addBindValue(msgSource);
        q.addBindValue(idv(destId));
    }
    if (maxMsgId != 0) q.addBindValue(idv(maxMsgId));
    q.addBindValue(count);
    q.addBindValue(count);
    if (!q.exec()) {
        ShellServices::trace("read chat msg data failed. %s\n", q.lastError().text().toUtf8().constData());
        return false;
    }
    QVector<ImChatMsgDetail> rows;
    while (q.next()) {
        ImChatMsgDetail m;
        // Damaged rows are dropped, so a page can be shorter than count although older messages
        // remain.
        if (readMsg(q, 0, m)) rows.append(m);
    }
    // Assigned only now, so after a failure the caller still has his old page.
    out = rows;
    return true;
}

// Looks only among messages the user sent himself, as SRCUSERID is bound to the store's owner.
// False covers both a failed query and no match, and out is then unchanged.
bool ImDatabase::queryChatMsgByGuid(int msgSource, const QString& localMsgUuid, ImChatMsgDetail& out) {
    if (!m_d->ready("queryChatMsgByGuid")) return false;
    const QString t = msgSource != 0 ? QStringLiteral("GroupChatMsg") : QStringLiteral("UserChatMsg");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE SRCUSERID=? AND MSGSOURCE=? AND LOCALMSGGUID=?")
                  .arg(QLatin1String(kColumns), t));
    q.addBindValue(idv(m_d->userId));
    q.addBindValue(msgSource);
    q.addBindValue(LocalStore::bindText(localMsgUuid));
    if (!q.exec()) {
        ShellServices::trace("read chat msg data failed. %s\n", q.lastError().text().toUtf8().constData());
        return false;
    }
    while (q.next()) {
        ImChatMsgDetail m;
        // If a row is damaged, the next one with the same GUID gets its chance.
        if (!readMsg(q, 0, m)) continue;
        out = m;
        return true;
    }
    return false;
}

// The smallest confirmed id stored for a conversation, over the same two halves as queryChatMsgs.
// Pending messages are excluded by their id 0, which leaves 0 free to mean no id found or a
// failure.
quint64 ImDatabase::minMsgId(quint64 destId, int msgSource) {
    if (!m_d->ready("minMsgId")) return 0;
    const QString t = msgSource != 0 ? QStringLiteral("GroupChatMsg") : QStringLiteral("UserChatMsg");
    const QString first =
        msgSource != 0 ? QStringLiteral("GROUPID=? AND MSGSOURCE=?") : QStringLiteral("SRCUSERID=? AND MSGSOURCE=?");
    const QString second = msgSource != 0 ? QStringLiteral("SRCUSERID=? AND MSGSOURCE=?")
                                          : QStringLiteral("SRCUSERID=? AND MSGSOURCE=? AND DESTUSERID=?");
    // A half without rows yields NULL, which the outer MIN passes over: halves of 120 and NULL
    // give 120. The table name fills %1 in both places.
    const QString sql = QStringLiteral(
                            "SELECT MIN(M) MINMSGID FROM (SELECT MIN(MSGID) M FROM %1 WHERE %2 AND MSGID<>0 UNION "
                            "ALL SELECT MIN(MSGID) M FROM %1 WHERE %3 AND MSGID<>0)")
                            .arg(t, first, second);
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(idv(destId));
    q.addBindValue(msgSource);
    if (msgSource != 0) {
        q.addBindValue(idv(destId));
        q.addBindValue(msgSource);
    } else {
        q.addBindValue(idv(m_d->userId));
        q.addBindValue(msgSource);
        q.addBindValue(idv(destId));
    }
    if (!q.exec()) {
        ShellServices::trace("load chat msg data failed. %s\n", q.lastError().text().toUtf8().constData());
        return 0;
    }
    quint64 result = 0;
    // An aggregate without GROUP BY returns exactly one row, even for an unknown conversation;
    // there the value is NULL.
    while (q.next()) {
        quint64 v = 0;
        result = LocalStore::toUInt64(q.value(0), v) ? v : 0;
    }
    return result;
}

// Writes the whole summary row of a conversation. The key is (DESTID, MSGSOURCE), so the previous
// name, count and last message are all replaced; a caller who wants to keep one of them must pass
// it in again.
bool ImDatabase::saveNewChatMsg(const ImNewChatMsg& msg) {
    if (!m_d->ready("saveNewChatMsg")) return false;
    const QString sql = QStringLiteral(
        "REPLACE INTO NewChatMsg(DESTID,DISPLAYNAME,MSGSOURCE,NEWMSGCOUNT,LASTMSGID,LOCALMSGGUID) VALUES(?,?,?,?,?,?)");
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(idv(msg.destId()));
    q.addBindValue(LocalStore::bindText(msg.displayName()));
    q.addBindValue(msg.msgSource());
    // The count is unsigned; the 64-bit type holds its full range without turning large values
    // negative.
    q.addBindValue(static_cast<qlonglong>(msg.newMsgCount()));
    q.addBindValue(idv(msg.lastMsgId()));
    q.addBindValue(LocalStore::bindText(msg.localMsgUuid()));
    if (q.exec()) return true;
    traceSql("REPLACE INTO NewChatMsg failed. %s [%s]\n", q.lastError(), sql);
    return false;
}

bool ImDatabase::saveNewChatMsgs(const QVector<ImNewChatMsg>& msgs) {
    if (msgs.isEmpty()) return true;
    if (!m_d->ready("saveNewChatMsgs")) return false;
    // Six lists in the order of the columns named in the statement below.
    QVector<QVariantList> cols(6);
    for (const ImNewChatMsg& m : msgs) {
        cols[0] << idv(m.destId());
        cols[1] << LocalStore::bindText(m.displayName());
        cols[2] << m.msgSource();
        cols[3] << static_cast<qlonglong>(m.newMsgCount());
        cols[4] << idv(m.lastMsgId());
        cols[5] << LocalStore::bindText(m.localMsgUuid());
    }
    const QString sql = QStringLiteral(
        "REPLACE INTO NewChatMsg(DESTID,DISPLAYNAME,MSGSOURCE,NEWMSGCOUNT,LASTMSGID,LOCALMSGGUID) VALUES(?,?,?,?,?,?)");
    QSqlError err;
    // One transaction for the whole list: the summaries are all stored or none is.
    if (m_d->batch(sql, cols, err)) return true;
    traceSql("REPLACE INTO NewChatMsgs failed. %s [%s]\n", err, sql);
    return false;
}

// The three lists run in parallel: entry i of each describes one conversation. destIds sets the
// number, so surplus entries in the other two are ignored. An UPDATE leaves unread count and last
// message alone and creates no row for an unknown conversation, which a REPLACE would do.
bool ImDatabase::updateNewChatMsgNames(const QVector<quint64>& destIds, const QVector<int>& msgSources,
                                       const QVector<QString>& names) {
    if (destIds.isEmpty()) return true;
    const QString sql = QStringLiteral("UPDATE NewChatMsg SET DISPLAYNAME=? WHERE DESTID=? AND MSGSOURCE=?");
    // Checked before the loop, which would otherwise index past the end of a shorter list.
    if (msgSources.size() < destIds.size() || names.size() < destIds.size()) {
        traceSql("UPDATE NewChatMsg failed. %s [%s]\n", QSqlError(QStringLiteral("lists of unequal length")), sql);
        return false;
    }
    if (!m_d->ready("updateNewChatMsgNames")) return false;
    QVector<QVariantList> cols(3);
    for (int i = 0; i < destIds.size(); ++i) {
        // The name comes first because SET stands before WHERE in the statement.
        cols[0] << LocalStore::bindText(names[i]);
        cols[1] << idv(destIds[i]);
        cols[2] << msgSources[i];
    }
    QSqlError err;
    if (m_d->batch(sql, cols, err)) return true;
    traceSql("UPDATE NewChatMsg failed. %s [%s]\n", err, sql);
    return false;
}

// Removes only the summary; the messages of the conversation stay in their table.
bool ImDatabase::deleteNewChatMsg(quint64 destId, int msgSource) {
    if (!m_d->ready("deleteNewChatMsg")) return false;
    const QString sql = QStringLiteral("DELETE FROM NewChatMsg WHERE DESTID=? AND MSGSOURCE=?");
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(idv(destId));
    q.addBindValue(msgSource);
    if (q.exec()) return true;
    traceSql("DELETE FROM NewChatMsg failed. %s [%s]\n", q.lastError(), sql);
    return false;
}

bool ImDatabase::queryNewChatMsg(quint64 destId, int msgSource, ImNewChatMsg& out) {
    if (!m_d->ready("queryNewChatMsg")) return false;
    const QString sql = QStringLiteral(
        "SELECT DESTID,DISPLAYNAME,MSGSOURCE,NEWMSGCOUNT,LASTMSGID,LOCALMSGGUID FROM NewChatMsg WHERE DESTID=? AND "
        "MSGSOURCE=?");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(idv(destId));
    q.addBindValue(msgSource);
    if (!q.exec()) {
        traceSql("SELECT FROM NewChatMsg failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    // No summary is an ordinary result: false without a trace, and out stays as it was.
    if (!q.next()) return false;
    out.setDestId(destId);
    out.setMsgSource(msgSource);
    out.setDisplayName(LocalStore::text(q.value(1)));
    const qint64 count = LocalStore::intOr(q.value(3), 0);
    // A count that does not fit is read as 0, not cut: 5000000000 exceeds the 32-bit maximum of
    // 4294967295 and would otherwise wrap to 705032704.
    out.setNewMsgCount(count < 0 || count > UINT_MAX ? 0u : static_cast<uint>(count));
    out.setLastMsgId(static_cast<quint64>(LocalStore::intOr(q.value(4), 0)));
    out.setLocalMsgUuid(LocalStore::text(q.value(5)));
    return true;
}

// Lists the one-to-one conversations that have a summary; group conversations have source 1 and
// are left out.
bool ImDatabase::queryUserChatIds(QVector<quint64>& out) {
    if (!m_d->ready("queryUserChatIds")) return false;
    const QString sql = QStringLiteral("SELECT DESTID FROM NewChatMsg WHERE MSGSOURCE = 0");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        traceSql("SELECT FROM NewChatMsgs failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    QVector<quint64> ids;
    while (q.next()) {
        quint64 v = 0;
        if (LocalStore::toUInt64(q.value(0), v)) ids.append(v);
    }
    out = ids;
    return true;
}

// Fills two lists of equal length, where chats[i] and lastMsgs[i] belong to the same conversation.
// A summary whose last message is not stored has nothing to join with and does not appear.
bool ImDatabase::queryNewChatMsgDetails(QVector<ImNewChatMsg>& chats, QVector<ImChatMsgDetail>& lastMsgs) {
    if (!m_d->ready("queryNewChatMsgDetails")) return false;
    // The summaries drive the join (CROSS JOIN fixes the order) and the
    // common term stands outside the OR, so each last message is one look-up
    // in the MSGID index instead of a walk over the user's messages.
    const QString oneToOne = QStringLiteral(
        "SELECT A.DESTID,A.DISPLAYNAME,A.NEWMSGCOUNT,A.LASTMSGID,B.* FROM NewChatMsg A CROSS JOIN UserChatMsg B WHERE "
        "A.LASTMSGID=B.MSGID AND (A.LASTMSGID<>0 OR A.LOCALMSGGUID=B.LOCALMSGGUID) AND A.MSGSOURCE=B.MSGSOURCE AND "
        "A.MSGSOURCE = 0 AND ((A.DESTID = B.SRCUSERID AND B.DESTUSERID=?) OR (A.DESTID=B.DESTUSERID AND "
        "B.SRCUSERID=?))");
    const QString group = QStringLiteral(
        "SELECT C.DESTID,C.DISPLAYNAME,C.NEWMSGCOUNT,C.LASTMSGID,D.* FROM NewChatMsg C CROSS JOIN GroupChatMsg D WHERE "
        "C.LASTMSGID=D.MSGID AND (C.LASTMSGID<>0 OR C.LOCALMSGGUID=D.LOCALMSGGUID) AND C.MSGSOURCE=D.MSGSOURCE AND "
        "C.MSGSOURCE = 1 AND C.DESTID = D.GROUPID");
    // UNION ALL joins B.* and D.* by position and takes the names from the first half, so both
    // message tables must declare their columns in the same order. GROUP BY leaves one row per
    // conversation when several messages match.
    const QString sql =
        QStringLiteral(
            "SELECT DESTID,DISPLAYNAME,NEWMSGCOUNT,LASTMSGID,SRCUSERID,MSGID,MSGTIME,MSGTYPE,MSGCONTENT,MSGSOURCE,"
            "SRCUSER_DEVICETYPE,MEETINGID,GROUPID,DESTUSERID,LOCALMSGGUID FROM (%1 UNION ALL %2) GROUP BY "
            "DESTID,MSGSOURCE "
            "ORDER BY MSGTIME DESC")
            .arg(oneToOne, group);
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // The user's id is needed twice, as receiver and as sender; the group half has no
    // placeholders.
    q.addBindValue(idv(m_d->userId));
    q.addBindValue(idv(m_d->userId));
    if (!q.exec()) {
        traceSql("read new chat msg details failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    QVector<ImNewChatMsg> c;
    QVector<ImChatMsgDetail> m;
    while (q.next()) {
        ImChatMsgDetail msg;
        quint64 dest = 0;
        // Four summary columns come first, so the message starts at 4. Its source is then at 4 + 5
        // = 9 and its GUID at 4 + 10 = 14, which is where the summary takes them from below. A
        // damaged row is skipped before either list grows, which keeps them aligned.
        if (!LocalStore::toUInt64(q.value(0), dest) || !readMsg(q, 4, msg)) continue;
        ImNewChatMsg chat;
        chat.setDestId(dest);
        chat.setDisplayName(LocalStore::text(q.value(1)));
        const qint64 count = LocalStore::intOr(q.value(2), 0);
        chat.setNewMsgCount(count < 0 || count > UINT_MAX ? 0u : static_cast<uint>(count));
        chat.setLastMsgId(static_cast<quint64>(LocalStore::intOr(q.value(3), 0)));
        chat.setMsgSource(static_cast<int>(LocalStore::intOr(q.value(9), 0)));
        chat.setLocalMsgUuid(LocalStore::text(q.value(14)));
        c.append(chat);
        m.append(msg);
    }
    chats = c;
    lastMsgs = m;
    return true;
}

// Adds a row when the id is new, because FINALMSGID is part of the key; a REPLACE overwrites only
// the very same id.
bool ImDatabase::saveFinalMsgId(quint64 destId, int msgSource, quint64 finalMsgId) {
    if (!m_d->ready("saveFinalMsgId")) return false;
    const QString sql = QStringLiteral("REPLACE INTO FinalChatMsg(DESTID,MSGSOURCE,FINALMSGID) VALUES(?,?,?)");
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(idv(destId));
    q.addBindValue(msgSource);
    q.addBindValue(idv(finalMsgId));
    if (q.exec()) return true;
    traceSql("REPLACE INTO FinalChatMsg failed. %s [%s]\n", q.lastError(), sql);
    return false;
}

// The highest id wins, whatever the order of saving: after 50 and then 40 the result is still 50.
// 0 stands for none or for a failure.
quint64 ImDatabase::finalMsgId(quint64 destId, int msgSource) {
    if (!m_d->ready("finalMsgId")) return 0;
    const QString sql = QStringLiteral("SELECT MAX(FINALMSGID) FROM FinalChatMsg WHERE DESTID=? AND MSGSOURCE=?");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(idv(destId));
    q.addBindValue(msgSource);
    if (!q.exec()) {
        traceSql("SELECT FROM FinalChatMsg failed. %s [%s]\n", q.lastError(), sql);
        return 0;
    }
    quint64 v = 0;
    // MAX returns a row even when nothing matched, so next() alone does not show that there is a
    // value.
    return q.next() && LocalStore::toUInt64(q.value(0), v) ? v : 0;
}

// Stores users by id, replacing e-mail and name of a known one together. The lists are parallel as
// in updateNewChatMsgNames, with userIds setting the number.
bool ImDatabase::saveUsers(const QVector<quint64>& userIds, const QVector<QString>& emails,
                           const QVector<QString>& names) {
    if (userIds.isEmpty()) return true;
    const QString sql = QStringLiteral("REPLACE INTO UserTable(USERID,EMAIL,DISPLAYNAME) VALUES(?,?,?)");
    if (emails.size() < userIds.size() || names.size() < userIds.size()) {
        traceSql("REPLACE INTO UserTable failed. %s [%s]\n", QSqlError(QStringLiteral("lists of unequal length")), sql);
        return false;
    }
    if (!m_d->ready("saveUsers")) return false;
    QVector<QVariantList> cols(3);
    for (int i = 0; i < userIds.size(); ++i) {
        cols[0] << idv(userIds[i]);
        cols[1] << LocalStore::bindText(emails[i]);
        cols[2] << LocalStore::bindText(names[i]);
    }
    QSqlError err;
    if (m_d->batch(sql, cols, err)) return true;
    traceSql("REPLACE INTO UserTable failed. %s [%s]\n", err, sql);
    return false;
}

bool ImDatabase::queryUserEmail(quint64 userId, QString& email) {
    if (!m_d->ready("queryUserEmail")) return false;
    const QString sql = QStringLiteral("SELECT EMAIL FROM UserTable WHERE USERID=?");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(idv(userId));
    if (!q.exec()) {
        traceSql("SELECT FROM UserTable failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    // An unknown user gives false and leaves email unchanged; a known one can still have an empty
    // e-mail.
    if (!q.next()) return false;
    email = LocalStore::text(q.value(0));
    return true;
}

// The reverse look-up, served by the index on EMAIL. SQLite compares the text exactly, so upper
// and lower case differ. The column is not unique; the first row with a readable id is taken.
bool ImDatabase::queryUserIdByEmail(const QString& email, quint64& userId) {
    if (!m_d->ready("queryUserIdByEmail")) return false;
    const QString sql = QStringLiteral("SELECT USERID FROM UserTable WHERE EMAIL=?");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(LocalStore::bindText(email));
    if (!q.exec()) {
        traceSql("SELECT FROM UserTable failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    while (q.next()) {
        quint64 v = 0;
        if (!LocalStore::toUInt64(q.value(0), v)) continue;
        userId = v;
        return true;
    }
    return false;
}

// Reads both texts in one query, and sets either both or neither.
bool ImDatabase::queryUser(quint64 userId, QString& email, QString& displayName) {
    if (!m_d->ready("queryUser")) return false;
    const QString sql = QStringLiteral("SELECT EMAIL,DISPLAYNAME FROM UserTable WHERE USERID=?");
    QSqlQuery q(m_d->db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(idv(userId));
    if (!q.exec()) {
        traceSql("SELECT FROM UserTable failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    if (!q.next()) return false;
    email = LocalStore::text(q.value(0));
    displayName = LocalStore::text(q.value(1));
    return true;
}
