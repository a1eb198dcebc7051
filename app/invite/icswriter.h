// IcsWriter: one meeting as an iCalendar (RFC 5545) file: CRLF lines folded
// at 75 octets without splitting a character, TEXT values escaped, the
// meeting's zone as a VTIMEZONE built from its transitions, and a weekly
// series starting at its first occurrence (week start Monday). It also
// places the file: a name of letters and digits only inside an owner-only
// folder, written whole through platform::ReplaceFileContents (a planted
// link at the name is replaced, never followed).
//
// Thread: any; no state.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVector>

class IcsWriter {
public:
    struct Event {
        QString productDomain;  // of the PRODID line
        QDateTime stamp;        // now, UTC
        QString number;         // the meeting number
        bool hasUser = false;   // a signed-in user: "-" + email ends the UID
        QString userEmail;
        QByteArray zoneId;  // an IANA id Qt knows
        QDateTime start;
        QDateTime end;
        QString title;
        QString description;  // plain text with real line breaks
        QString location;
        bool repeat = false;
        QString rrule;  // "RRULE:..." in the iCalendar form; empty: none
        // For the first occurrence of a weekly series.
        bool weekly = false;
        int interval = 1;
        QVector<bool> byday;  // index 0 Sunday
        int reminderMinutes = 15;
    };

    // The whole file, UTF-8 without a byte-order mark.
    static QByteArray build(const Event& event);

    // TEXT escaping: backslash, ";", "," and every line break (CR LF, CR, LF)
    // as "\n".
    static QString escapeText(const QString& text);
    // One content line (without its end) folded: CRLF + space before the
    // octet that would pass 75, never inside a UTF-8 sequence. Ends in CRLF.
    static QByteArray foldLine(const QByteArray& line);
    // Days from a start on weekday `dayOfWeek` (Qt: 1 Monday .. 7 Sunday) to
    // the first occurrence of a weekly rule with week start Monday; 0 when
    // the start day is set or no day is.
    static int weeklyShiftDays(int dayOfWeek, const QVector<bool>& byday, int interval);
    // VTIMEZONE lines (folded, CRLF) of the zone for times around `around`.
    static QByteArray vtimezone(const QTimeZone& zone, const QDateTime& around);

    // The number as used in the file name: ASCII letters and digits only.
    static QString safeName(const QString& number);
    // "meeting-<safe number>-<yyyyMMddTHHmmssZ>.ics".
    static QString fileName(const QString& number, const QDateTime& stampUtc);
    // The calendar folder under the per-user data folder, made owner-only;
    // empty when it cannot be had or is not a real folder.
    static QString calendarFolder();
    // Writes the contents to folder/name; the path, else empty. Refuses a
    // name leaving the folder and a folder that is a link.
    static QString writeFile(const QString& folder, const QString& name, const QByteArray& contents);
};
