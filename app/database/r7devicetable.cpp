/*
 * Runs one prepared statement per call on table r7device and caches nothing, so devices() reads
 * the rows afresh each time. A statement that fails goes through failed(), which traces the
 * driver's text and supplies the false the caller gets.
 */
#include "database/r7devicetable.h"

#include <QSqlError>
#include <QSqlQuery>

#include "database/cvelmoradb.h"
#include "database/localstore.h"
#include "shell/shellservices.h"

namespace {

// Returns false in every case, so a caller can trace and return in one expression.
bool failed(const char* what, const QSqlQuery& q) {
    ShellServices::trace("R7DeviceTable %s failed. %s\n", what, q.lastError().text().toUtf8().constData());
    return false;
}

}  // namespace

R7DeviceTable* R7DeviceTable::getInstance() {
    static R7DeviceTable* instance = new R7DeviceTable;
    return instance;
}

bool R7DeviceTable::devices(const QString& username, QVector<R7DeviceRow>& out) {
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    q.prepare(QStringLiteral("select Id, r7id from r7device where username = ? order by Id desc;"));
    q.addBindValue(LocalStore::bindText(username));
    if (!q.exec()) return failed("select", q);
    // Cleared only once the query has run; on failure the caller's list stays as it was.
    out.clear();
    while (q.next()) {
        R7DeviceRow row;
        if (!LocalStore::toInt64(q.value(0), row.id) || !LocalStore::toInt64(q.value(1), row.r7id)) continue;
        out.append(row);
    }
    return true;
}

bool R7DeviceTable::addDevice(const QString& username, qint64 r7id) {
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    q.prepare(QStringLiteral("INSERT INTO r7device(username, r7id) VALUES(?, ?);"));
    q.addBindValue(LocalStore::bindText(username));
    q.addBindValue(r7id);
    return q.exec() || failed("insert", q);
}

// Deleting an id without rows also returns true, since exec() tells only whether the statement
// ran.
bool R7DeviceTable::removeDevice(qint64 r7id) {
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    q.prepare(QStringLiteral("delete from r7device where r7id = ?;"));
    q.addBindValue(r7id);
    return q.exec() || failed("delete", q);
}
