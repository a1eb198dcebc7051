/*
 * Builds one meeting as calendar text and stores it as a file. build() puts start and end into the
 * meeting's zone, moves a weekly series to its first occurrence, then appends the lines in order,
 * with vtimezone() supplying the zone rules around that start. Free text goes through escapeText()
 * before foldLine(), because the escapes lengthen the line being folded. calendarFolder() and
 * fileName() yield the arguments writeFile() takes, and an empty folder makes writeFile() fail
 * too.
 */
#include "invite/icswriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

#include "database/localstore.h"
#include "platform/filesave.h"

namespace {

const char* const kDayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};  // Qt 1..7

QByteArray crlf(const QByteArray& line) { return IcsWriter::foldLine(line); }

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// "+HHMM" (seconds appended when not whole minutes).
QByteArray utcOffset(int seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    // The sign is split off first, since division would carry the minus into both the hours and
    // the minutes. 19800 gives "+0530" and -12600 gives "-0330".
    const int a = seconds < 0 ? -seconds : seconds;
    QByteArray out = QByteArray(1, sign) + QByteArray::number(a / 3600).rightJustified(2, '0') +
                     QByteArray::number(a / 60 % 60).rightJustified(2, '0');
    if (a % 60 != 0) out += QByteArray::number(a % 60).rightJustified(2, '0');
    return out;
}

// Week of the month of a date as a yearly rule names it: -1 for the last.
int weekOfMonth(const QDate& d) { return d.day() + 7 > d.daysInMonth() ? -1 : (d.day() - 1) / 7 + 1; }

// One change of offset. Changes with equal key() follow one yearly pattern: in Berlin the ends of
// summer time on 2023-10-29 and 2024-10-27 both fall on the last Sunday of October at 03:00 wall
// time, so they share a key although their dates differ.
struct Observance {
    bool daylight = false;
    int from = 0;
    int to = 0;
    QString name;
    QDateTime localStart;  // wall time before the change, in the old offset
    // The yearly pattern: month, week of month, weekday, wall time.
    QString key() const {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(daylight)
            .arg(from)
            .arg(to)
            .arg(name)
            .arg(localStart.date().month())
            .arg(weekOfMonth(localStart.date()))
            .arg(localStart.date().dayOfWeek())
            .arg(localStart.time().toString(QStringLiteral("HHmmss")));
    }
};

QByteArray observanceLines(const Observance& o, const QByteArray& rrule) {
    const QByteArray kind = o.daylight ? "DAYLIGHT" : "STANDARD";
    QByteArray out = crlf("BEGIN:" + kind);
    out += crlf("DTSTART:" + utf8(o.localStart.toString(QStringLiteral("yyyyMMddTHHmmss"))));
    if (!rrule.isEmpty()) out += crlf(rrule);
    out += crlf("TZOFFSETFROM:" + utcOffset(o.from));
    out += crlf("TZOFFSETTO:" + utcOffset(o.to));
    if (!o.name.isEmpty()) out += crlf("TZNAME:" + utf8(IcsWriter::escapeText(o.name)));
    out += crlf("END:" + kind);
    return out;
}

}  // namespace

QString IcsWriter::escapeText(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\r') {
            // CR LF counts as one break; without the skip its LF would add a second "\n".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1String("\\n");
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\\' || u == ';' || u == ',') {
            out += QLatin1Char('\\');
            out += c;
        } else if ((u < 0x20 && u != '\t') || u == 0x7f) {
            // Other controls are not allowed in a TEXT value.
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray IcsWriter::foldLine(const QByteArray& line) {
    QByteArray out;
    out.reserve(line.size() + line.size() / 60 * 3 + 2);
    int used = 0;  // octets on the current physical line
    int i = 0;
    while (i < line.size()) {
        // The next character's octets.
        int n = 1;
        while (i + n < line.size() && (static_cast<unsigned char>(line.at(i + n)) & 0xC0) == 0x80) ++n;
        // The limit counts octets, and the space that opens a continuation is one of them, hence
        // used = 1. With 73 octets used, a three-octet character would reach 76, so it moves whole
        // to the next line, which then holds 4.
        if (used + n > 75) {
            out += "\r\n ";
            used = 1;
        }
        out += line.mid(i, n);
        used += n;
        i += n;
    }
    out += "\r\n";
    return out;
}

// Looks for a set day later in the start's week, then from Monday on in the next week the rule
// covers. For a Friday start (5), Monday alone set and interval 2, the first loop finds nothing
// and the second returns 2 * 7 - (5 - 1) = 10 days.
int IcsWriter::weeklyShiftDays(int dayOfWeek, const QVector<bool>& byday, int interval) {
    if (dayOfWeek < 1 || dayOfWeek > 7 || byday.size() < 7) return 0;
    if (interval < 1) interval = 1;
    auto isSet = [&byday](int qtDay) { return byday.at(qtDay % 7); };  // Qt 7 (Sunday) is index 0
    if (isSet(dayOfWeek)) return 0;
    // Later days of the start's own week (Monday to Sunday).
    for (int d = dayOfWeek + 1; d <= 7; ++d)
        if (isSet(d)) return d - dayOfWeek;
    // Else the first set day of the week `interval` weeks on.
    for (int d = 1; d <= 7; ++d)
        if (isSet(d)) return interval * 7 - (dayOfWeek - d);
    return 0;
}

QByteArray IcsWriter::vtimezone(const QTimeZone& zone, const QDateTime& around) {
    QByteArray out = crlf("BEGIN:VTIMEZONE");
    out += crlf("TZID:" + zone.id());
    const int year = around.isValid() ? around.toUTC().date().year() : QDate::currentDate().year();
    // For a meeting in 2024 the range runs from the start of 2023 to the start of 2028, so a
    // yearly pattern shows up five times.
    const QDateTime from(QDate(year - 1, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 4, 1, 1), QTime(0, 0), Qt::UTC);
    const QTimeZone::OffsetDataList transitions = zone.transitions(from, to);
    if (transitions.isEmpty()) {
        const QDateTime at = around.isValid() ? around : from;
        Observance o;
        o.from = o.to = zone.offsetFromUtc(at);
        o.name = zone.abbreviation(at);
        o.daylight = zone.isDaylightTime(at);
        o.localStart = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
        out += observanceLines(o, QByteArray());
        out += crlf("END:VTIMEZONE");
        return out;
    }
    QVector<Observance> all;
    // A transition carries just the offset it leads to, so the offset before the first one is read
    // a second earlier; later ones take it from their predecessor.
    int previous = zone.offsetFromUtc(transitions.first().atUtc.addSecs(-1));
    for (const QTimeZone::OffsetData& t : transitions) {
        Observance o;
        o.daylight = t.daylightTimeOffset != 0;
        o.from = previous;
        o.to = t.offsetFromUtc;
        o.name = t.abbreviation;
        // 01:00 UTC with an old offset of 3600 gives 02:00, the wall time at which the clocks
        // change.
        o.localStart = t.atUtc.addSecs(previous);
        o.localStart.setTimeSpec(Qt::UTC);  // only the wall time is written
        previous = t.offsetFromUtc;
        all.append(o);
    }
    // A rule that repeats every year through the range: one observance per
    // pattern with a yearly rule; otherwise every change on its own.
    QMap<QString, QVector<Observance>> byKey;
    QStringList order;
    for (const Observance& o : all) {
        if (!byKey.contains(o.key())) order << o.key();
        byKey[o.key()].append(o);
    }
    const int lastYear = all.last().localStart.date().year();
    // The yearly rule has no end date, so the changes must bear it out: at most two patterns, each
    // seen at least twice, in consecutive years, and still present in the year of the last change
    // or the one before. A zone that drops or moves its changes within the range fails this.
    bool yearly = order.size() <= 2;
    for (const QString& k : order) {
        const QVector<Observance>& list = byKey[k];
        for (int i = 1; i < list.size(); ++i)
            if (list[i].localStart.date().year() != list[i - 1].localStart.date().year() + 1) yearly = false;
        if (list.last().localStart.date().year() < lastYear - 1 || list.size() < 2) yearly = false;
    }
    if (yearly) {
        for (const QString& k : order) {
            // The first occurrence becomes DTSTART, from which the rule repeats. A change on the
            // last Sunday of March gives BYMONTH=3;BYDAY=-1SU.
            const Observance& o = byKey[k].first();
            const QDate d = o.localStart.date();
            const QByteArray rule = "RRULE:FREQ=YEARLY;BYMONTH=" + QByteArray::number(d.month()) +
                                    ";BYDAY=" + QByteArray::number(weekOfMonth(d)) + kDayCodes[d.dayOfWeek() - 1];
            out += observanceLines(o, rule);
        }
    } else {
        for (const Observance& o : all) out += observanceLines(o, QByteArray());
    }
    out += crlf("END:VTIMEZONE");
    return out;
}

QByteArray IcsWriter::build(const Event& e) {
    const QTimeZone zone(e.zoneId);
    QDateTime start = e.start.toTimeZone(zone);
    QDateTime end = e.end.toTimeZone(zone);
    if (e.repeat && e.weekly) {
        // The weekday is taken after the conversion, because the zone can alter the day: Sunday
        // 23:30 UTC is already Monday in Berlin. The shift must precede vtimezone() below, which
        // picks its range of years from start.
        const int shift = weeklyShiftDays(start.date().dayOfWeek(), e.byday, e.interval);
        start = start.addDays(shift);
        end = end.addDays(shift);
    }
    const QString wall = QStringLiteral("yyyyMMddTHHmmss");
    const QByteArray stamp = utf8(e.stamp.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")));
    QString uid = QString::fromLatin1(stamp) + QLatin1Char('-') + e.number;
    if (e.hasUser) uid += QLatin1Char('-') + e.userEmail;

    QByteArray out;
    out += crlf("BEGIN:VCALENDAR");
    out += crlf("PRODID:-//" + utf8(escapeText(e.productDomain)) + "//iCalendar Event//EN");
    out += crlf("VERSION:2.0");
    out += crlf("CALSCALE:GREGORIAN");
    out += crlf("METHOD:PUBLISH");
    out += crlf("CLASS:PUBLIC");
    out += vtimezone(zone, start);
    out += crlf("BEGIN:VEVENT");
    out += crlf("DTSTAMP:" + stamp);
    // The TZID has to equal the one vtimezone() wrote, since calendar programs match the two by
    // name.
    out += crlf("DTSTART;TZID=" + zone.id() + ":" + utf8(start.toString(wall)));
    out += crlf("DTEND;TZID=" + zone.id() + ":" + utf8(end.toString(wall)));
    out += crlf("SUMMARY:" + utf8(escapeText(e.title)));
    out += crlf("UID:" + utf8(escapeText(uid)));
    out += crlf("DESCRIPTION:" + utf8(escapeText(e.description)));
    out += crlf("LOCATION:" + utf8(escapeText(e.location)));
    // Not passed through escapeText(), because the semicolons and commas of a rule are its syntax.
    if (e.repeat && e.rrule.startsWith(QLatin1String("RRULE:"))) out += crlf(utf8(e.rrule));
    out += crlf("BEGIN:VALARM");
    out += crlf("TRIGGER:-PT" + QByteArray::number(e.reminderMinutes) + "M");
    out += crlf("ACTION:DISPLAY");
    out += crlf("DESCRIPTION:Reminder");
    out += crlf("END:VALARM");
    out += crlf("END:VEVENT");
    out += crlf("END:VCALENDAR");
    return out;
}

QString IcsWriter::safeName(const QString& number) {
    QString out;
    for (const QChar c : number) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) out += c;
    }
    return out;
}

QString IcsWriter::fileName(const QString& number, const QDateTime& stampUtc) {
    return QStringLiteral("meeting-%1-%2.ics")
        .arg(safeName(number), stampUtc.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")));
}

QString IcsWriter::calendarFolder() {
    const QString stores = LocalStore::folder(true);
    if (stores.isEmpty()) return QString();
    const QString path = QFileInfo(stores).absolutePath() + QStringLiteral("/calendar");
    const QFileInfo info(path);
    // Tested before exists(), which follows links and reports a dangling one as missing.
    if (info.isSymLink()) return QString();
    if (!info.exists() && !QDir().mkdir(path)) return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // A new QFileInfo is needed, as info may hold cached results from before mkdir().
    const QFileInfo made(path);
    return made.isDir() && !made.isSymLink() && made.isWritable() ? path : QString();
}

QString IcsWriter::writeFile(const QString& folder, const QString& name, const QByteArray& contents) {
    // A slash is refused, and so is a leading dot, which covers "." and "..", so the name stays
    // one component.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return QString();
    const QFileInfo dir(folder);
    if (!dir.isDir() || dir.isSymLink()) return QString();
    const QString path = QDir(dir.absoluteFilePath()).filePath(name);
    if (QFileInfo(path).absolutePath() != dir.absoluteFilePath()) return QString();
    // Replaced by a rename: a link planted at the name is replaced, not followed.
    if (!platform::ReplaceFileContents(QFile::encodeName(path).toStdString(), contents.toStdString())) return QString();
    LocalStore::restrictFile(path);
    return path;
}
