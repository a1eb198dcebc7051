/*
 * Gets and sets three columns of table upgrade, each through one of two local helpers. write()
 * binds a single value and read() hands the first column of each row to a callback that converts
 * it. Both log the caller's failure text with the driver's error and return false.
 */
#include "database/upgradetable.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "database/cvelmoradb.h"
#include "database/localstore.h"
#include "shell/logcategories.h"

namespace {

// True means that the statement ran, not that a row changed. Failures of prepare() and exec() fall
// through to the same log line.
bool write(const QString& sql, const QVariant& value, const char* failure) {
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    if (q.prepare(sql)) {
        q.addBindValue(value);
        if (q.exec()) return true;
    }
    qCWarning(lcDatabase) << failure << q.lastError().text();
    return false;
}

// A table without rows still gives true and readRow is not called, so callers of the getters
// should set out to a default beforehand. With several rows the last one read would win.
template <typename Read>
bool read(const QString& sql, const char* failure, Read readRow) {
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    if (!q.exec(sql)) {
        qCWarning(lcDatabase) << failure << q.lastError().text();
        return false;
    }
    while (q.next()) readRow(q.value(0));
    return true;
}

}  // namespace

UpgradeTable* UpgradeTable::getInstance() {
    static UpgradeTable* instance = new UpgradeTable;
    return instance;
}

// The flag is stored as 1 or 0, which toBool() in promptUpgrade() turns back into true or false.
bool UpgradeTable::setPromptUpgrade(bool flag) {
    return write(QStringLiteral("update upgrade set promptUpgrade = ?"), flag ? 1 : 0, "set promptUpgrade failed.");
}

bool UpgradeTable::promptUpgrade(bool& out) {
    return read(QStringLiteral("select promptUpgrade from upgrade"), "get promptUpgrade failed.",
                [&](const QVariant& v) { out = v.toBool(); });
}

bool UpgradeTable::setLastVersion(const QString& version) {
    return write(QStringLiteral("update upgrade set LastVersion = ? "), LocalStore::bindText(version),
                 "set lastVersion failed.");
}

bool UpgradeTable::lastVersion(QString& out) {
    return read(QStringLiteral("select LastVersion from upgrade"), "get LastVersion failed.",
                [&](const QVariant& v) { out = v.toString(); });
}

bool UpgradeTable::setLastNoPromptVersion(const QString& version) {
    return write(QStringLiteral("update upgrade set LastNoPromptVersion = ? "), LocalStore::bindText(version),
                 "set LastNoPromptVersion failed.");
}

bool UpgradeTable::lastNoPromptVersion(QString& out) {
    return read(QStringLiteral("select LastNoPromptVersion from upgrade"), "get LastNoPromptVersion failed.",
                [&](const QVariant& v) { out = v.toString(); });
}
