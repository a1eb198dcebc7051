// CalendarEventBody: the Google- and Outlook-shaped event objects of one
// meeting. Google gets the meeting's IANA zone and its rule in the Google
// form; Outlook gets the zone's Windows name with the meeting's wall times
// (London only when the zone has no Windows name) and a recurrence pattern
// without an end.
//
// Thread: any; no state.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVector>

class MeetingInfo;

class CalendarEventBody {
public:
    struct Record {
        QString title;
        QString description;
        QString location;
        QByteArray zoneId;  // an IANA id Qt knows
        QDateTime start;
        QDateTime end;
        int reminderMinutes = 15;
        bool repeat = false;
        QString googleRule;  // "RRULE:..." in the Google form; empty: none
        int freq = 0;
        int interval = 1;
        QVector<bool> byday;  // index 0 Sunday
        int monthRepeatType = 0;
        int bymonth = 0;
        int bymonthday = 0;
        int monthWeekNo = 1;
        int monthWeekday = 0;
    };

    // Moves a weekly series that starts on a day its rule does not name to
    // its first named day (wall time kept in the meeting's zone), so that the
    // invitation text and every export give the same first meeting.
    static void moveToFirstOccurrence(MeetingInfo* meeting);
    // The record of a meeting: its zone code looked up (unknown: London).
    static Record fromMeeting(const MeetingInfo& meeting, const QString& description, int reminderMinutes);

    static QJsonObject google(const Record& r);
    static QJsonObject outlook(const Record& r);
    // The Windows zone name Outlook gets, and the IANA zone its times are in.
    static QString outlookZoneName(const QByteArray& ianaId, QByteArray* usedIanaId);
    // "Sunday" .. "Saturday" for 0..6, else empty.
    static QString dayName(int day);
    static QByteArray indented(const QJsonObject& o);
};
