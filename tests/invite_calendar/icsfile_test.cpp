// The iCalendar file of one meeting: exact bytes against golden files, the
// strict content-line reader (folding, escaping, one event), and libical as
// an independent reader of the zone and the rule: the first occurrence of
// a weekly series and the UTC instant of the zoned start.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <QDir>
#include <QFile>

#include "invite/icswriter.h"
#include "support/icsreader.h"
#include "velmora_test_paths.h"

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

QVector<bool> days(std::initializer_list<int> set) {
    QVector<bool> v(7, false);
    for (int d : set) v[d] = true;
    return v;
}

IcsWriter::Event baseEvent() {
    IcsWriter::Event e;
    e.productDomain = QStringLiteral("www.velmora.example");
    e.stamp = utc(2026, 3, 7, 8, 15);
    e.number = QStringLiteral("123456789");
    e.hasUser = true;
    e.userEmail = QStringLiteral("alice@demo.velmora.test");
    e.zoneId = "America/New_York";
    e.start = utc(2026, 3, 10, 14);  // a Tuesday, 10:00 EDT
    e.end = utc(2026, 3, 10, 15);
    e.title = QStringLiteral("Plan");
    e.description = QStringLiteral("Join at 10");
    e.location = QStringLiteral("https://meet.velmora.example/j/123456789");
    return e;
}

QByteArray golden(const char* name) {
    QFile f(QString::fromStdString(testpaths::DataDir("/calendar/")) + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString cjkTitle() {
    const QString unit = QString::fromUtf8("会议日历导出测试");  // 8 characters, 24 octets
    QString t;
    while (t.size() < 200) t += unit;
    return t.left(200);
}

struct GoldenCase {
    const char* file;
    std::function<void(IcsWriter::Event&)> change;
};

TEST(IcsFile, MatchesGoldenFilesByteForByte) {
    const GoldenCase cases[] = {
        {"single.ics", [](IcsWriter::Event&) {}},
        {"weekly_mon_wed.ics",
         [](IcsWriter::Event& e) {
             e.zoneId = "Europe/London";
             e.start = utc(2026, 3, 3, 10);  // Tuesday
             e.end = utc(2026, 3, 3, 11);
             e.repeat = true;
             e.rrule = QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE");
             e.weekly = true;
             e.byday = days({1, 3});
         }},
        {"monthly_last_friday.ics",
         [](IcsWriter::Event& e) {
             e.zoneId = "Europe/London";
             e.start = utc(2026, 7, 31, 8);  // a Friday, 09:00 BST
             e.end = utc(2026, 7, 31, 9);
             e.repeat = true;
             e.rrule = QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=FR;BYSETPOS=-1");
         }},
        {"description_escapes.ics",
         [](IcsWriter::Event& e) {
             e.description = QStringLiteral("a\r\nb\nc;d,e\\f $$12$$ g");
             e.title = QStringLiteral("X\r\nATTENDEE:mailto:evil@x.test");
         }},
        {"cjk_title.ics", [](IcsWriter::Event& e) { e.title = cjkTitle(); }},
    };
    // VELMORA_WRITE_GOLDEN=<folder> writes the files made, for review.
    const QString write = qEnvironmentVariable("VELMORA_WRITE_GOLDEN");
    for (const GoldenCase& c : cases) {
        IcsWriter::Event e = baseEvent();
        c.change(e);
        const QByteArray file = IcsWriter::build(e);
        if (!write.isEmpty()) {
            QFile out(write + QLatin1Char('/') + QLatin1String(c.file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        EXPECT_EQ(file.toStdString(), golden(c.file).toStdString()) << c.file;
        const icstest::Parsed parsed = icstest::read(file);
        EXPECT_TRUE(parsed.ok) << c.file << ": " << parsed.error.toStdString();
    }
}

TEST(IcsFile, TextValuesUnescapeToTheirInputs) {
    IcsWriter::Event e = baseEvent();
    e.title = QStringLiteral("X\r\nATTENDEE:mailto:evil@x.test");
    e.description = QStringLiteral("a\r\nb\nc;d,e\\f $$12$$ g");
    // A value may start with U+FEFF; it is text like any other character.
    e.location = QChar(0xFEFF) + QStringLiteral("https://x/j?a=1,b=2;c");
    const icstest::Parsed parsed = icstest::read(IcsWriter::build(e));
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    // The injected line stays inside the title.
    for (const icstest::Property& p : parsed.props) EXPECT_NE(p.name, QByteArray("ATTENDEE"));
    QString text;
    ASSERT_TRUE(icstest::unescapeText(parsed.values("SUMMARY").value(0), &text));
    EXPECT_EQ(text, QStringLiteral("X\nATTENDEE:mailto:evil@x.test"));
    ASSERT_TRUE(icstest::unescapeText(parsed.values("DESCRIPTION").value(0), &text));
    EXPECT_EQ(text, QStringLiteral("a\nb\nc;d,e\\f $$12$$ g"));
    ASSERT_TRUE(icstest::unescapeText(parsed.values("LOCATION").value(0), &text));
    EXPECT_EQ(text, e.location);
}

TEST(IcsFile, LongCjkTitleFoldsAtSeventyFiveOctetsWithoutSplittingACharacter) {
    IcsWriter::Event e = baseEvent();
    e.title = cjkTitle();
    const QByteArray file = IcsWriter::build(e);
    const icstest::Parsed parsed = icstest::read(file);  // 75 octets, whole UTF-8 per line
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    QString text;
    ASSERT_TRUE(icstest::unescapeText(parsed.values("SUMMARY").value(0), &text));
    EXPECT_EQ(text, cjkTitle());
    // "SUMMARY:" (8) + 22 characters of 3 octets = 74; the 23rd would pass 75.
    EXPECT_TRUE(file.contains("\r\n " + cjkTitle().mid(22, 24).toUtf8()));
}

TEST(IcsFile, FoldLineKnownAnswers) {
    EXPECT_EQ(IcsWriter::foldLine(QByteArray(75, 'a')), QByteArray(75, 'a') + "\r\n");
    EXPECT_EQ(IcsWriter::foldLine(QByteArray(76, 'a')), QByteArray(75, 'a') + "\r\n a\r\n");
    // A continuation holds 74 more octets after its space.
    EXPECT_EQ(IcsWriter::foldLine(QByteArray(150, 'a')),
              QByteArray(75, 'a') + "\r\n " + QByteArray(74, 'a') + "\r\n a\r\n");
    // A 3-octet character at octet 74 moves whole to the next line.
    const QByteArray line = QByteArray(73, 'a') + "\xE4\xBC\x9A";
    EXPECT_EQ(IcsWriter::foldLine(line), QByteArray(73, 'a') + "\r\n \xE4\xBC\x9A\r\n");
}

struct ShiftCase {
    int startDay;                    // Qt: 1 Monday .. 7 Sunday
    std::initializer_list<int> set;  // 0 Sunday .. 6 Saturday
    int interval;
    int shift;
};

TEST(IcsFile, WeeklyFirstOccurrenceShifts) {
    const ShiftCase cases[] = {
        {2, {1, 3}, 1, 1},                     // Tuesday, Mon+Wed: the Wednesday of the same week
        {2, {1, 3}, 2, 1},                     // interval 2 too: the start's week is an "on" week
        {7, {1}, 2, 8},                        // Sunday (last day of its week), Monday every 2 weeks
        {7, {1}, 1, 1},    {3, {1, 3}, 2, 0},  // a start on a rule day stays
        {5, {1}, 3, 17},                       // Friday, Monday every 3 weeks
        {2, {}, 1, 0},                         // no day set: nothing moves
    };
    for (const ShiftCase& c : cases)
        EXPECT_EQ(IcsWriter::weeklyShiftDays(c.startDay, days(c.set), c.interval), c.shift)
            << "start " << c.startDay << " interval " << c.interval;
}

// --- libical as the independent reader -----------------------------------

struct Ical {
    icalcomponent* calendar = nullptr;
    icalcomponent* event = nullptr;
    explicit Ical(const QByteArray& text) {
        calendar = icalparser_parse_string(text.constData());
        if (calendar != nullptr) event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    }
    ~Ical() {
        if (calendar != nullptr) icalcomponent_free(calendar);
    }
    icaltimetype start() const { return icalcomponent_get_dtstart(event); }
    // The UTC instant of DTSTART through the file's own VTIMEZONE.
    QDateTime startUtc() const {
        const icaltimetype t = start();
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, t.zone), Qt::UTC);
    }
    // The first occurrence of the file's rule from the given wall time,
    // counting only instances on or after it.
    QDate firstOccurrenceFrom(const QDate& wallStart) const {
        icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        if (rrule == nullptr) return QDate();
        const icalrecurrencetype recur = icalproperty_get_rrule(rrule);
        icaltimetype from = start();
        from.year = wallStart.year();
        from.month = wallStart.month();
        from.day = wallStart.day();
        icalrecur_iterator* it = icalrecur_iterator_new(recur, from);
        QDate first;
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
            const QDate d(t.year, t.month, t.day);
            // Some libical versions hand out the start itself first.
            if (d == wallStart && recur.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX) {
                bool onRule = false;
                for (int i = 0; recur.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
                    if (icalrecurrencetype_day_day_of_week(recur.by_day[i]) == d.dayOfWeek() % 7 + 1) onRule = true;
                if (!onRule) continue;
            }
            first = d;
            break;
        }
        icalrecur_iterator_free(it);
        return first;
    }
};

struct OccurrenceCase {
    QDateTime start;  // UTC
    std::initializer_list<int> set;
    int interval;
    int expectedShift;
};

TEST(IcsFile, LibicalFindsTheWeeklySeriesStartingAtTheFileStart) {
    const OccurrenceCase cases[] = {
        {utc(2026, 3, 3, 10), {1, 3}, 1, 1},  // Tuesday, Mon+Wed
        {utc(2026, 3, 3, 10), {1, 3}, 2, 1},
        {utc(2026, 3, 8, 10), {1}, 2, 8},     // Sunday, Monday every 2 weeks
        {utc(2026, 3, 4, 10), {1, 3}, 2, 0},  // Wednesday stays
    };
    for (const OccurrenceCase& c : cases) {
        IcsWriter::Event e = baseEvent();
        e.zoneId = "Europe/London";
        e.start = c.start;
        e.end = c.start.addSecs(3600);
        e.repeat = true;
        e.weekly = true;
        e.interval = c.interval;
        e.byday = days(c.set);
        QStringList names;
        const char* codes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
        for (int d : c.set) names << QLatin1String(codes[d]);
        e.rrule = QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2").arg(c.interval).arg(names.join(','));
        const Ical ical(IcsWriter::build(e));
        ASSERT_NE(ical.event, nullptr);
        const icaltimetype s = ical.start();
        const QDate fileStart(s.year, s.month, s.day);
        EXPECT_EQ(fileStart, c.start.date().addDays(c.expectedShift)) << c.start.toString().toStdString();
        // libical's own first occurrence from the meeting's planned day.
        EXPECT_EQ(ical.firstOccurrenceFrom(c.start.date()), fileStart) << c.start.toString().toStdString();
        EXPECT_EQ(s.hour, 10);
    }
}

struct ZoneCase {
    QByteArray zone;
    QDateTime start;  // UTC
    int wallHour;
};

TEST(IcsFile, LibicalReadsTheStartThroughTheFilesTimeZone) {
    const ZoneCase cases[] = {
        {"Europe/London", utc(2026, 1, 13, 9), 9},       // GMT
        {"Europe/London", utc(2026, 7, 7, 9), 10},       // BST
        {"America/New_York", utc(2026, 3, 10, 14), 10},  // just after the change to EDT
        {"America/New_York", utc(2026, 12, 1, 15), 10}, {"Asia/Shanghai", utc(2026, 5, 5, 2), 10},  // no changes
        {"Australia/Sydney", utc(2026, 1, 5, 23), 10},                                              // southern summer
    };
    for (const ZoneCase& c : cases) {
        IcsWriter::Event e = baseEvent();
        e.zoneId = c.zone;
        e.start = c.start;
        e.end = c.start.addSecs(1800);
        const QByteArray file = IcsWriter::build(e);
        ASSERT_TRUE(icstest::read(file).ok) << c.zone.constData();
        const Ical ical(file);
        ASSERT_NE(ical.event, nullptr);
        EXPECT_EQ(ical.start().hour, c.wallHour) << c.zone.constData();
        EXPECT_EQ(ical.startUtc(), c.start) << c.zone.constData();
    }
}

TEST(IcsFile, FileNamesKeepLettersAndDigitsOnly) {
    const QDateTime stamp = utc(2026, 3, 7, 8, 15);
    EXPECT_EQ(IcsWriter::fileName(QStringLiteral("123 456"), stamp),
              QStringLiteral("meeting-123456-20260307T081500Z.ics"));
    EXPECT_EQ(IcsWriter::fileName(QStringLiteral("../x"), stamp), QStringLiteral("meeting-x-20260307T081500Z.ics"));
    EXPECT_EQ(IcsWriter::safeName(QStringLiteral("/..\\")), QString());
    EXPECT_EQ(IcsWriter::safeName(QString::fromUtf8("9é8")), QStringLiteral("98"));
}

}  // namespace
