// The Google- and Outlook-shaped event bodies of a meeting: exact indented
// JSON for a single and a recurring meeting, the rule's names, the zone
// (Google: the IANA id; Outlook: the zone's Windows name with its own wall
// times, London only without one), and a meeting's unknown zone code.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "database/cvelmoradb.h"
#include "database/timezonetables.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "invite/calendareventbody.h"

namespace {

// Fills the caller's object with a one-hour meeting and returns the same pointer; ownership stays
// with the caller. The times are set in UTC, so the zone code decides which wall times and zone
// names the bodies show.
MeetingInfo* meeting(MeetingInfo* m, const QString& zoneCode) {
    // The zone codes are read from the shipped database's table.
    EXPECT_TRUE(CVelmoraDb::getInstance()->open());
    m->setNum(QStringLiteral("123456789"));
    m->setTitle(QStringLiteral("Plan"));
    m->setUrl(QStringLiteral("https://x/j/1"));
    m->setTimeZone(zoneCode);
    // On this Tuesday London is still on GMT, so 14:00 UTC reads 14:00 there. New York changed to
    // daylight time two days before and is at UTC-4, so the same instant reads 10:00.
    m->setHopeStartTime(QDateTime(QDate(2026, 3, 10), QTime(14, 0), Qt::UTC));
    m->setHopeEndTime(QDateTime(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC));
    return m;
}

// Makes the meeting repeat each month on a weekday of a numbered week: 2 with TU is the second
// Tuesday, and -1 counts from the end, so -1 with FR is the last Friday. A second call on the same
// meeting replaces the earlier rule.
void monthlyByWeekday(MeetingInfo* m, int weekNo, int weekday) {
    m->setIsRepeat(true);
    MeetingRepeatInfo* r = m->repeatRule();
    r->setFreq(MeetingRepeatInfo::MONTHLY);
    r->setInterval(1);
    r->setMonthRepeatType(1);
    r->setMonthWeekNo(weekNo);
    r->setMonthWeekday(weekday);
}

// The fixed description "d" and the 15 reminder minutes come back as Body.Content and
// ReminderMinutesBeforeStart in the exact JSON below.
QJsonObject outlookOf(MeetingInfo& m) {
    return CalendarEventBody::outlook(CalendarEventBody::fromMeeting(m, QStringLiteral("d"), 15));
}

TEST(CalendarEventBody, GoogleSingleMeetingExactJson) {
    MeetingInfo m;
    meeting(&m, QStringLiteral("085"));
    const QByteArray body = CalendarEventBody::indented(
        CalendarEventBody::google(CalendarEventBody::fromMeeting(m, QStringLiteral("Join\nnow"), 15)));
    // In the raw string, \n is a backslash and a letter, which is how JSON must write the line
    // feed in the description. The comparison covers the indentation, the key order and the single
    // line feed after the closing brace.
    EXPECT_EQ(body.toStdString(), R"({
    "description": "Join\nnow",
    "end": {
        "dateTime": "2026-03-10T15:00:00",
        "timeZone": "Europe/London"
    },
    "location": "https://x/j/1",
    "reminders": {
        "overrides": [
            {
                "method": "popup",
                "minutes": 15
            }
        ],
        "useDefault": false
    },
    "start": {
        "dateTime": "2026-03-10T14:00:00",
        "timeZone": "Europe/London"
    },
    "summary": "Plan"
}
)");
}

TEST(CalendarEventBody, GoogleRecurringMeetingExactJson) {
    MeetingInfo m;
    meeting(&m, QStringLiteral("035"));  // America/New_York
    // 10 March 2026 is the second Tuesday of its month, so the start is itself an occurrence of
    // this rule.
    monthlyByWeekday(&m, 2, MeetingRepeatInfo::TU);
    const QByteArray body =
        CalendarEventBody::indented(CalendarEventBody::google(CalendarEventBody::fromMeeting(m, QString(), 15)));
    // 14:00 UTC less four hours gives the 10:00 start. The week number and the weekday are joined
    // in one BYDAY value, 2TU.
    EXPECT_EQ(body.toStdString(), R"({
    "description": "",
    "end": {
        "dateTime": "2026-03-10T11:00:00",
        "timeZone": "America/New_York"
    },
    "location": "https://x/j/1",
    "recurrence": [
        "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=2TU"
    ],
    "reminders": {
        "overrides": [
            {
                "method": "popup",
                "minutes": 15
            }
        ],
        "useDefault": false
    },
    "start": {
        "dateTime": "2026-03-10T10:00:00",
        "timeZone": "America/New_York"
    },
    "summary": "Plan"
}
)");
    monthlyByWeekday(&m, -1, MeetingRepeatInfo::FR);
    EXPECT_EQ(CalendarEventBody::google(CalendarEventBody::fromMeeting(m, QString(), 15))
                  .value("recurrence")
                  .toArray()
                  .first()
                  .toString(),
              QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=-1FR"));
    // A single meeting of a series carries no rule.
    m.setIsRepeat(false);
    // The monthly rule is still stored in the meeting; clearing the repeat flag is enough to leave
    // the key out altogether, not just to empty its list.
    EXPECT_FALSE(CalendarEventBody::google(CalendarEventBody::fromMeeting(m, QString(), 15)).contains("recurrence"));
}

TEST(CalendarEventBody, AnUnknownZoneCodeGivesLondon) {
    MeetingInfo m;
    meeting(&m, QStringLiteral("no-such-code"));
    const QJsonObject g = CalendarEventBody::google(CalendarEventBody::fromMeeting(m, QString(), 15));
    EXPECT_EQ(g.value("start").toObject().value("timeZone").toString(), QStringLiteral("Europe/London"));
    EXPECT_EQ(g.value("start").toObject().value("dateTime").toString(), QStringLiteral("2026-03-10T14:00:00"));
    const QJsonObject o = outlookOf(m);
    // This is the Windows name for London's zone, summer time included, so both bodies fall back
    // to the same place.
    EXPECT_EQ(o.value("Start").toObject().value("TimeZone").toString(), QStringLiteral("GMT Standard Time"));
}

// A weekly series moves to its first named day before it is exported, so
// that Google never gets a Tuesday start with a Monday-and-Friday rule.
TEST(CalendarEventBody, AWeeklySeriesStartsOnItsFirstNamedDay) {
    struct Case {
        const char* name;
        bool repeat;
        MeetingRepeatInfo::MeetingFreq freq;
        QVector<int> days;  // 0 Sunday
        const char* start;  // from Tuesday 2026-03-10 14:00 London
    };
    // From Tuesday the 10th, Monday and Friday give Friday the 13th, three days on. Monday alone
    // has passed for this week, so the start moves six days to the 16th. The last two rows also
    // name Monday but stay put: the move needs both the repeat flag and a weekly frequency.
    const Case cases[] = {
        {"later in the week", true, MeetingRepeatInfo::WEEKLY, {1, 5}, "2026-03-13T14:00:00"},
        {"next week", true, MeetingRepeatInfo::WEEKLY, {1}, "2026-03-16T14:00:00"},
        {"on a named day", true, MeetingRepeatInfo::WEEKLY, {2}, "2026-03-10T14:00:00"},
        {"not repeating", false, MeetingRepeatInfo::WEEKLY, {1}, "2026-03-10T14:00:00"},
        {"daily", true, MeetingRepeatInfo::DAILY, {1}, "2026-03-10T14:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingInfo m;
        meeting(&m, QStringLiteral("085"));
        m.setIsRepeat(c.repeat);
        MeetingRepeatInfo* r = m.repeatRule();
        r->setFreq(c.freq);
        r->setInterval(1);
        // One flag for each weekday, indexed from Sunday, so a day number from the case serves
        // directly as the index and must lie in 0 to 6.
        QVector<bool> byday(7, false);
        for (int d : c.days) byday[d] = true;
        r->setByday(byday);
        // Changes the meeting in place, so it has to run before fromMeeting() reads the start for
        // the body.
        CalendarEventBody::moveToFirstOccurrence(&m);
        const QJsonObject g = CalendarEventBody::google(CalendarEventBody::fromMeeting(m, QString(), 15));
        EXPECT_EQ(g.value("start").toObject().value("dateTime").toString(), QString::fromLatin1(c.start));
        // The end must move by the same number of days as the start; otherwise the one-hour
        // meeting would change its length.
        EXPECT_EQ(m.hopeEndTime().toSecsSinceEpoch() - m.hopeStartTime().toSecsSinceEpoch(), 3600);
    }
}

TEST(CalendarEventBody, OutlookWeeklyMeetingExactJson) {
    MeetingInfo m;
    meeting(&m, QStringLiteral("085"));
    m.setIsRepeat(true);
    MeetingRepeatInfo* r = m.repeatRule();
    r->setFreq(MeetingRepeatInfo::WEEKLY);
    r->setInterval(1);
    QVector<bool> byday(7, false);
    byday[1] = byday[5] = true;
    r->setByday(byday);
    // moveToFirstOccurrence() is not called here, so DateTime and StartDate stay on Tuesday the
    // 10th although the pattern names Monday and Friday. A series without an end is written as
    // NoEnd with the placeholder date 0001-01-01 and a count of 0.
    EXPECT_EQ(CalendarEventBody::indented(outlookOf(m)).toStdString(), R"({
    "Body": {
        "Content": "d",
        "ContentType": "text"
    },
    "End": {
        "DateTime": "2026-03-10T15:00:00",
        "TimeZone": "GMT Standard Time"
    },
    "IsReminderOn": true,
    "Location": {
        "DisplayName": "https://x/j/1",
        "LocationType": "Default"
    },
    "Recurrence": {
        "Pattern": {
            "DayOfMonth": 0,
            "DaysOfWeek": [
                "Monday",
                "Friday"
            ],
            "FirstDayOfWeek": "Sunday",
            "Index": "First",
            "Interval": 1,
            "Month": 0,
            "Type": "WEEKLY"
        },
        "Range": {
            "EndDate": "0001-01-01",
            "NumberOfOccurrences": 0,
            "RecurrenceTimeZone": "GMT Standard Time",
            "StartDate": "2026-03-10",
            "Type": "NoEnd"
        }
    },
    "ReminderMinutesBeforeStart": 15,
    "Start": {
        "DateTime": "2026-03-10T14:00:00",
        "TimeZone": "GMT Standard Time"
    },
    "Subject": "Plan"
}
)");
}

// The first two fields go into the meeting's rule; the last two are the names expected for them in
// the Outlook pattern.
struct RelativeCase {
    int weekNo;
    int weekday;
    const char* index;
    const char* day;
};

TEST(CalendarEventBody, OutlookMonthlyByWeekdayNamesItsWeek) {
    const RelativeCase cases[] = {
        {-1, MeetingRepeatInfo::FR, "Last", "Friday"},
        {2, MeetingRepeatInfo::TU, "Second", "Tuesday"},
        {1, MeetingRepeatInfo::SU, "First", "Sunday"},
        {4, MeetingRepeatInfo::SA, "Fourth", "Saturday"},
    };
    for (const RelativeCase& c : cases) {
        MeetingInfo m;
        meeting(&m, QStringLiteral("085"));
        monthlyByWeekday(&m, c.weekNo, c.weekday);
        // A missing key yields an empty object at each step, so a body without Recurrence fails
        // the comparisons below instead of crashing.
        const QJsonObject p = outlookOf(m).value("Recurrence").toObject().value("Pattern").toObject();
        EXPECT_EQ(p.value("Type").toString(), QStringLiteral("RelativeMonthly"));
        EXPECT_EQ(p.value("Index").toString(), QLatin1String(c.index));
        // Comparing the whole array also proves that no further weekday is listed.
        EXPECT_EQ(p.value("DaysOfWeek").toArray(), QJsonArray{QLatin1String(c.day)});
    }
    // A week outside the known ones sends no recurrence.
    MeetingInfo m;
    meeting(&m, QStringLiteral("085"));
    monthlyByWeekday(&m, 5, MeetingRepeatInfo::FR);
    // The repeat flag is set here, so it is the week number 5 that keeps the key out.
    EXPECT_FALSE(outlookOf(m).contains("Recurrence"));
}

TEST(CalendarEventBody, OutlookKeepsTheMeetingsZoneByItsWindowsName) {
    // The code lookup on the next line reads this table, before meeting() gets its chance to open
    // the database.
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());  // the zone table
    const QString berlin = timeZoneCodeForIanaId(QStringLiteral("Europe/Berlin"));
    // Stops here if the lookup finds nothing, since an empty code could not test the Berlin zone.
    ASSERT_FALSE(berlin.isEmpty());
    MeetingInfo m;
    meeting(&m, berlin);
    // 10:00 in Berlin (UTC+1 in winter) is sent as 10:00 there, not 09:00 London.
    m.setHopeStartTime(QDateTime(QDate(2026, 1, 13), QTime(9, 0), Qt::UTC));
    // The end has to be replaced too, or it would stay on the March date set by meeting().
    m.setHopeEndTime(QDateTime(QDate(2026, 1, 13), QTime(10, 0), Qt::UTC));
    const QJsonObject o = outlookOf(m);
    EXPECT_EQ(o.value("Start").toObject().value("DateTime").toString(), QStringLiteral("2026-01-13T10:00:00"));
    // Time and zone name must agree: 10:00 paired with London's name would place the meeting an
    // hour late.
    EXPECT_EQ(o.value("Start").toObject().value("TimeZone").toString(), QStringLiteral("W. Europe Standard Time"));
    // A zone without a Windows name falls back to London times.
    QByteArray used;
    // Besides the Windows name, the call reports through its second argument the IANA id that
    // really applies. Here that is London and not the id passed in, and wall times have to be
    // worked out in that zone to match the name.
    EXPECT_EQ(CalendarEventBody::outlookZoneName("Etc/Unknown", &used), QStringLiteral("GMT Standard Time"));
    EXPECT_EQ(used, QByteArray("Europe/London"));
}

}  // namespace
