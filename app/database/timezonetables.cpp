#include "database/timezonetables.h"

#include <QSet>
#include <QTimeZone>
#include <mutex>

#include "database/timezonedata.h"

namespace {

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

const WinTimeZoneInfo* currentEntry() {
    const QByteArray system = g_systemZone ? g_systemZone() : QTimeZone::systemTimeZoneId();
    const QString key = QString::fromUtf8(QTimeZone::ianaIdToWindowsId(system));
    if (key.isEmpty()) return nullptr;
    const QMap<QString, WinTimeZoneInfo>& map = TimeZoneData::getInstance()->byWindowsName();
    const auto it = map.constFind(key);
    return it == map.constEnd() ? nullptr : &it.value();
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
    const WinTimeZoneInfo* e = currentEntry();
    return e && !e->time_zone_code.isEmpty() ? e->time_zone_code : defaultTimeZoneCode();
}

QString currentIanaTimeZoneId() {
    const WinTimeZoneInfo* e = currentEntry();
    return e ? e->iana_id : QString();
}

QString ianaIdForTimeZone(const QString& code) { return TimeZoneData::getInstance()->byCode().value(code).iana_id; }

QString timeZoneCodeForIanaId(const QString& ianaId) {
    return TimeZoneData::getInstance()->byIanaId().value(ianaId).time_zone_code;
}

void setSystemTimeZoneIdProvider(std::function<QByteArray()> provider) { g_systemZone = std::move(provider); }
