/*
 * Translates between server zone codes, IANA ids and the machine's own zone, using the maps of
 * TimeZoneData and the set of ids Qt knows. currentEntry() finds the machine's zone anew on each
 * call, so a changed system zone or provider shows at the next one. The GuiCommon functions end in
 * timeZoneById(), which puts the default zone in place of an id Qt does not know.
 */
#include "database/timezonetables.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <mutex>

#include "database/timezonedata.h"

namespace {

// Guards the one fill of the id set. Afterwards the set is only read, which is why other threads
// may query it.
std::once_flag g_fillOnce;
const QSet<QString>* g_available = nullptr;
std::function<QByteArray()> g_systemZone;

void fillAvailable() {
    static QSet<QString> ids;
    const QList<QByteArray> all = QTimeZone::availableTimeZoneIds();
    ids.reserve(all.size());
    for (const QByteArray& id : all) ids.insert(QString::fromUtf8(id));
    g_available = &ids;
}

struct Entry {
    QString code;
    QString ianaId;
};

// The machine's zone in the tables: by its Windows key name; else, for a
// zone without a row of its own (UTC, for one), the first zone of the tables
// whose offsets match it in winter and in summer, so that meeting times read
// the same as the machine's clock.
Entry currentEntry() {
    const QByteArray system = g_systemZone ? g_systemZone() : QTimeZone::systemTimeZoneId();
    const QString key = QString::fromUtf8(QTimeZone::ianaIdToWindowsId(system));
    const TimeZoneData* data = TimeZoneData::getInstance();
    if (!key.isEmpty()) {
        const QMap<QString, WinTimeZoneInfo>& map = data->byWindowsName();
        const auto it = map.constFind(key);
        // The IANA id is the row's, not the machine's. Several ids share one Windows name:
        // Europe/Brussels and Europe/Paris both give "Romance Standard Time" and so the same row.
        if (it != map.constEnd()) return {it->time_zone_code, it->iana_id};
    }
    if (system.isEmpty()) return {};
    const QTimeZone machine(system);
    if (!machine.isValid()) return {};
    const int year = QDate::currentDate().year();
    // Mid-January and mid-July fall on either side of the clock change in both hemispheres. For a
    // UTC machine, Europe/London matches in January (0 s) but not in July (3600 s), so it is
    // passed over.
    const QDateTime winter(QDate(year, 1, 15), QTime(12, 0), Qt::UTC);
    const QDateTime summer(QDate(year, 7, 15), QTime(12, 0), Qt::UTC);
    // The map iterates in ascending string order of the codes, so among several matching zones the
    // smallest code is taken.
    for (const TimeZoneInfo& z : data->byCode()) {
        if (z.iana_id.isEmpty() || !isAvailableTimeZoneId(z.iana_id)) continue;
        const QTimeZone zone(z.iana_id.toUtf8());
        if (zone.offsetFromUtc(winter) == machine.offsetFromUtc(winter) &&
            zone.offsetFromUtc(summer) == machine.offsetFromUtc(summer))
            return {z.time_zone_code, z.iana_id};
    }
    return {};
}

}  // namespace

void fillAvailableTimeZoneIds() { std::call_once(g_fillOnce, fillAvailable); }

bool isAvailableTimeZoneId(const QString& ianaId) {
    fillAvailableTimeZoneIds();
    return g_available->contains(ianaId);
}

QString defaultIanaTimeZoneId() { return QStringLiteral("Europe/London"); }

QString defaultTimeZoneCode() { return QStringLiteral("085"); }

QString currentTimeZoneCode() {
    const Entry e = currentEntry();
    return !e.code.isEmpty() ? e.code : defaultTimeZoneCode();
}

// Unlike currentTimeZoneCode(), this has no default: callers get an empty id when no zone matches,
// and systemTimeZone() relies on timeZoneById() to replace it.
QString currentIanaTimeZoneId() { return currentEntry().ianaId; }

// QMap::value() gives a default-constructed record for an unknown code, hence the empty id.
QString ianaIdForTimeZone(const QString& code) { return TimeZoneData::getInstance()->byCode().value(code).iana_id; }

QString timeZoneCodeForIanaId(const QString& ianaId) {
    return TimeZoneData::getInstance()->byIanaId().value(ianaId).time_zone_code;
}

void setSystemTimeZoneIdProvider(std::function<QByteArray()> provider) { g_systemZone = std::move(provider); }

QTimeZone GuiCommon::timeZoneById(const QString& ianaId) {
    const QString id = isAvailableTimeZoneId(ianaId) ? ianaId : defaultIanaTimeZoneId();
    return QTimeZone(id.toUtf8());
}

QTimeZone GuiCommon::timeZoneByCode(const QString& code) { return timeZoneById(ianaIdForTimeZone(code)); }

QTimeZone GuiCommon::systemTimeZone() { return timeZoneById(currentIanaTimeZoneId()); }
