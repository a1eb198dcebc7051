/*
 * Opens the working copy of the shipped SQLite file and keeps it current. init() finds the folder
 * and hands over to openCopy(), which puts a copy in place if there is none, connects, checks its
 * health, makes the user's tables and then calls refreshFromShipped(). The refresh compares the
 * user_version numbers of the two files and, when needed, replaces the filled tables in one
 * transaction. The steps depend on their order, because the refresh refers to r7device and
 * upgrade, which openCopy() has made just before. m_db is the shared handle, and close() resets it
 * so that a later open() can start over.
 */
#include "database/cvelmoradb.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <vector>

#include "database/localstore.h"
#include "database/timezonedata.h"
#include "shell/shellservices.h"

namespace {

const char* const kR7DeviceSql =
    "CREATE TABLE IF NOT EXISTS r7device(Id INTEGER PRIMARY KEY ASC ON CONFLICT FAIL NOT NULL UNIQUE, username "
    "TEXT NOT NULL ON CONFLICT FAIL DEFAULT '', r7id INT NOT NULL ON CONFLICT FAIL);";
const char* const kUpgradeSql =
    "CREATE TABLE IF NOT EXISTS upgrade(promptUpgrade BOOL NOT NULL, LastVersion TEXT DEFAULT 00, "
    "LastNoPromptVersion TEXT DEFAULT 00);";
// The filled tables as the shipped text declares them; made here only when a
// copy lacks them (a store started without a shipped file).
const char* const kFilledSql[] = {
    "CREATE TABLE IF NOT EXISTS emotion(id INTEGER PRIMARY KEY, groupname TEXT NOT NULL DEFAULT '', sort INTEGER "
    "NOT NULL DEFAULT 0, qrc_path TEXT NOT NULL DEFAULT '', tooltip TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS meetingee(id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL DEFAULT '', "
    "meetingee TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS t_time_zone(time_zone_code TEXT NOT NULL, time_zone_name TEXT, time_zone_desc "
    "TEXT, time_zone_gmt TEXT, iana_id TEXT, lan_id TEXT)",
    "CREATE TABLE IF NOT EXISTS t_win_time_zone(time_zone_code TEXT NOT NULL, time_zone_name TEXT, iana_id TEXT)",
    "CREATE INDEX IF NOT EXISTS emotion_group_sort ON emotion(groupname, sort)",
    "CREATE INDEX IF NOT EXISTS meetingee_user ON meetingee(username, meetingee)",
    "CREATE INDEX IF NOT EXISTS r7device_user ON r7device(username, Id)",
};

// Table and column names are pasted into the SQL text of the refresh, so they must stay constants.
// The same column list serves the INSERT and the SELECT, which pairs columns by name even if the
// two files order them differently.
struct Refreshed {
    const char* table;
    const char* columns;
};
// Replaced wholesale from a newer shipped file; r7device, upgrade and
// meetingee are the user's and only ever kept.
const Refreshed kRefreshed[] = {
    {"emotion", "id, groupname, sort, qrc_path, tooltip"},
    {"t_time_zone", "time_zone_code, time_zone_name, time_zone_desc, time_zone_gmt, iana_id, lan_id"},
    {"t_win_time_zone", "time_zone_code, time_zone_name, iana_id"},
};

// What LocalStore::check is given to judge the copy by. The names repeat the columns of the CREATE
// texts above, so a change to one needs the same change in the other.
const std::vector<LocalStore::TableShape>& shapes() {
    static const std::vector<LocalStore::TableShape> s = {
        {QStringLiteral("r7device"), {"Id", "username", "r7id"}, false},
        {QStringLiteral("upgrade"), {"promptUpgrade", "LastVersion", "LastNoPromptVersion"}, false},
        {QStringLiteral("emotion"), {"id", "groupname", "sort", "qrc_path", "tooltip"}, false},
        {QStringLiteral("meetingee"), {"id", "username", "meetingee"}, false},
        {QStringLiteral("t_time_zone"),
         {"time_zone_code", "time_zone_name", "time_zone_desc", "time_zone_gmt", "iana_id", "lan_id"},
         false},
        {QStringLiteral("t_win_time_zone"), {"time_zone_code", "time_zone_name", "iana_id"}, false},
    };
    return s;
}

QString g_shippedPath;

// The shipped file's content version (user_version, big-endian at offset 60
// of the SQLite header); -1 when it cannot be read. Read from the header, so
// start-up opens no second connection.
int shippedVersion(const QString& shipped) {
    QFile f(shipped);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = f.read(100);
    // QByteArrayLiteral keeps the written zero byte, so all 16 bytes of the signature are
    // compared. A file shorter than the 100-byte header is refused before byte 60 is read.
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData()) + 60;
    // The most significant byte comes first: 00 00 01 02 gives 258.
    const quint32 v = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    // A value above 0x7fffffff would turn negative as an int, so it counts as unreadable.
    return v > 0x7fffffff ? -1 : static_cast<int>(v);
}

// Copies under a .part name and renames at the end. A copy cut short thus leaves no truncated
// velmora.db, which the next start would find existing and not copy again.
bool copyShipped(const QString& shipped, const QString& target) {
    if (!QFileInfo(shipped).isFile()) return false;
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a .part left by an earlier attempt would make the copy
    // fail.
    QFile::remove(part);
    if (!QFile::copy(shipped, part)) return false;
    LocalStore::restrictFile(part);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

void trace(const char* what, const QString& detail) {
    ShellServices::trace("%s velmora.db %s error: %s\r\n", "CVelmoraDb::init", what, detail.toUtf8().constData());
}

}  // namespace

CVelmoraDb::~CVelmoraDb() = default;

CVelmoraDb* CVelmoraDb::getInstance() {
    // Created on first use and kept for the life of the process.
    static CVelmoraDb* instance = new CVelmoraDb;
    return instance;
}

void CVelmoraDb::setShippedPath(const QString& path) { g_shippedPath = path; }

QString CVelmoraDb::shippedPath() {
    if (!g_shippedPath.isEmpty()) return g_shippedPath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/database/velmora.db");
}

bool CVelmoraDb::open() { return init(); }

bool CVelmoraDb::isOpen() const { return m_db.isOpen(); }

QSqlDatabase CVelmoraDb::database() const { return m_db; }

bool CVelmoraDb::init() {
    if (m_db.isOpen()) return true;
    const QString folder = LocalStore::folder(true);
    if (folder.isEmpty()) {
        trace("folder failed.", QStringLiteral("no writable data folder"));
        return false;
    }
    m_path = folder + QStringLiteral("/velmora.db");
    return openCopy(false);
}

// One attempt at opening m_path. A damaged file leads to a second attempt with retried set; if
// that copy is damaged too, the result is false, which bounds the recursion.
bool CVelmoraDb::openCopy(bool retried) {
    const QString shipped = shippedPath();
    const QFileInfo info(m_path);
    // Something other than a file, such as a folder, holds the name. Unless it can be moved away
    // no copy can be put there, so an empty result ends the attempt.
    if (info.exists() && !info.isFile()) {
        const QString aside = LocalStore::moveAside(m_path);
        ShellServices::trace("%s velmora.db is not a file, moved to %s\r\n", "CVelmoraDb::init",
                             aside.toUtf8().constData());
        if (aside.isEmpty()) return false;
    }
    // A failed copy does not stop the opening: SQLite creates an empty file on open, and the
    // tables are made further down.
    if (!QFileInfo::exists(m_path) && !copyShipped(shipped, m_path))
        ShellServices::trace("%s velmora.db no shipped file, starting an empty store\r\n", "CVelmoraDb::init");

    m_db = LocalStore::connect(QString::fromLatin1(connectionName()), m_path);
    if (!m_db.isValid()) {
        trace("not valid.", m_db.lastError().text());
        return false;
    }
    if (!m_db.open()) {
        QSqlError err = m_db.lastError();
        if (!err.isValid())
            err = QSqlError(QStringLiteral("'unable to open connection to database'"), QString(),
                            QSqlError::UnknownError);
        trace("open failed.", err.text());
        close();
        return false;
    }
    // Done after the open as well as in copyShipped, since the open itself may have created the
    // file.
    LocalStore::restrictFile(m_path);

    QString why;
    const LocalStore::Health health = LocalStore::check(m_db, shapes(), &why);
    // A busy file says nothing about damage, so it stays where it is. The handle is reset, and a
    // later open() tries again from the start.
    if (health == LocalStore::Health::Busy) {
        trace("is in use, refused.", why);
        close();
        return false;
    }
    if (health == LocalStore::Health::Damaged) {
        // The connection must let go of the file before it is moved; Windows refuses to rename a
        // file that is held open.
        close();
        const QString aside = LocalStore::moveAside(m_path);
        ShellServices::trace("%s velmora.db damaged (%s), moved to %s\r\n", "CVelmoraDb::init",
                             why.toUtf8().constData(), aside.toUtf8().constData());
        if (aside.isEmpty() || retried) return false;
        return openCopy(true);
    }

    // Both user tables must exist before the refresh: it creates an index on r7device and reads
    // main.upgrade. A failed CREATE is traced and the store stays open, so a true result does not
    // prove that the tables are there.
    QSqlQuery r7(m_db);
    if (!r7.exec(QString::fromLatin1(kR7DeviceSql))) {
        QSqlError err = r7.lastError();
        if (!err.isValid())
            err = QSqlError(QStringLiteral("'unable to create table r7device'"), QString(), QSqlError::UnknownError);
        trace("create table r7device failed.", err.text());
    }
    QSqlQuery up(m_db);
    if (!up.exec(QString::fromLatin1(kUpgradeSql))) {
        QSqlError err = up.lastError();
        if (!err.isValid())
            err = QSqlError(QStringLiteral("'unable to create table upgrade'"), QString(), QSqlError::UnknownError);
        trace("create table upgrade failed.", err.text());
    }
    if (refreshFromShipped()) {
        // Tables read before the refresh are read again.
        TimeZoneData::reloadIfLoaded();
    }
    return true;
}

// Returns true only when rows were replaced, which makes the caller reload the time zones. With
// the copy at 3 and the shipped file at 5 the tables are replaced and the copy becomes 5. At 5 and
// 5 nothing happens, unless a filled table is missing; then the refresh runs all the same. A fresh
// copy carries the shipped number already and is left alone.
bool CVelmoraDb::refreshFromShipped() {
    const QString shipped = shippedPath();
    const int newer = shippedVersion(shipped);
    const int have = LocalStore::userVersion(m_db);
    bool missing = false;
    for (const Refreshed& r : kRefreshed) missing = missing || !LocalStore::hasTable(m_db, QLatin1String(r.table));
    if (newer < 0) {
        // No shipped file: the user's tables exist, the filled ones stay empty.
        QString why;
        if (missing && !LocalStore::inTransaction(
                           m_db,
                           [&] {
                               for (const char* sql : kFilledSql)
                                   if (!LocalStore::exec(m_db, QString::fromLatin1(sql), &why)) return false;
                               return true;
                           },
                           &why))
            trace("create filled tables failed.", why);
        return false;
    }
    if (newer <= have && !missing) return false;

    QString why;
    QSqlQuery attach(m_db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS shipped"));
    // Bound as a value, so a quote in the folder's name needs no escaping.
    attach.addBindValue(shipped);
    if (!attach.exec()) {
        trace("attach of the shipped file failed.", attach.lastError().text());
        return false;
    }
    // Releases the ATTACH statement before the transaction starts and the file is detached again.
    attach.finish();
    const bool ok = LocalStore::inTransaction(
        m_db,
        [&] {
            // Tables must exist before they are emptied and filled. A CREATE without a schema name
            // works on main, so the attached file is not changed.
            for (const char* sql : kFilledSql)
                if (!LocalStore::exec(m_db, QString::fromLatin1(sql), &why)) return false;
            for (const Refreshed& r : kRefreshed) {
                const QString t = QLatin1String(r.table), c = QLatin1String(r.columns);
                // Emptying first removes rows the shipped file no longer has and keeps the copied
                // emotion ids from clashing with the old primary keys.
                if (!LocalStore::exec(m_db, QStringLiteral("DELETE FROM main.%1").arg(t), &why) ||
                    !LocalStore::exec(
                        m_db, QStringLiteral("INSERT INTO main.%1(%2) SELECT %2 FROM shipped.%1").arg(t, c), &why))
                    return false;
            }
            // The upgrade row comes with the file when the copy has none.
            if (!LocalStore::exec(m_db,
                                  QStringLiteral("INSERT INTO main.upgrade(promptUpgrade, LastVersion, "
                                                 "LastNoPromptVersion) SELECT promptUpgrade, LastVersion, "
                                                 "LastNoPromptVersion FROM shipped.upgrade WHERE NOT EXISTS "
                                                 "(SELECT 1 FROM main.upgrade)"),
                                  &why))
                return false;
            return LocalStore::exec(m_db, QStringLiteral("PRAGMA main.user_version = %1").arg(newer), &why);
        },
        &why);
    // Runs after success and failure alike, so the shipped file does not stay attached to the
    // connection. Its own error is ignored.
    LocalStore::exec(m_db, QStringLiteral("DETACH DATABASE shipped"), nullptr);
    if (!ok) {
        trace("refresh from the shipped file failed, rolled back.", why);
        return false;
    }
    ShellServices::trace("%s velmora.db refreshed from version %d to %d\r\n", "CVelmoraDb::init", have, newer);
    return true;
}

void CVelmoraDb::close() {
    // The member handle has to go first: Qt warns about removing a connection that is still
    // referenced. Copies obtained from database() count as references too.
    m_db = QSqlDatabase();
    LocalStore::disconnect(QString::fromLatin1(connectionName()));
}
