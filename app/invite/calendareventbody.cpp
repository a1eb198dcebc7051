/*
 * Turns a meeting into a flat Record and builds from it the JSON event for either calendar. The
 * Record keeps start and end as points in time; google and outlook each convert them to wall times
 * in the zone they name beside them, so name and times have to come from the same zone.
 * moveToFirstOccurrence changes the meeting itself and therefore belongs before fromMeeting. A
 * repeat rule that cannot be expressed leaves a single event rather than none.
 */
#include "invite/calendareventbody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include "database/timezonetables.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "invite/icswriter.h"

namespace {
// Carries no UTC offset: the text has a meaning only together with the zone name sent next to it.
const QString kWall = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const char* const kLondon = "Europe/London";
}  // namespace

void CalendarEventBody::moveToFirstOccurrence(MeetingInfo* meeting) {
    const MeetingRepeatInfo* rule = meeting != nullptr ? meeting->repeatRule() : nullptr;
    // Other frequencies, single meetings and a null meeting are left as they are.
    if (rule == nullptr || !meeting->isRepeat() || rule->freq() != MeetingRepeatInfo::WEEKLY) return;
    QString zoneId = ianaIdForTimeZone(meeting->timeZone());
    // The same fallback as in fromMeeting; if the two differed, the day chosen here could be
    // another day in the exported event.
    if (!isAvailableTimeZoneId(zoneId)) zoneId = defaultIanaTimeZoneId();
    const QTimeZone zone(zoneId.toLatin1());
    // The weekday has to be read in the meeting's zone: Monday 23:30 UTC is already Tuesday 07:30
    // in Asia/Shanghai.
    const QDateTime start = meeting->hopeStartTime().toTimeZone(zone);
    // Qt counts Monday as 1 up to Sunday as 7, while byday starts with Sunday at index 0.
    const int shift = IcsWriter::weeklyShiftDays(start.date().dayOfWeek(), rule->byday(), rule->interval());
    if (shift == 0) return;
    meeting->setHopeStartTime(start.addDays(shift));
    // The end moves by the same number of days, also in the meeting's zone. Adding days there
    // keeps the wall time, so 10:00 to 11:00 stays so even when the shift crosses a daylight
    // saving change.
    meeting->setHopeEndTime(meeting->hopeEndTime().toTimeZone(zone).addDays(shift));
}

CalendarEventBody::Record CalendarEventBody::fromMeeting(const MeetingInfo& meeting, const QString& description,
                                                         int reminderMinutes) {
    Record r;
    r.title = meeting.title();
    r.description = description;
    r.location = meeting.url();
    QString zone = ianaIdForTimeZone(meeting.timeZone());
    if (!isAvailableTimeZoneId(zone)) zone = defaultIanaTimeZoneId();
    r.zoneId = zone.toLatin1();
    r.start = meeting.hopeStartTime();
    r.end = meeting.hopeEndTime();
    r.reminderMinutes = reminderMinutes;
    r.repeat = meeting.isRepeat();
    // Without a rule the Record keeps its defaults. With one, the fields are copied even for a
    // meeting that does not repeat, so the exporters have to test repeat first.
    if (const MeetingRepeatInfo* rule = meeting.repeatRule()) {
        r.googleRule = r.repeat ? rule->toString(true) : QString();
        r.freq = rule->freq();
        r.interval = rule->interval();
        r.byday = rule->byday();
        r.monthRepeatType = rule->monthRepeatType();
        r.bymonth = rule->bymonth();
        r.bymonthday = rule->bymonthday();
        r.monthWeekNo = rule->monthWeekNo();
        r.monthWeekday = rule->monthWeekday();
    }
    return r;
}

QString CalendarEventBody::dayName(int day) {
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The empty result also serves outlook as the sign that a monthly weekday cannot be sent.
    return day >= 0 && day <= 6 ? QString::fromLatin1(names[day]) : QString();
}

QByteArray CalendarEventBody::indented(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QJsonObject CalendarEventBody::google(const Record& r) {
    const QTimeZone zone(r.zoneId);
    QJsonObject o;
    o.insert(QStringLiteral("summary"), r.title);
    o.insert(QStringLiteral("description"), r.description);
    o.insert(QStringLiteral("location"), r.location);
    const QString id = QString::fromLatin1(zone.id());
    // For example, a start at 02:00 UTC in Asia/Shanghai is sent as 10:00 with that zone id, not
    // as a UTC time.
    o.insert(QStringLiteral("start"),
             QJsonObject{{QStringLiteral("dateTime"), r.start.toTimeZone(zone).toString(kWall)},
                         {QStringLiteral("timeZone"), id}});
    o.insert(QStringLiteral("end"), QJsonObject{{QStringLiteral("dateTime"), r.end.toTimeZone(zone).toString(kWall)},
                                                {QStringLiteral("timeZone"), id}});
    const QJsonObject popup{{QStringLiteral("method"), QStringLiteral("popup")},
                            {QStringLiteral("minutes"), r.reminderMinutes}};
    // Turning the defaults off makes this popup the event's only reminder instead of an addition
    // to the calendar's own.
    o.insert(QStringLiteral("reminders"),
             QJsonObject{{QStringLiteral("useDefault"), false}, {QStringLiteral("overrides"), QJsonArray{popup}}});
    if (r.repeat && !r.googleRule.isEmpty()) o.insert(QStringLiteral("recurrence"), QJsonArray{r.googleRule});
    return o;
}

// Gives a matching pair. Asia/Shanghai yields "China Standard Time" and itself; an id without a
// Windows name yields London's name and Europe/London. A caller that ignored usedIanaId could send
// times from one zone under the name of another.
QString CalendarEventBody::outlookZoneName(const QByteArray& ianaId, QByteArray* usedIanaId) {
    const QByteArray windows = QTimeZone::ianaIdToWindowsId(ianaId);
    if (!windows.isEmpty()) {
        if (usedIanaId != nullptr) *usedIanaId = ianaId;
        return QString::fromLatin1(windows);
    }
    if (usedIanaId != nullptr) *usedIanaId = kLondon;
    return QString::fromLatin1(QTimeZone::ianaIdToWindowsId(kLondon));
}

QJsonObject CalendarEventBody::outlook(const Record& r) {
    QByteArray used;
    const QString windows = outlookZoneName(r.zoneId, &used);
    // Built from the zone outlookZoneName settled on, not from r.zoneId, so that the times below
    // fit the name sent.
    const QTimeZone zone(used);
    const QDateTime start = r.start.toTimeZone(zone);
    QJsonObject o;
    o.insert(QStringLiteral("Subject"), r.title);
    o.insert(QStringLiteral("Body"), QJsonObject{{QStringLiteral("ContentType"), QStringLiteral("text")},
                                                 {QStringLiteral("Content"), r.description}});
    o.insert(QStringLiteral("Location"), QJsonObject{{QStringLiteral("DisplayName"), r.location},
                                                     {QStringLiteral("LocationType"), QStringLiteral("Default")}});
    o.insert(QStringLiteral("Start"),
             QJsonObject{{QStringLiteral("DateTime"), start.toString(kWall)}, {QStringLiteral("TimeZone"), windows}});
    o.insert(QStringLiteral("End"), QJsonObject{{QStringLiteral("DateTime"), r.end.toTimeZone(zone).toString(kWall)},
                                                {QStringLiteral("TimeZone"), windows}});
    o.insert(QStringLiteral("ReminderMinutesBeforeStart"), r.reminderMinutes);
    o.insert(QStringLiteral("IsReminderOn"), true);
    // A rule without names to send (frequency, weekday or week outside the
    // known values) sends no recurrence.
    const bool relative = r.freq == MeetingRepeatInfo::MONTHLY && r.monthRepeatType == 1;
    // Also keeps the array lookups below in bounds: the frequency indexes types, and the week less
    // one indexes indexes. A relative monthly rule for week 5 fails here, while -1 passes and
    // means the last week.
    const bool known = r.freq >= MeetingRepeatInfo::DAILY && r.freq <= MeetingRepeatInfo::YEARLY &&
                       (!relative || (!dayName(r.monthWeekday).isEmpty() &&
                                      (r.monthWeekNo == -1 || (r.monthWeekNo >= 1 && r.monthWeekNo <= 4))));
    if (!r.repeat || !known) return o;
    static const char* const types[] = {"DAILY", "WEEKLY", "AbsoluteMonthly", "AbsoluteYearly"};
    static const char* const indexes[] = {"First", "Second", "Third", "Fourth"};
    QJsonObject pattern;
    pattern.insert(QStringLiteral("Type"),
                   relative ? QStringLiteral("RelativeMonthly") : QString::fromLatin1(types[r.freq]));
    pattern.insert(QStringLiteral("Interval"), r.interval);
    pattern.insert(QStringLiteral("Month"), r.bymonth);
    pattern.insert(QStringLiteral("DayOfMonth"), r.bymonthday);
    if (relative) {
        pattern.insert(QStringLiteral("DaysOfWeek"), QJsonArray{dayName(r.monthWeekday)});
    } else if (r.freq == MeetingRepeatInfo::WEEKLY) {
        QJsonArray days;
        // Stops at the shorter of seven days and the list, so an empty or short byday is not read
        // past its end.
        for (int d = 0; d < 7 && d < r.byday.size(); ++d)
            if (r.byday.at(d)) days.append(dayName(d));
        pattern.insert(QStringLiteral("DaysOfWeek"), days);
    }
    pattern.insert(QStringLiteral("FirstDayOfWeek"), QStringLiteral("Sunday"));
    // Only a relative monthly rule chooses a week: 3 takes indexes[2], "Third". Other patterns
    // carry "First" as a filler.
    pattern.insert(QStringLiteral("Index"), !relative             ? QStringLiteral("First")
                                            : r.monthWeekNo == -1 ? QStringLiteral("Last")
                                                                  : QString::fromLatin1(indexes[r.monthWeekNo - 1]));
    // StartDate is the local date of the same converted start as above: 17:00 UTC in Asia/Shanghai
    // is 01:00 on the next day, and that day is sent. With NoEnd, the end date and the zero count
    // set no limit.
    const QJsonObject range{{QStringLiteral("Type"), QStringLiteral("NoEnd")},
                            {QStringLiteral("StartDate"), start.date().toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("EndDate"), QStringLiteral("0001-01-01")},
                            {QStringLiteral("RecurrenceTimeZone"), windows},
                            {QStringLiteral("NumberOfOccurrences"), 0}};
    o.insert(QStringLiteral("Recurrence"),
             QJsonObject{{QStringLiteral("Pattern"), pattern}, {QStringLiteral("Range"), range}});
    return o;
}
