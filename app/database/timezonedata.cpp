/*
 * Reads two time-zone tables into memory and indexes them by IANA id, zone code and Windows key
 * name. The first getInstance() triggers load(); reloadIfLoaded() runs it again on the same
 * object, and does nothing before that first call. A reload rebuilds the containers in place, so
 * iterators into them must not be held across it.
 */
#include "database/timezonedata.h"

#include <QSqlError>
#include <QSqlQuery>

#include "database/cvelmoradb.h"
#include "database/localstore.h"
#include "shell/shellservices.h"

namespace {

TimeZoneData* g_instance = nullptr;

}  // namespace

TimeZoneData* TimeZoneData::getInstance() {
    if (!g_instance) {
        static TimeZoneData data;
        g_instance = &data;
        g_instance->load();
    }
    return g_instance;
}

void TimeZoneData::reloadIfLoaded() {
    if (!g_instance) return;
    // load() returns at once while this flag is set, so it has to be dropped first.
    g_instance->m_loaded = false;
    g_instance->load();
}

void TimeZoneData::load() {
    if (m_loaded) return;
    m_all.clear();
    m_byIanaId.clear();
    m_byCode.clear();
    m_byWindowsName.clear();
    QSqlDatabase db = CVelmoraDb::getInstance()->database();
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT time_zone_code,time_zone_name,time_zone_desc,time_zone_gmt,iana_id,lan_id "
                                   "from t_time_zone;")))
            ShellServices::trace("get time_zone_data fail.%s\n", q.lastError().text().toUtf8().constData());
        // After a failed exec() the query is not active: the loop is skipped, these containers
        // stay empty and the second table is still read.
        while (q.isActive() && q.next()) {
            TimeZoneInfo info;
            info.time_zone_code = LocalStore::text(q.value(0));
            info.time_zone_name = LocalStore::text(q.value(1));
            info.time_zone_desc = LocalStore::text(q.value(2));
            info.time_zone_gmt = LocalStore::text(q.value(3));
            info.iana_id = LocalStore::text(q.value(4));
            info.lan_id = LocalStore::text(q.value(5));
            m_all.append(info);
            // insert() replaces, so for a repeated IANA id or code the last row read wins, while
            // m_all keeps both rows.
            m_byIanaId.insert(info.iana_id, info);
            m_byCode.insert(info.time_zone_code, info);
        }
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT time_zone_code,time_zone_name,iana_id from t_win_time_zone;")))
            ShellServices::trace("get time_zone_data fail.%s\n", q.lastError().text().toUtf8().constData());
        while (q.isActive() && q.next()) {
            WinTimeZoneInfo info;
            info.time_zone_code = LocalStore::text(q.value(0));
            info.time_zone_name = LocalStore::text(q.value(1));
            info.iana_id = LocalStore::text(q.value(2));
            // Here the first row of a repeated Windows name wins, unlike the two maps above.
            if (!m_byWindowsName.contains(info.time_zone_name)) m_byWindowsName.insert(info.time_zone_name, info);
        }
    }
    m_loaded = true;
}
