/*
 * Keeps device records, keyed by type and id, in Hardware.db and mirrors them in a nested map.
 * Lookups are answered from the map alone. Writes go to the file first and reach the map once the
 * statement or batch has succeeded, so a failed write leaves the map as it was. The constructor
 * opens the file but reads no rows, so load() has to run before the other calls: until then
 * updates and removals find no key and do nothing, and an insert cannot tell that the file already
 * has the device.
 */
#include "database/hardwaredb.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "database/localstore.h"
#include "shell/shellservices.h"

namespace {

HardwareDB* g_instance = nullptr;

// The table has no unique key on type and id. Keeping one row per device rests on the map checks
// in insert and insertList.
const char* const kCreateSql =
    "CREATE TABLE IF NOT EXISTS Hardware (HWTYPE INTEGER NOT NULL,HWID INTEGER NOT NULL,HWNAME TEXT,ADDTIME "
    "INTEGER)";

void traceFailure(const char* format, const QSqlError& e, const QString& sql) {
    ShellServices::trace(format, e.text().toUtf8().constData(), sql.toUtf8().constData());
}

using Key = QPair<int, int>;

}  // namespace

struct HardwareDB::Private {
    QSqlDatabase db;
    QString path;
    // Outer key is the hardware type, inner key the hardware id.
    QMap<int, QMap<int, HardwareDetail>> cache;

    // Uses constFind, so asking about an unknown type does not add an empty inner map.
    bool cached(int type, int id) const {
        const auto it = cache.constFind(type);
        return it != cache.constEnd() && it.value().contains(id);
    }

    void open();
    bool openFile(bool retried);
    // Runs one prepared statement with bound rows (one list per column) in
    // one transaction.
    bool batch(const QString& sql, const QVector<QVariantList>& columns, QSqlError& err);
};

// A failure is traced and not returned. The object exists either way, and statements on a database
// that is not open fail with a trace of their own.
void HardwareDB::Private::open() {
    const QString folder = LocalStore::folder(true);
    if (folder.isEmpty()) {
        ShellServices::trace("mkpath hardware database failed.\n");
        return;
    }
    path = folder + QStringLiteral("/Hardware.db");
    openFile(false);
}

// Connects, checks and prepares the file at path. A damaged file is moved aside and the function
// calls itself once with retried set; a second damaged result ends it with false.
bool HardwareDB::Private::openFile(bool retried) {
    const QString name = QString::fromLatin1(HardwareDB::connectionName());
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        const QString aside = LocalStore::moveAside(path);
        ShellServices::trace("Hardware.db is not a file, moved to %s\n", aside.toUtf8().constData());
        if (aside.isEmpty()) return false;
    }
    db = LocalStore::connect(name, path);
    if (!db.open()) {
        ShellServices::trace("Open hardware database failed. %s\n", db.lastError().text().toUtf8().constData());
        return false;
    }
    LocalStore::restrictFile(path);
    QString why;
    const LocalStore::Health health =
        LocalStore::check(db, {{QStringLiteral("Hardware"), {"HWTYPE", "HWID", "HWNAME", "ADDTIME"}, false}}, &why);
    // A file in use is not treated as damaged: it stays in place and the connection is given up.
    if (health == LocalStore::Health::Busy) {
        ShellServices::trace("Open hardware database failed. %s\n", why.toUtf8().constData());
        db = QSqlDatabase();
        LocalStore::disconnect(name);
        return false;
    }
    if (health == LocalStore::Health::Damaged) {
        // The handle is dropped before the connection is removed, and both before the move, since
        // an open file cannot be renamed on Windows.
        db = QSqlDatabase();
        LocalStore::disconnect(name);
        const QString aside = LocalStore::moveAside(path);
        ShellServices::trace("Hardware.db damaged (%s), moved to %s\n", why.toUtf8().constData(),
                             aside.toUtf8().constData());
        if (aside.isEmpty() || retried) return false;
        return openFile(true);
    }
    // CREATE TABLE IF NOT EXISTS lets this step also run on a file that already has the table.
    const std::vector<LocalStore::Step> steps = {
        [](QSqlDatabase& d, QString* w) { return LocalStore::exec(d, QString::fromLatin1(kCreateSql), w); },
    };
    if (!LocalStore::upgrade(db, steps, &why)) {
        ShellServices::trace("Create hardware table failed. %s\n", why.toUtf8().constData());
        return false;
    }
    return true;
}

// The lists are bound by position, so their order must match the placeholders in sql, and they
// must be equally long. The transaction makes the batch all or nothing, which lets callers update
// the map for the whole list afterwards.
bool HardwareDB::Private::batch(const QString& sql, const QVector<QVariantList>& columns, QSqlError& err) {
    QString why;
    const bool ok = LocalStore::inTransaction(
        db,
        [&] {
            QSqlQuery q(db);
            if (!q.prepare(sql)) {
                err = q.lastError();
                return false;
            }
            for (const QVariantList& c : columns) q.addBindValue(c);
            if (!q.execBatch()) {
                err = q.lastError();
                return false;
            }
            return true;
        },
        &why);
    // If the transaction itself fails, the body has set no error, so the text in why is wrapped to
    // give the caller something to trace.
    if (!ok && !err.isValid()) err = QSqlError(why, QString(), QSqlError::TransactionError);
    return ok;
}

HardwareDB::HardwareDB() : m_d(new Private) { m_d->open(); }

HardwareDB::~HardwareDB() {
    // This handle must be released before the connection is removed, otherwise Qt warns that it is
    // still in use.
    m_d->db = QSqlDatabase();
    LocalStore::disconnect(QString::fromLatin1(connectionName()));
}

// The first call opens the file; later calls return the same object.
HardwareDB* HardwareDB::createInstance() {
    if (!g_instance) g_instance = new HardwareDB;
    return g_instance;
}

// Null before createInstance() and after destroyInstance(); it does not create the object.
HardwareDB* HardwareDB::getInstance() { return g_instance; }

// Harmless without an instance. Pointers obtained earlier become invalid, and a later
// createInstance() opens the file anew.
void HardwareDB::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool HardwareDB::isOpen() const { return m_d->db.isOpen(); }

QString HardwareDB::path() const { return m_d->path; }

// Rebuilds the map from the file. The old content is cleared even when the query fails, so a
// failure leaves an empty map. Damaged rows are counted and passed over but stay in the file.
void HardwareDB::load() {
    QSqlQuery q(m_d->db);
    const bool ok = q.exec(QStringLiteral("SELECT HWTYPE,HWID,HWNAME,ADDTIME FROM Hardware ORDER BY HWTYPE,HWID"));
    if (!ok) ShellServices::trace("load hardware data failed. %s\n", q.lastError().text().toUtf8().constData());
    m_d->cache.clear();
    int skipped = 0;
    while (ok && q.next()) {
        qint64 type = 0, id = 0;
        // The type must be one of the two enumerators before it is cast. The id must fit an int:
        // 4294967303 would typically be cut to 7 and pass for another device.
        if (!LocalStore::toInt64(q.value(0), type) || !LocalStore::toInt64(q.value(1), id) ||
            (type != HardwareDetail::UnKnow && type != HardwareDetail::Bramble) || id < INT_MIN || id > INT_MAX) {
            ++skipped;
            continue;
        }
        HardwareDetail d;
        d.setHardwareType(static_cast<HardwareDetail::HardwareType>(type));
        d.setHardwareId(static_cast<int>(id));
        d.setHardwareName(LocalStore::text(q.value(2)));
        d.setAddTimestamp(LocalStore::intOr(q.value(3), 0));
        m_d->cache[static_cast<int>(type)].insert(static_cast<int>(id), d);
    }
    if (skipped) ShellServices::trace("load hardware data skipped %d damaged rows\n", skipped);
}

bool HardwareDB::contains(int type, int id) const { return m_d->cached(type, id); }

// Gives the caller a copy, so changing out does not alter the map; out is untouched when the
// result is false.
bool HardwareDB::find(int type, int id, HardwareDetail& out) const {
    if (!m_d->cached(type, id)) return false;
    out = m_d->cache.value(type).value(id);
    return true;
}

QMap<int, HardwareDetail> HardwareDB::devicesOfType(int type) const { return m_d->cache.value(type); }

// A key already in the map is ignored, not updated. Nothing is returned, so a caller can check
// with contains() whether the record was taken.
void HardwareDB::insert(const HardwareDetail& record) {
    const int type = record.hardwareType(), id = record.hardwareId();
    if (m_d->cached(type, id)) return;
    const QString sql = QStringLiteral("INSERT INTO Hardware(HWTYPE,HWID,HWNAME,ADDTIME) VALUES(?,?,?,?);");
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(type);
    q.addBindValue(id);
    q.addBindValue(LocalStore::bindText(record.hardwareName()));
    q.addBindValue(record.addTimestamp());
    if (!q.exec()) {
        traceFailure("INSERT INTO Hardware failed. %s [%s]\n", q.lastError(), sql);
        return;
    }
    m_d->cache[type].insert(id, record);
}

// Turns the records into one list per column for batch(): two new records with ids 7 and 8 give
// cols[1] = {7, 8}. When a key occurs twice in the input, the first record wins.
void HardwareDB::insertList(const QVector<HardwareDetail>& records) {
    QVector<QVariantList> cols(4);
    // Points into records, which outlives the call, so the records are not copied before the batch
    // has succeeded.
    QVector<const HardwareDetail*> kept;
    QSet<Key> seen;
    for (const HardwareDetail& r : records) {
        const Key k(r.hardwareType(), r.hardwareId());
        if (m_d->cached(k.first, k.second) || seen.contains(k)) continue;
        seen.insert(k);
        cols[0] << k.first;
        cols[1] << k.second;
        cols[2] << LocalStore::bindText(r.hardwareName());
        cols[3] << r.addTimestamp();
        kept << &r;
    }
    if (kept.isEmpty()) return;
    const QString sql = QStringLiteral("INSERT INTO Hardware(HWTYPE,HWID,HWNAME,ADDTIME) VALUES(?,?,?,?);");
    QSqlError err;
    if (!m_d->batch(sql, cols, err)) {
        traceFailure("INSERT INTO Hardwares failed. %s [%s]\n", err, sql);
        return;
    }
    for (const HardwareDetail* r : kept) m_d->cache[r->hardwareType()].insert(r->hardwareId(), *r);
}

// An unknown key is ignored; update does not insert.
void HardwareDB::update(const HardwareDetail& record) {
    const int type = record.hardwareType(), id = record.hardwareId();
    if (!m_d->cached(type, id)) return;
    // The name is the one column written; ADDTIME keeps its inserted value in the file.
    const QString sql = QStringLiteral("UPDATE Hardware SET HWNAME=? WHERE HWTYPE=? AND HWID=?");
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(LocalStore::bindText(record.hardwareName()));
    q.addBindValue(type);
    q.addBindValue(id);
    if (!q.exec()) {
        traceFailure("UPDATE Hardware failed. %s [%s]\n", q.lastError(), sql);
        return;
    }
    m_d->cache[type][id] = record;
}

// Works like insertList with the test reversed: keys missing from the map are dropped, and the
// first record of a repeated key counts.
void HardwareDB::updateList(const QVector<HardwareDetail>& records) {
    QVector<QVariantList> cols(3);
    QVector<const HardwareDetail*> kept;
    QSet<Key> seen;
    for (const HardwareDetail& r : records) {
        const Key k(r.hardwareType(), r.hardwareId());
        if (!m_d->cached(k.first, k.second) || seen.contains(k)) continue;
        seen.insert(k);
        // Name first, then type and id, as the placeholders of the UPDATE text stand.
        cols[0] << LocalStore::bindText(r.hardwareName());
        cols[1] << k.first;
        cols[2] << k.second;
        kept << &r;
    }
    if (kept.isEmpty()) return;
    const QString sql = QStringLiteral("UPDATE Hardware SET HWNAME=? WHERE HWTYPE=? AND HWID=?");
    QSqlError err;
    if (!m_d->batch(sql, cols, err)) {
        traceFailure("UPDATE Hardwares failed. %s [%s]\n", err, sql);
        return;
    }
    for (const HardwareDetail* r : kept) m_d->cache[r->hardwareType()][r->hardwareId()] = *r;
}

// A key not in the map counts as removed and gives true without a statement. False means that the
// DELETE failed, and the device then stays in the map.
bool HardwareDB::remove(int type, int id) {
    if (!m_d->cached(type, id)) return true;
    const QString sql = QStringLiteral("DELETE FROM Hardware WHERE HWTYPE=? AND HWID=?;");
    QSqlQuery q(m_d->db);
    q.prepare(sql);
    q.addBindValue(type);
    q.addBindValue(id);
    if (!q.exec()) {
        traceFailure("DELETE FROM Hardware failed. %s [%s]\n", q.lastError(), sql);
        return false;
    }
    m_d->cache[type].remove(id);
    return true;
}

// True also when no record matches a known key. After a failed batch no device is taken out of the
// map, since the transaction undid the whole list.
bool HardwareDB::removeList(const QVector<HardwareDetail>& records) {
    QVector<QVariantList> cols(2);
    QVector<Key> kept;
    for (const HardwareDetail& r : records) {
        const Key k(r.hardwareType(), r.hardwareId());
        if (!m_d->cached(k.first, k.second) || kept.contains(k)) continue;
        cols[0] << k.first;
        cols[1] << k.second;
        kept << k;
    }
    if (kept.isEmpty()) return true;
    const QString sql = QStringLiteral("DELETE FROM Hardware WHERE HWTYPE=? AND HWID=?;");
    QSqlError err;
    if (!m_d->batch(sql, cols, err)) {
        traceFailure("DELETE FROM Hardwares failed. %s [%s]\n", err, sql);
        return false;
    }
    for (const Key& k : kept) m_d->cache[k.first].remove(k.second);
    return true;
}
