/*
 * Answers emoticon lookups from a map of groups and queries the shared velmora.db connection for a
 * group not yet held or on reload. findEmotion goes through loadGroup, so both fill and use the
 * same map. The database must be open before the first query.
 */
#include "database/emotiontable.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "database/cvelmoradb.h"
#include "database/localstore.h"
#include "shell/logcategories.h"

EmotionTable* EmotionTable::getInstance() {
    static EmotionTable* instance = new EmotionTable;
    return instance;
}

bool EmotionTable::loadGroup(const QString& groupname, QList<EmotionInfo>& out, bool reload) {
    if (!reload) {
        const auto it = m_groups.constFind(groupname);
        if (it != m_groups.constEnd()) {
            out = it.value();
            return true;
        }
    }
    // Counted before the statement runs, so failed queries are included.
    ++m_queries;
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    q.prepare(QStringLiteral("select id, qrc_path, tooltip from emotion where groupname = ? order by sort asc;"));
    q.addBindValue(LocalStore::bindText(groupname));
    if (!q.exec()) {
        qCWarning(lcDatabase) << "get emotion fail." << q.lastError().text();
        // After a failure, out and any list already held for the group stay unchanged.
        return false;
    }
    QList<EmotionInfo> rows;
    while (q.next()) {
        qint64 id = 0;
        // A row without a usable id cannot be found by the chat: skipped.
        if (!LocalStore::toInt64(q.value(0), id) || id < INT_MIN || id > INT_MAX) continue;
        EmotionInfo info;
        info.id = static_cast<int>(id);
        info.groupname = groupname;
        info.qrc_path = LocalStore::text(q.value(1));
        info.tooltip = LocalStore::text(q.value(2));
        rows.append(info);
    }
    out = rows;
    // An empty result is kept too: an unknown group returns true with no rows and is not queried
    // again until a reload.
    m_groups.insert(groupname, rows);
    return true;
}

// False means either that the query failed or that the group has no such id.
bool EmotionTable::findEmotion(const QString& groupname, int id, EmotionInfo& out, bool reload) {
    QList<EmotionInfo> rows;
    if (!loadGroup(groupname, rows, reload)) return false;
    for (const EmotionInfo& e : rows) {
        if (e.id == id) {
            out = e;
            return true;
        }
    }
    return false;
}
