// TimeZoneData: the server's time-zone list (t_time_zone) and the map from
// Windows zone key names (t_win_time_zone), read once from the shipped
// database's copy on first use. Free functions over it: timezonetables.h.
//
// Thread: the UI thread (it reads through the shipped database's connection).
#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct TimeZoneInfo {
    QString time_zone_code;
    QString time_zone_name;
    QString time_zone_desc;
    QString time_zone_gmt;
    QString iana_id;
    QString lan_id;
};

struct WinTimeZoneInfo {
    QString time_zone_code;
    QString time_zone_name;  // the Windows zone key name
    QString iana_id;
};

class TimeZoneData {
public:
    // Loaded by the first call.
    static TimeZoneData* getInstance();
    // Reads the tables again when they were read before (the shipped copy
    // was refreshed or made again under them).
    static void reloadIfLoaded();

    const QList<TimeZoneInfo>& allTimeZones() const { return m_all; }
    const QMap<QString, TimeZoneInfo>& byIanaId() const { return m_byIanaId; }
    const QMap<QString, TimeZoneInfo>& byCode() const { return m_byCode; }
    const QMap<QString, WinTimeZoneInfo>& byWindowsName() const { return m_byWindowsName; }
    bool isLoaded() const { return m_loaded; }

private:
    TimeZoneData() = default;
    void load();

    QMap<QString, TimeZoneInfo> m_byIanaId;
    QMap<QString, TimeZoneInfo> m_byCode;
    QMap<QString, WinTimeZoneInfo> m_byWindowsName;
    QList<TimeZoneInfo> m_all;
    bool m_loaded = false;
};
