/*
 * Prepares SQLite files for use and guards the reads from them. A folder is found or made, a named
 * connection is set up on a file in it, and the file can then be checked for corruption and
 * expected columns, set aside if damaged, and brought forward by numbered schema steps. The
 * functions keep no state of their own: connections live in Qt's registry under their name, and
 * the schema level lives in the file as user_version. Most failures come back as a return value,
 * with the error text in an optional why.
 */
#include "database/localstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// A folder needs the execute bits to be entered; the set for files below leaves them out.
const QFileDevice::Permissions kOwnerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
const QFileDevice::Permissions kOwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// Makes base + "/" + sub (and base itself) owner-only when it had to be made.
QString makeOwnerFolder(const QString& base, const QStringList& subs) {
    if (base.isEmpty()) return QString();
    QString path = base;
    if (!QDir().mkpath(path)) return QString();
    for (const QString& s : subs) {
        path += QLatin1Char('/') + s;
        // Looked up before mkdir, so an intermediate folder that was already there keeps the
        // permissions it had.
        const bool existed = QFileInfo(path).isDir();
        if (!existed && !QDir().mkdir(path)) return QString();
        if (!existed) QFile::setPermissions(path, kOwnerDir);
    }
    // The stores' own folder is always owner-only.
    QFile::setPermissions(path, kOwnerDir);
    // An unwritable folder counts as none, which lets folder() try its next location.
    return QFileInfo(path).isDir() && QFileInfo(path).isWritable() ? path : QString();
}

}  // namespace

QString LocalStore::folder(bool create) {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!create) {
        if (!docs.isEmpty()) return docs + QStringLiteral("/Velmora/database");
        return data.isEmpty() ? QString() : data + QStringLiteral("/database");
    }
    QString path = makeOwnerFolder(docs, {QStringLiteral("Velmora"), QStringLiteral("database")});
    // Reached when the documents location is unknown, cannot be created or is not writable.
    if (path.isEmpty()) path = makeOwnerFolder(data, {QStringLiteral("database")});
    return path;
}

void LocalStore::restrictFile(const QString& path) {
    if (QFileInfo(path).isFile()) QFile::setPermissions(path, kOwnerFile);
}

QString LocalStore::moveAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzzZ"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // Two moves within one millisecond share a stamp; the second gets "-1" appended, the next
    // "-2", so an earlier copy is not overwritten.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    // The main file goes first: if its rename fails, the journals stay beside it and the pair
    // remains intact.
    if (!QDir().rename(path, target)) return QString();
    // A journal beside the file belongs to it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        // The suffix goes after the new name because SQLite finds a journal by the database's full
        // name. Left behind, it could be taken for the journal of a new file at the old path.
        if (QFileInfo::exists(side)) QDir().rename(side, target + QLatin1String(suffix));
    }
    return target;
}

QSqlDatabase LocalStore::connect(const QString& name, const QString& path) {
    // Passing false fetches the connection without opening it. Adding a name that is already
    // registered would replace the connection behind existing handles.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // Milliseconds. Connect options are applied by open(), so they have no effect on a connection
    // that is already open.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
    return db;
}

void LocalStore::disconnect(const QString& name) {
    if (!QSqlDatabase::contains(name)) return;
    {
        // The inner block destroys this handle before removeDatabase, which warns and leaves
        // queries unusable if handles are still alive. Callers must have dropped their own handles
        // and queries too.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool LocalStore::isBusyError(const QSqlError& e) {
    // SQLITE_BUSY and SQLITE_LOCKED, and their extended codes.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary code in the low byte: 261 & 0xff is 5. A missing or
    // non-numeric code leaves ok false and counts as not busy.
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

bool LocalStore::hasTable(QSqlDatabase& db, const QString& table) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

LocalStore::Health LocalStore::check(QSqlDatabase& db, const std::vector<TableShape>& shapes, QString* why) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        if (why) *why = q.lastError().text();
        return isBusyError(q.lastError()) ? Health::Busy : Health::Damaged;
    }
    // An intact file yields the single row "ok"; otherwise the rows describe problems, and the
    // first one is reported.
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        if (why) *why = QStringLiteral("quick_check: ") + q.value(0).toString();
        return Health::Damaged;
    }
    q.finish();
    for (const TableShape& s : shapes) {
        QSqlQuery info(db);
        // Table names are ours, never outside input.
        if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(s.table))) {
            if (why) *why = info.lastError().text();
            return isBusyError(info.lastError()) ? Health::Busy : Health::Damaged;
        }
        QStringList have;
        while (info.next()) have << info.value(1).toString().toLower();
        // table_info gives no rows, and no error, for a table that does not exist, so an empty
        // list means it is missing.
        if (have.isEmpty()) {
            if (!s.required) continue;
            if (why) *why = QStringLiteral("table %1 missing").arg(s.table);
            return Health::Damaged;
        }
        for (const QString& c : s.columns) {
            // Both sides are lowercased because SQLite ignores case in column names. Extra columns
            // in the file are accepted.
            if (!have.contains(c.toLower())) {
                if (why) *why = QStringLiteral("table %1 lacks column %2").arg(s.table, c);
                return Health::Damaged;
            }
        }
    }
    return Health::Good;
}

int LocalStore::userVersion(QSqlDatabase& db) {
    QSqlQuery q(db);
    // -1 marks a failed read, distinct from 0, which a new file reports.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) return -1;
    return q.value(0).toInt();
}

bool LocalStore::exec(QSqlDatabase& db, const QString& sql, QString* why) {
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    if (why) *why = q.lastError().text();
    return false;
}

bool LocalStore::inTransaction(QSqlDatabase& db, const std::function<bool()>& body, QString* why) {
    if (!db.transaction()) {
        if (why) *why = db.lastError().text();
        return false;
    }
    // A failed commit is rolled back just like a body that returned false. The body must not begin
    // a transaction itself, since SQLite does not nest them.
    if (body() && db.commit()) return true;
    // Text the body already put in why is kept, so callers should pass it in empty. The error is
    // read before rollback can replace it.
    if (why && why->isEmpty()) *why = db.lastError().text();
    db.rollback();
    return false;
}

bool LocalStore::upgrade(QSqlDatabase& db, const std::vector<Step>& steps, QString* why) {
    const int have = userVersion(db);
    if (have < 0) {
        if (why) *why = db.lastError().text();
        return false;
    }
    // With user_version 1 and three steps, n runs 2 and 3, taking steps[1] and steps[2]. A file at
    // or above the last number runs nothing and succeeds. Steps committed before a failure stay,
    // so the next call resumes at the failed one; existing steps must therefore keep their
    // position.
    for (int n = have + 1; n <= static_cast<int>(steps.size()); ++n) {
        const Step& step = steps[static_cast<size_t>(n - 1)];
        QString err;
        const bool ok = inTransaction(
            db, [&] { return step(db, &err) && exec(db, QStringLiteral("PRAGMA user_version = %1").arg(n), &err); },
            &err);
        if (!ok) {
            if (why) *why = QStringLiteral("step %1: %2").arg(n).arg(err);
            return false;
        }
    }
    return true;
}

bool LocalStore::toInt64(const QVariant& v, qint64& out) {
    if (v.isNull()) return false;
    switch (static_cast<QMetaType::Type>(v.type())) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // An unsigned value above the signed range wraps to a negative one here; toUInt64
            // turns it back.
            out = v.toLongLong();
            return true;
        default:
            return false;
    }
}

bool LocalStore::toUInt64(const QVariant& v, quint64& out) {
    qint64 n = 0;
    if (!toInt64(v, n)) return false;
    // Ids above 2^63 come back from SQLite as negative 64-bit values.
    out = static_cast<quint64>(n);
    // A stored -1 becomes 18446744073709551615. SQL itself still compares and sorts such ids as
    // negative numbers.
    return true;
}

qint64 LocalStore::intOr(const QVariant& v, qint64 fallback) {
    qint64 n = 0;
    return toInt64(v, n) ? n : fallback;
}

QString LocalStore::text(const QVariant& v) {
    if (v.isNull()) return QString();
    // A blob column arrives as bytes, which are decoded explicitly as UTF-8.
    if (v.type() == QVariant::ByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QVariant LocalStore::bindText(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }
