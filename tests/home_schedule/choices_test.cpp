// The schedule form's choice lists and its start and end: the zone list in
// table order, the hour and minute lists, the reminder rows, the default
// start from a fixed clock in a chosen computer zone, zone changes, and an
// edited meeting shown in its own zone.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "database/timezonedata.h"
#include "home/schedulemeetingimpl.h"
#include "home/schedulemeetingnotificationmodel.h"
#include "home/schedulemeetingtimemodel.h"
#include "schedulefixture.h"

using scheduletest::ScheduleTest;
using scheduletest::utc;

namespace {

// Reads the rows through role 257, which the model's roleNames() calls "text", so the list is what
// a view would get from data(). An empty model gives an empty list.
QStringList texts(const ScheduleMeetingTimeModel* model) {
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row) list << model->data(model->index(row), 257).toString();
    return list;
}

// The hour and minute members are row numbers in the form's lists. Those lists run from "00" in
// steps of one, so row 10 of the hours is ten o'clock and the tables below can write plain times.
struct Shown {
    QString startDate;
    int startHour;
    int startMinute;
    QString endDate;
    int endHour;
    int endMinute;
};

// The values are matched to Shown by position, so they must stay in its declaration order. Two
// swapped ints would still compile and compare the wrong fields.
Shown shown(const ScheduleMeetingImpl& form) {
    return {form.startDate(), form.startHourIndex(), form.startMinutesIndex(),
            form.endDate(),   form.endHourIndex(),   form.endMinutesIndex()};
}

// Uses EXPECT throughout so that one wrong field does not hide the others. A failure is reported
// at these lines, which is why the looping callers add a SCOPED_TRACE naming the case.
void expectShown(const ScheduleMeetingImpl& form, const Shown& want) {
    const Shown got = shown(form);
    EXPECT_EQ(got.startDate, want.startDate);
    EXPECT_EQ(got.startHour, want.startHour);
    EXPECT_EQ(got.startMinute, want.startMinute);
    EXPECT_EQ(got.endDate, want.endDate);
    EXPECT_EQ(got.endHour, want.endHour);
    EXPECT_EQ(got.endMinute, want.endMinute);
}

}  // namespace

TEST(ScheduleTimeModel, RowsTextsAndTheLastRowOfATwiceAppendedText) {
    ScheduleMeetingTimeModel model;
    // The tester is attached before the first append so that it sees the row insertions as they
    // happen. In Fatal mode an inconsistent model ends the run instead of logging a warning.
    QAbstractItemModelTester checked(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const char* t : {"Europe/London", "Asia/Tokyo", "Europe/London"}) model.append(QString::fromLatin1(t));
    EXPECT_EQ(model.rowCount(), 3);
    // "Europe/London" sits in rows 0 and 2. The lookup by text must give the later row, 2, while
    // textAt(0) still returns the earlier copy.
    EXPECT_EQ(model.indexOf("Europe/London"), 2);
    EXPECT_EQ(model.indexOf("Asia/Tokyo"), 1);
    EXPECT_EQ(model.indexOf("Mars/Base"), -1);
    EXPECT_EQ(model.textAt(0), "Europe/London");
    // Rows -1 and 3 lie just outside the valid range 0 to 2. QString() equals any empty string, so
    // this asks for no text and does not tell null from empty.
    EXPECT_EQ(model.textAt(-1), QString());
    EXPECT_EQ(model.textAt(3), QString());
    EXPECT_EQ(model.data(model.index(1), 257).toString(), "Asia/Tokyo");
    // Role 257 carries the text; the standard display role must stay invalid, so a view that
    // relies on Qt::DisplayRole shows nothing.
    EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(1), 258).isValid());
    EXPECT_EQ(model.roleNames().value(257), QByteArray("text"));
}

TEST_F(ScheduleTest, TenFixedReminderRowsInOrder) {
    // The last column is the lead time in minutes: one week is 7 * 24 * 60 = 10080. Zero is a real
    // reminder at the start, so "None" needs a value of its own, -1.
    const struct {
        const char* cn;
        const char* us;
        const char* key;
        int minutes;
    } rows[] = {
        {"无", "None", "VL00319", -1},
        {"会议开始时", "At time of meeting", "VL00858", 0},
        {"提前5分钟", "5 minutes before", "VL00859", 5},
        {"提前15分钟", "15 minutes before", "VL00860", 15},
        {"提前30分钟", "30 minutes before", "VL00861", 30},
        {"提前1小时", "1 hour before", "VL00862", 60},
        {"提前2小时", "2 hour before", "VL00863", 120},
        {"提前1天", "1 day before", "VL00864", 1440},
        {"提前2天", "2 days before", "VL00865", 2880},
        {"提前1周", "1 week before", "VL00866", 10080},
    };
    ScheduleMeetingNotificationModel model;
    QAbstractItemModelTester checked(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(rows[i].us);
        const QModelIndex at = model.index(i);
        EXPECT_EQ(model.data(at, 257).toString(), QString::fromUtf8(rows[i].cn));
        EXPECT_EQ(model.data(at, 258).toString(), QString::fromUtf8(rows[i].us));
        EXPECT_EQ(model.data(at, 259).toString(), QString::fromLatin1(rows[i].key));
        // The type is checked before the value because toInt() would also turn the string "5" into
        // 5.
        EXPECT_EQ(model.data(at, 260).type(), QVariant::Int);
        EXPECT_EQ(model.data(at, 260).toInt(), rows[i].minutes);
        // 261 is one past the last role in use, and row 10 below is one past the last row; both
        // must give an invalid QVariant.
        EXPECT_FALSE(model.data(at, 261).isValid());
    }
    EXPECT_FALSE(model.data(model.index(10), 257).isValid());
    const QHash<int, QByteArray> names = model.roleNames();
    EXPECT_EQ(names.value(257), "name_CN");
    EXPECT_EQ(names.value(258), "name_US");
    EXPECT_EQ(names.value(259), "LanKey");
    EXPECT_EQ(names.value(260), "value");
    ScheduleMeetingImpl form;
    EXPECT_EQ(form.notificatioModel()->rowCount(), 10);
}

TEST_F(ScheduleTest, ListsFollowTheShippedTableAndTheClock) {
    // `wanted` keeps the table's order and its duplicates, while `seen` holds each id once for the
    // lookup check below.
    QStringList wanted;
    QSet<QString> seen;
    for (const TimeZoneInfo& zone : TimeZoneData::getInstance()->allTimeZones())
        if (isAvailableTimeZoneId(zone.iana_id)) {
            wanted << zone.iana_id;
            seen.insert(zone.iana_id);
        }
    // Guards against a table that loaded empty or nearly empty, with which the comparisons below
    // would hold without testing anything.
    ASSERT_GT(wanted.size(), 50);
    const ScheduleMeetingTimeModel* zones = mgr()->timeZoneModel();
    EXPECT_EQ(texts(zones), wanted);
    // For an id that occurs in more than one row the model answers with the last one, so the
    // expected row is lastIndexOf and not indexOf.
    for (const QString& id : seen) EXPECT_EQ(zones->indexOf(id), wanted.lastIndexOf(id)) << id.toStdString();

    QStringList hours, minutes;
    // Two digits with a leading zero, and row n holds the value n: row 7 is "07". Code that uses a
    // row number as an hour or minute depends on this.
    for (int h = 0; h < 24; ++h) hours << QString::asprintf("%02d", h);
    for (int m = 0; m < 60; ++m) minutes << QString::asprintf("%02d", m);
    EXPECT_EQ(texts(mgr()->hourModel()), hours);
    EXPECT_EQ(texts(mgr()->minutesModel()), minutes);
}

TEST_F(ScheduleTest, ANewMeetingStartsAtTheNextHalfHourInTheComputersZone) {
    // The start is the first half hour strictly after now: 10:07 gives 10:30, but 10:30 gives
    // 11:00. The end follows 30 minutes later, and either may cross midnight. Rounding happens on
    // the zone's wall clock: 15:29 UTC is 10:29 in New York, hence 10:30.
    const struct {
        const char* computer;
        const char* now;  // UTC
        Shown want;
        const char* zone;
    } cases[] = {
        {"Europe/London", "2030-01-15 10:07", {"2030-01-15", 10, 30, "2030-01-15", 11, 0}, "Europe/London"},
        {"Europe/London", "2030-01-15 10:30", {"2030-01-15", 11, 0, "2030-01-15", 11, 30}, "Europe/London"},
        {"Europe/London", "2030-01-15 11:00", {"2030-01-15", 11, 30, "2030-01-15", 12, 0}, "Europe/London"},
        {"Europe/London", "2030-01-15 23:45", {"2030-01-16", 0, 0, "2030-01-16", 0, 30}, "Europe/London"},
        {"Europe/London", "2030-01-15 23:15", {"2030-01-15", 23, 30, "2030-01-16", 0, 0}, "Europe/London"},
        // Summer time: the offset of the instant, not of the wall clock.
        {"Europe/London", "2030-07-01 09:07", {"2030-07-01", 10, 30, "2030-07-01", 11, 0}, "Europe/London"},
        {"Asia/Tokyo", "2030-01-15 01:07", {"2030-01-15", 10, 30, "2030-01-15", 11, 0}, "Asia/Tokyo"},
        {"America/New_York", "2030-01-15 15:29", {"2030-01-15", 10, 30, "2030-01-15", 11, 0}, "America/New_York"},
        // A zone the tables do not know shows the meeting in London.
        {"Mars/Olympus_Mons", "2030-07-01 09:07", {"2030-07-01", 10, 30, "2030-07-01", 11, 0}, "Europe/London"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.computer) + " " + c.now);
        // Zone and clock are set before the form exists, so whatever it reads while being built or
        // initialised belongs to this case.
        setComputerZone(c.computer);
        s_now = utc(c.now);
        ScheduleMeetingImpl form;
        // A duration of 45 is set first to show that a new meeting neither uses nor overwrites it:
        // the end is still 30 minutes after the start, and durationMin() is still 45 afterwards.
        form.setDurationMin(45);
        // Room id 0 stands for a new meeting. The zone code and both times are empty, so the start
        // has to come from the clock.
        ASSERT_TRUE(form.initMeetingTime(0, QString(), QDateTime(), QDateTime()));
        expectShown(form, c.want);
        EXPECT_EQ(form.ianaIdIndex(), zoneRow(c.zone));
        // zoneRow() gives -1 for a zone missing from the list. Without this line two values of -1
        // would satisfy the check above.
        EXPECT_NE(form.ianaIdIndex(), -1);
        EXPECT_EQ(form.durationMin(), 45);
    }
}

TEST_F(ScheduleTest, AnotherZoneResetsTheStartToItsNextHalfHour) {
    // At 10:07 UTC it is 19:07 in Tokyo, so the start becomes 19:30, and 05:07 in New York, so it
    // becomes 05:30. The last two rows fall on the nights when London changes its clocks.
    const struct {
        const char* now;  // UTC
        const char* zone;
        Shown want;
    } cases[] = {
        {"2030-01-15 10:07", "Asia/Tokyo", {"2030-01-15", 19, 30, "2030-01-15", 20, 0}},
        {"2030-01-15 10:07", "America/New_York", {"2030-01-15", 5, 30, "2030-01-15", 6, 0}},
        // 01:40 summer time in London is 00:40 UTC, 09:40 in Tokyo.
        {"2030-10-27 00:40", "Asia/Tokyo", {"2030-10-27", 10, 0, "2030-10-27", 10, 30}},
        {"2030-03-31 00:40", "Asia/Tokyo", {"2030-03-31", 10, 0, "2030-03-31", 10, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + c.zone);
        s_now = utc(c.now);
        ScheduleMeetingImpl form;
        form.initMeetingTime(0, QString(), QDateTime(), QDateTime());
        const int london = form.ianaIdIndex();
        // Moves the start to 03:30 in London. Converting that would give 12:30 in Tokyo, so the
        // expected 19:30 can only come from the clock.
        form.setStartHourIndex(3);
        ASSERT_TRUE(form.updateTimeToTimeZone(zoneRow(c.zone)));
        expectShown(form, c.want);
        // The call recalculates the times but leaves the selected zone row as it was; a caller
        // that wants the row changed has to set it as well.
        EXPECT_EQ(form.ianaIdIndex(), london);
    }
    // A row past the list counts as UTC.
    s_now = utc("2030-07-01 09:07");
    // The clock stands at 09:07 UTC, so UTC gives 09:30, whereas London in summer would give
    // 10:30. That difference tells the two fallbacks apart.
    ScheduleMeetingImpl form;
    form.updateTimeToTimeZone(100000);
    expectShown(form, {"2030-07-01", 9, 30, "2030-07-01", 10, 0});
}

TEST_F(ScheduleTest, AnEditedMeetingShowsInItsOwnZone) {
    // The zone comes from the meeting's code, and an unknown or empty code falls back to London.
    // 03:15 UTC in July is 23:15 the evening before in New York, so start and end show different
    // dates. The given times are not rounded: 09:00 to 09:59 stays a duration of 59.
    const struct {
        const char* code;
        const char* start;  // UTC
        const char* end;
        Shown want;
        int duration;
        const char* zone;
    } cases[] = {
        {"210",
         "2030-01-15 02:00",
         "2030-01-15 03:30",
         {"2030-01-15", 10, 0, "2030-01-15", 11, 30},
         90,
         "Asia/Shanghai"},
        {"035",
         "2030-07-01 03:15",
         "2030-07-01 04:00",
         {"2030-06-30", 23, 15, "2030-07-01", 0, 0},
         45,
         "America/New_York"},
        {"999",
         "2030-07-01 09:00",
         "2030-07-01 10:00",
         {"2030-07-01", 10, 0, "2030-07-01", 11, 0},
         60,
         "Europe/London"},
        {"", "2030-01-15 09:00", "2030-01-15 09:59", {"2030-01-15", 9, 0, "2030-01-15", 9, 59}, 59, "Europe/London"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Tokyo is not the expected zone of any case, so a form that took the computer's zone
        // would fail here.
        setComputerZone("Asia/Tokyo");
        ScheduleMeetingImpl form;
        const QDateTime start = QDateTime::fromSecsSinceEpoch(utc(c.start), Qt::UTC);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(utc(c.end), Qt::UTC);
        // A non-zero room id marks an existing meeting, for which the given times are used and not
        // the clock.
        ASSERT_TRUE(form.initMeetingTime(4242, QString::fromLatin1(c.code), start, end));
        expectShown(form, c.want);
        EXPECT_EQ(form.durationMin(), c.duration);
        EXPECT_EQ(form.ianaIdIndex(), zoneRow(c.zone));
    }
}

TEST_F(ScheduleTest, SettersAnnounceAsDocumented) {
    ScheduleMeetingImpl form;
    QSignalSpy date(&form, &ScheduleMeetingImpl::startDateChanged);
    QSignalSpy hour(&form, &ScheduleMeetingImpl::startHourIndexChanged);
    QSignalSpy loading(&form, &ScheduleMeetingImpl::loadingChanged);
    QSignalSpy duration(&form, &ScheduleMeetingImpl::durationMinChanged);
    QSignalSpy reminder(&form, &ScheduleMeetingImpl::notificationIndexChanged);
    // The second pass repeats the same values. Date, hour and loading signal on a change, so they
    // count 1; duration and reminder signal on each call, so they count 2. Handlers of the latter
    // two must cope with an unchanged value.
    for (int i = 0; i < 2; ++i) {
        form.setStartDate("2030-01-15");
        form.setStartHourIndex(4);
        form.setLoading(true);
        form.setDurationMin(60);
        form.setNotificationIndex(2);
    }
    EXPECT_EQ(date.count(), 1);
    EXPECT_EQ(hour.count(), 1);
    EXPECT_EQ(loading.count(), 1);
    EXPECT_EQ(duration.count(), 2);
    EXPECT_EQ(reminder.count(), 2);
}
