#include "database/timezonetables.h"

#include <QByteArray>
#include <QSet>
#include <QTimeZone>
#include <mutex>

namespace {

std::once_flag g_loadOnce;
QSet<QString>* g_available = nullptr;

void fillAvailable() {
    static QSet<QString> ids;
    const QList<QByteArray> all = QTimeZone::availableTimeZoneIds();
    for (const QByteArray& id : all) ids.insert(QString::fromUtf8(id));
    g_available = &ids;
}

}  // namespace

void loadAvailableTimeZoneIds() { std::call_once(g_loadOnce, fillAvailable); }

bool isAvailableTimeZoneId(const QString& ianaId) {
    loadAvailableTimeZoneIds();
    return g_available->contains(ianaId);
}

QString defaultIanaTimeZoneId() { return QStringLiteral("Europe/London"); }

QString ianaIdForTimeZone(const QString& key) { return isAvailableTimeZoneId(key) ? key : QString(); }

QString currentIanaTimeZoneId() {
    const QString id = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return isAvailableTimeZoneId(id) ? id : QString();
}
