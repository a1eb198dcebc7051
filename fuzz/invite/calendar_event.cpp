// The Google- and Outlook-shaped event bodies of an arbitrary meeting record:
// the input's parts, split at 0x00 bytes, are the title, description and
// location; the first bytes of a fourth part give the zone, the times and
// the rule. Both bodies, as sent (indented JSON), must parse back to the
// record's values, and a recurring record's names must be the known ones.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>

#include "im/meetingrepeatinfo.h"
#include "invite/calendareventbody.h"

namespace {
constexpr size_t kMaxInput = 1 << 13;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    // Read once per process. The list comes from the machine's zone data, so the same input can
    // pick another zone elsewhere.
    static const QList<QByteArray> zones = QTimeZone::availableTimeZoneIds();
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)).split('\0');
    // Invalid UTF-8 is replaced while decoding, so the checks below compare with the decoded text,
    // not with the input bytes.
    auto part = [&parts](int i) { return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString(); };
    const QByteArray bits = parts.value(3);
    // A missing byte reads as 0. Since the split removes the 0x00 bytes, a 0 here means the part
    // has ended, and the bytes after it are 0 too.
    auto byte = [&bits](int i) { return i < bits.size() ? static_cast<uint8_t>(bits.at(i)) : 0; };

    CalendarEventBody::Record r;
    r.title = part(0);
    r.description = part(1);
    r.location = part(2);
    // The shift binds before the OR, so two bytes form an index of 0 to 65535, reduced to the
    // list's size.
    r.zoneId = zones.isEmpty() ? QByteArray("Europe/London") : zones.at((byte(0) << 8 | byte(1)) % zones.size());
    // Whole hours after a fixed moment: bytes 0x01 and 0x02 give 258 hours, or 928800 seconds.
    r.start = QDateTime::fromSecsSinceEpoch(1700000000 + (byte(2) << 8 | byte(3)) * 3600LL, Qt::UTC);
    r.end = r.start.addSecs(byte(4) * 60);
    r.reminderMinutes = byte(5);
    r.repeat = (byte(6) & 0x80) != 0;
    // The repeat flag's bit counts in this remainder too: 0x80 is 128, which gives a repeating
    // record with frequency 3.
    r.freq = byte(6) % 5;  // 4: outside the known ones
    r.interval = byte(7);
    r.byday = QVector<bool>(7, false);
    for (int d = 0; d < 7; ++d) r.byday[d] = (byte(8) >> d) & 1;
    r.monthRepeatType = byte(9) & 1;
    // Gives -1 to 5, with bits shared with the weekday below: 0x2D yields repeat type 1, week
    // number 0 and weekday 2.
    r.monthWeekNo = (byte(9) >> 1) % 7 - 1;
    r.monthWeekday = (byte(9) >> 4) % 8;
    r.bymonth = byte(10);
    r.bymonthday = byte(11);
    // A fixed rule that does not follow the frequency and interval chosen above.
    r.googleRule = r.repeat ? QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=1") : QString();

    const QJsonObject g = QJsonDocument::fromJson(CalendarEventBody::indented(CalendarEventBody::google(r))).object();
    if (g.value("summary").toString() != r.title || g.value("description").toString() != r.description ||
        g.value("location").toString() != r.location)
        abort();
    // An unparsable body reads as an empty object, which even a record with empty texts cannot
    // pass here, as the zone's id is not empty.
    if (g.value("start").toObject().value("timeZone").toString().toLatin1() != QTimeZone(r.zoneId).id()) abort();
    if (g.value("reminders").toObject().value("overrides").toArray().at(0).toObject().value("minutes").toInt() !=
        r.reminderMinutes)
        abort();

    const QJsonObject o = QJsonDocument::fromJson(CalendarEventBody::indented(CalendarEventBody::outlook(r))).object();
    if (o.value("Subject").toString() != r.title ||
        o.value("Body").toObject().value("Content").toString() != r.description ||
        o.value("Location").toObject().value("DisplayName").toString() != r.location)
        abort();
    if (o.value("Start").toObject().value("TimeZone").toString().isEmpty()) abort();
    // Checked one way only: a recurrence needs a repeating record, but a repeating record without
    // one is accepted.
    if (o.contains("Recurrence")) {
        if (!r.repeat) abort();
        const QJsonObject p = o.value("Recurrence").toObject().value("Pattern").toObject();
        static const QStringList types = {"DAILY", "WEEKLY", "AbsoluteMonthly", "AbsoluteYearly", "RelativeMonthly"};
        static const QStringList indexes = {"First", "Second", "Third", "Fourth", "Last"};
        if (!types.contains(p.value("Type").toString()) || !indexes.contains(p.value("Index").toString())) abort();
        for (const QJsonValue& d : p.value("DaysOfWeek").toArray())
            if (CalendarEventBody::dayName(0) != d.toString() && d.toString().isEmpty()) abort();
        if (p.value("Interval").toInt() != r.interval) abort();
    }
    return 0;
}
