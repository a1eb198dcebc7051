/*
 * Keeps each account's invited addresses in memory and appends new ones to table meetingee. load()
 * fills m_known from the table, addInvitees() passes on only entries found in neither map, and
 * write() stores them. Entries that write() could not store wait in m_unsaved until save() gets
 * them through. Because the table lacks them until then, load() merges them back into each fresh
 * read.
 */
#include "database/meetingeetable.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "database/cvelmoradb.h"
#include "database/localstore.h"
#include "shell/logcategories.h"

MeetingeeTable* MeetingeeTable::getInstance() {
    static MeetingeeTable* instance = new MeetingeeTable;
    return instance;
}

bool MeetingeeTable::load(const QString& username, QList<MeetingeeInfo>& out, bool reload) {
    if (!reload) {
        const auto it = m_known.constFind(username);
        if (it != m_known.constEnd()) {
            out = it.value();
            return true;
        }
    }
    QSqlQuery q(CVelmoraDb::getInstance()->database());
    q.prepare(QStringLiteral("select id, meetingee from meetingee where username = ? order by meetingee asc;"));
    q.addBindValue(LocalStore::bindText(username));
    if (!q.exec()) {
        qCWarning(lcDatabase) << "get meetings fail." << q.lastError().text();
        return false;
    }
    QList<MeetingeeInfo> rows;
    while (q.next()) {
        MeetingeeInfo info;
        info.id = static_cast<int>(LocalStore::intOr(q.value(0), 0));
        info.username = username;
        info.meetingee = LocalStore::text(q.value(1));
        // operator== compares username and address but not id, so of two rows with the same
        // address, say ids 3 and 9, only the one read first is kept.
        if (info.meetingee.isEmpty() || rows.contains(info)) continue;
        rows.append(info);
    }
    // Addresses of this run not yet stored stay known.
    for (const MeetingeeInfo& e : m_unsaved.value(username))
        if (!rows.contains(e)) rows.append(e);
    // Reached only after a successful read; a failed query leaves out and the cached list as they
    // were.
    out = rows;
    m_known.insert(username, rows);
    return true;
}

QList<MeetingeeInfo> MeetingeeTable::addInvitees(const QString& username, const QList<MeetingeeInfo>& entries) {
    QList<MeetingeeInfo> added;
    if (entries.isEmpty()) return added;
    // operator[] creates an empty list for a new username. Both references stay valid to the end
    // because nothing here, write() included, adds another key to either map.
    QList<MeetingeeInfo>& known = m_known[username];
    QList<MeetingeeInfo>& unsaved = m_unsaved[username];
    for (const MeetingeeInfo& e : entries) {
        if (known.contains(e) || unsaved.contains(e) || added.contains(e)) continue;
        added.append(e);
        known.append(e);
    }
    if (added.isEmpty()) return added;
    // A failed write does not undo the append to known: the entries still count as new for the
    // caller and are only queued for save().
    if (!write(added)) unsaved.append(added);
    return added;
}

bool MeetingeeTable::save() {
    QList<MeetingeeInfo> rows;
    for (auto it = m_unsaved.constBegin(); it != m_unsaved.constEnd(); ++it) rows.append(it.value());
    if (rows.isEmpty()) return true;
    if (!write(rows)) return false;
    for (auto it = m_unsaved.begin(); it != m_unsaved.end(); ++it) it.value().clear();
    return true;
}

int MeetingeeTable::unsavedCount() const {
    int n = 0;
    for (const QList<MeetingeeInfo>& l : m_unsaved) n += l.size();
    return n;
}

bool MeetingeeTable::write(const QList<MeetingeeInfo>& rows) {
    QSqlDatabase db = CVelmoraDb::getInstance()->database();
    QString why;
    const QString sql = QStringLiteral("INSERT INTO meetingee(username, meetingee) VALUES(?, ?)");
    const bool ok = LocalStore::inTransaction(
        db,
        [&] {
            QSqlQuery q(db);
            if (!q.prepare(sql)) {
                why = q.lastError().text();
                return false;
            }
            // One prepared statement serves all rows: after exec() the next addBindValue() starts
            // again at the first placeholder.
            for (const MeetingeeInfo& e : rows) {
                q.addBindValue(LocalStore::bindText(e.username));
                q.addBindValue(LocalStore::bindText(e.meetingee));
                if (!q.exec()) {
                    why = q.lastError().text();
                    return false;
                }
            }
            return true;
        },
        &why);
    if (!ok) qCWarning(lcDatabase) << "save meetings fail." << why << "," << sql;
    return ok;
}
