// The iCalendar writer fed arbitrary meeting fields: the input's parts, split
// at 0x00 bytes, are the title, description, location, meeting number, user
// e-mail and time-zone code; the first bytes of a seventh part give the
// rule (frequency, interval, days, week, weekday) and the start. Every file
// must pass the strict content-line reader (CR LF lines of at most 75 whole
// UTF-8 octets, one VEVENT, only the file's own properties), SUMMARY,
// DESCRIPTION and LOCATION must unescape to their inputs (line breaks as
// LF, other control characters dropped), and the file name must stay a
// plain name.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>

#include "database/timezonetables.h"
#include "im/meetingrepeatinfo.h"
#include "invite/icswriter.h"
#include "support/icsreader.h"

namespace {

constexpr size_t kMaxInput = 1 << 13;

QString expectedText(const QString& in) {
    QString out;
    for (int i = 0; i < in.size(); ++i) {
        const ushort u = in.at(i).unicode();
        if (u == '\r') {
            if (i + 1 < in.size() && in.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1Char('\n');
        } else if (u == '\n' || u == '\t' || (u >= 0x20 && u != 0x7f)) {
            out += in.at(i);
        }
    }
    return out;
}

void checkText(const icstest::Parsed& parsed, const char* name, const QString& input) {
    QString text;
    if (!icstest::unescapeText(parsed.values(name).value(0), &text) || text != expectedText(input)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)).split('\0');
    auto part = [&parts](int i) { return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString(); };
    const QByteArray rule = parts.value(6);
    auto byte = [&rule](int i) { return i < rule.size() ? static_cast<uint8_t>(rule.at(i)) : 0; };

    IcsWriter::Event e;
    e.productDomain = QStringLiteral("www.velmora.example");
    e.stamp = QDateTime::fromSecsSinceEpoch(1700000000 + byte(7) * 86400, Qt::UTC);
    e.title = part(0);
    e.description = part(1);
    e.location = part(2);
    e.number = part(3);
    e.hasUser = parts.size() > 4;
    e.userEmail = part(4);
    // The code through the zone table when it is there, else a zone by index.
    static const QList<QByteArray> zones = QTimeZone::availableTimeZoneIds();
    QString zone = ianaIdForTimeZone(part(5));
    if (!isAvailableTimeZoneId(zone))
        zone = zones.isEmpty() ? defaultIanaTimeZoneId()
                               : QString::fromLatin1(zones.at(static_cast<int>(qHash(parts.value(5)) % zones.size())));
    e.zoneId = zone.toLatin1();
    e.start = QDateTime::fromSecsSinceEpoch(1700000000 + (byte(5) << 16 | byte(6) << 8 | byte(4)) * 60LL, Qt::UTC);
    e.end = e.start.addSecs(byte(8) * 60);
    e.repeat = (byte(0) & 0x80) != 0;
    MeetingRepeatInfo info;
    info.setFreq(static_cast<MeetingRepeatInfo::MeetingFreq>(byte(0) & 3));
    info.setInterval(byte(1) % 10);
    QVector<bool> days(7, false);
    for (int d = 0; d < 7; ++d) days[d] = (byte(2) >> d) & 1;
    info.setByday(days);
    info.setMonthRepeatType(byte(3) & 1);
    info.setMonthWeekNo((byte(3) >> 1) % 6 - 1);
    info.setMonthWeekday((byte(3) >> 4) % 7);
    info.setBymonth(byte(9) % 13);
    info.setBymonthday(byte(10) % 32);
    e.rrule = info.toString(false);
    e.weekly = info.freq() == MeetingRepeatInfo::WEEKLY;
    e.interval = info.interval();
    e.byday = days;
    e.reminderMinutes = byte(11);

    const QByteArray file = IcsWriter::build(e);
    const icstest::Parsed parsed = icstest::read(file);
    if (!parsed.ok) abort();
    checkText(parsed, "SUMMARY", e.title);
    checkText(parsed, "LOCATION", e.location);
    if (parsed.values("DESCRIPTION").size() != 1 || parsed.values("DESCRIPTION", "VALARM").size() != 1) abort();
    checkText(parsed, "DESCRIPTION", e.description);
    if (parsed.values("TZID", "VTIMEZONE").value(0) != e.zoneId) abort();

    const QString name = IcsWriter::fileName(e.number, e.stamp);
    if (!name.startsWith(QLatin1String("meeting-")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1String("..")))
        abort();
    for (const QChar c : IcsWriter::safeName(e.number))
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            abort();
    return 0;
}
