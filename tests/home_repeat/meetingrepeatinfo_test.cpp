// The recurrence rule: RRULE lines of the calendar exports, the server's rule
// text through the REST record, change signals, and out-of-range server values.
#include "im/meetingrepeatinfo.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

#include "support/qtmessagecapture.h"

// Readable failures for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// The printer above stays inside Qt's namespace because googletest finds PrintTo by
// argument-dependent lookup, also where Qt is built with a namespace of its own.
QT_END_NAMESPACE

namespace {

using Rule = MeetingRepeatInfo;

// Builds the seven flags a rule keeps for its weekdays, Sunday at index 0 and Saturday at 6: {1,
// 3} gives Monday and Wednesday. The index is not checked, so only 0 to 6 may be passed.
QVector<bool> days(std::initializer_list<int> set) {
    QVector<bool> out(7, false);
    for (int d : set) out[d] = true;
    return out;
}

// The three settings that make up a weekly rule. An empty set is allowed and gives a line without
// BYDAY.
void weekly(Rule& r, int interval, std::initializer_list<int> set) {
    r.setFreq(Rule::WEEKLY);
    r.setInterval(interval);
    r.setByday(days(set));
}

// Month repeat type 1 chooses "the n-th weekday", type 0 the day of the month. A week number of -1
// means the last one. Values are passed on unchecked so that the cases can also send bad ones.
void monthlyByWeekday(Rule& r, int weekNo, int weekday) {
    r.setFreq(Rule::MONTHLY);
    r.setMonthRepeatType(1);
    r.setMonthWeekNo(weekNo);
    r.setMonthWeekday(weekday);
}

// Month and day count from 1. Impossible pairs such as 31 April are passed on as they are.
void yearly(Rule& r, int month, int day) {
    r.setFreq(Rule::YEARLY);
    r.setBymonth(month);
    r.setBymonthday(day);
}

RepeatRuleData parsed(const QString& text) {
    RepeatRuleData record;
    record.Parse(text);
    return record;
}

}  // namespace

// One row of a table test: setup changes a new rule, and the resulting text must equal expected.
// With weekNoInByDay the last Friday is written BYDAY=-1FR, without it BYDAY=FR;BYSETPOS=-1. The
// server text test reuses the struct and does not read the flag.
struct RruleCase {
    const char* name;
    std::function<void(Rule&)> setup;
    bool weekNoInByDay;
    const char* expected;
};

TEST(MeetingRepeatInfoRrule, KnownLines) {
    const std::vector<RruleCase> cases = {
        {"new rule", [](Rule&) {}, true, "RRULE:FREQ=DAILY;INTERVAL=1"},
        {"daily every 3", [](Rule& r) { r.setInterval(3); }, false, "RRULE:FREQ=DAILY;INTERVAL=3"},
        {"weekly mo we every 2",
         [](Rule& r) {
             weekly(r, 2, {Rule::MO, Rule::WE});
         },
         true, "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"},
        {"weekly all days from sunday",
         [](Rule& r) {
             // The days are given backwards on purpose: the output order comes from the flag
             // index, Sunday first, and not from the order of setting.
             weekly(r, 1, {6, 5, 4, 3, 2, 1, 0});
         },
         false, "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=SU,MO,TU,WE,TH,FR,SA"},
        {"weekly no day", [](Rule& r) { weekly(r, 1, {}); }, true, "RRULE:FREQ=WEEKLY;INTERVAL=1"},
        {"monthly last friday in byday", [](Rule& r) { monthlyByWeekday(r, -1, Rule::FR); }, true,
         "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=-1FR"},
        {"monthly last friday with setpos", [](Rule& r) { monthlyByWeekday(r, -1, Rule::FR); }, false,
         "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=FR;BYSETPOS=-1"},
        {"monthly second tuesday", [](Rule& r) { monthlyByWeekday(r, 2, Rule::TU); }, true,
         "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=2TU"},
        {"monthly day 15",
         [](Rule& r) {
             // The month repeat type is left at its initial 0, so the day of the month decides.
             r.setFreq(Rule::MONTHLY);
             r.setBymonthday(15);
         },
         true, "RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15"},
        {"yearly 15 march", [](Rule& r) { yearly(r, 3, 15); }, true,
         "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=3;BYMONTHDAY=15"},
        {"yearly 29 february", [](Rule& r) { yearly(r, 2, 29); }, false,
         "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=2;BYMONTHDAY=29"},
        // Values a calendar cannot read never reach the line.
        {"interval 0 written as 1", [](Rule& r) { r.setInterval(0); }, true, "RRULE:FREQ=DAILY;INTERVAL=1"},
        {"monthly week 5 left out", [](Rule& r) { monthlyByWeekday(r, 5, Rule::TU); }, true,
         "RRULE:FREQ=MONTHLY;INTERVAL=1"},
        {"monthly week 0 left out", [](Rule& r) { monthlyByWeekday(r, 0, Rule::TU); }, false,
         "RRULE:FREQ=MONTHLY;INTERVAL=1"},
        {"monthly weekday 7 left out", [](Rule& r) { monthlyByWeekday(r, 1, 7); }, true,
         "RRULE:FREQ=MONTHLY;INTERVAL=1"},
        {"monthly day 32 left out",
         [](Rule& r) {
             // No month has a day 32, so the whole BYMONTHDAY part is left out, while frequency
             // and interval remain.
             r.setFreq(Rule::MONTHLY);
             r.setBymonthday(32);
         },
         true, "RRULE:FREQ=MONTHLY;INTERVAL=1"},
        {"yearly month 13 left out", [](Rule& r) { yearly(r, 13, 1); }, true,
         "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTHDAY=1"},
        {"yearly 31 april keeps the month", [](Rule& r) { yearly(r, 4, 31); }, true,
         "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=4"},
        {"unknown freq gives nothing", [](Rule& r) { r.setFreq(static_cast<Rule::MeetingFreq>(9)); }, true, ""},
    };
    for (const RruleCase& c : cases) {
        // A new rule for each row, so that no setting carries over from the row before.
        Rule rule;
        c.setup(rule);
        EXPECT_EQ(rule.toString(c.weekNoInByDay), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(MeetingRepeatInfoRrule, BadValuesAreLogged) {
    // The capture has to exist before the call that logs. Only warnings are kept, so other
    // messages do not disturb the count.
    testsupport::QtMessageCapture warnings(testsupport::QtMessageCapture::WarningsOnly);
    Rule rule;
    monthlyByWeekday(rule, 5, Rule::TU);
    // The returned text is of no interest here; KnownLines checks it for the same week 5.
    rule.toString(true);
    // Fatal on failure, because front() below needs at least one line.
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().front().startsWith(QStringLiteral("MeetingRepeatInfo::toString")));
}

// The rule text the add and update requests send for the settings window's choices.
TEST(MeetingRepeatInfoServer, TextsOfTheSettingsChoices) {
    // Unlike an RRULE line, the server's text begins directly with the frequency and always
    // carries the week number inside BYDAY, as in BYDAY=2TU.
    const std::vector<RruleCase> cases = {
        {"every 2 days", [](Rule& r) { r.setInterval(2); }, false, "DAILY;INTERVAL=2"},
        {"weekly mo we",
         [](Rule& r) {
             weekly(r, 1, {Rule::MO, Rule::WE});
         },
         false, "WEEKLY;INTERVAL=1;BYDAY=MO,WE"},
        {"monthly day 15",
         [](Rule& r) {
             r.setFreq(Rule::MONTHLY);
             r.setBymonthday(15);
             // Weekday fields set from the start date do not leak into a by-day rule.
             r.setMonthWeekNo(3);
             // The month repeat type is still 0 here, so week 3 and Thursday must stay out of the
             // text and only BYMONTHDAY=15 appears.
             r.setMonthWeekday(Rule::TH);
         },
         false, "MONTHLY;INTERVAL=1;BYMONTHDAY=15"},
        {"monthly second tuesday",
         [](Rule& r) {
             monthlyByWeekday(r, 2, Rule::TU);
             // The opposite case: with type 1 the day of the month is the leftover, and day 9 must
             // not show up beside 2TU.
             r.setBymonthday(9);
         },
         false, "MONTHLY;INTERVAL=1;BYDAY=2TU"},
        {"monthly last friday", [](Rule& r) { monthlyByWeekday(r, -1, Rule::FR); }, false,
         "MONTHLY;INTERVAL=1;BYDAY=-1FR"},
        {"yearly 15 march",
         [](Rule& r) {
             yearly(r, 3, 15);
             // Weekday flags count only for a weekly rule, so the Sunday set here has to vanish
             // from the yearly text.
             r.setByday(days({Rule::SU}));
         },
         false, "YEARLY;INTERVAL=1;BYMONTH=3;BYMONTHDAY=15"},
    };
    for (const RruleCase& c : cases) {
        Rule rule;
        c.setup(rule);
        // The same path the requests use: rule to record, then record to text.
        EXPECT_EQ(rule.toRepeatRule().Format(), QString::fromLatin1(c.expected)) << c.name;
    }
}

// The text and every field expected after reading it. Fields the text does not name stay at their
// initial 0 or false. A monthWeekday of 0 is also Sunday, so it says something only when
// monthRepeatType is 1.
struct ServerCase {
    const char* text;
    Rule::MeetingFreq freq;
    int interval;
    QVector<bool> byday;
    int monthRepeatType;
    int monthWeekNo;
    int monthWeekday;
    int bymonth;
    int bymonthday;
    const char* rrule;  // weekNoInByDay set
};

// Server text -> REST record -> rule -> record -> server text and RRULE.
TEST(MeetingRepeatInfoServer, RoundTrip) {
    // An example: BYDAY=-1FR in a monthly text gives type 1, week -1 and weekday 5, while the
    // seven weekly flags all stay false.
    const std::vector<ServerCase> cases = {
        {"DAILY;INTERVAL=2", Rule::DAILY, 2, days({}), 0, 0, 0, 0, 0, "RRULE:FREQ=DAILY;INTERVAL=2"},
        {"WEEKLY;INTERVAL=1;BYDAY=MO,WE", Rule::WEEKLY, 1, days({1, 3}), 0, 0, 0, 0, 0,
         "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE"},
        {"WEEKLY;INTERVAL=30;BYDAY=SU,SA", Rule::WEEKLY, 30, days({0, 6}), 0, 0, 0, 0, 0,
         "RRULE:FREQ=WEEKLY;INTERVAL=30;BYDAY=SU,SA"},
        {"MONTHLY;INTERVAL=1;BYMONTHDAY=15", Rule::MONTHLY, 1, days({}), 0, 0, 0, 0, 15,
         "RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15"},
        {"MONTHLY;INTERVAL=1;BYDAY=2TU", Rule::MONTHLY, 1, days({}), 1, 2, 2, 0, 0,
         "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=2TU"},
        {"MONTHLY;INTERVAL=3;BYDAY=-1FR", Rule::MONTHLY, 3, days({}), 1, -1, 5, 0, 0,
         "RRULE:FREQ=MONTHLY;INTERVAL=3;BYDAY=-1FR"},
        {"YEARLY;INTERVAL=1;BYMONTH=3;BYMONTHDAY=15", Rule::YEARLY, 1, days({}), 0, 0, 0, 3, 15,
         "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=3;BYMONTHDAY=15"},
        {"YEARLY;INTERVAL=2;BYMONTH=12;BYMONTHDAY=31", Rule::YEARLY, 2, days({}), 0, 0, 0, 12, 31,
         "RRULE:FREQ=YEARLY;INTERVAL=2;BYMONTH=12;BYMONTHDAY=31"},
    };
    for (const ServerCase& c : cases) {
        const RepeatRuleData record = parsed(QString::fromLatin1(c.text));
        Rule rule;
        // The rule is filled from the record alone, so the field checks below show what the
        // reading did before anything is written back.
        rule.fromRepeatRule(record);
        EXPECT_EQ(rule.freq(), c.freq) << c.text;
        EXPECT_EQ(rule.interval(), c.interval) << c.text;
        EXPECT_EQ(rule.byday(), c.byday) << c.text;
        EXPECT_EQ(rule.monthRepeatType(), c.monthRepeatType) << c.text;
        EXPECT_EQ(rule.monthWeekNo(), c.monthWeekNo) << c.text;
        EXPECT_EQ(rule.monthWeekday(), c.monthWeekday) << c.text;
        EXPECT_EQ(rule.bymonth(), c.bymonth) << c.text;
        EXPECT_EQ(rule.bymonthday(), c.bymonthday) << c.text;
        // The records are compared as well as the texts, which also catches a difference that the
        // text might not show.
        EXPECT_TRUE(rule.toRepeatRule() == record) << c.text;
        EXPECT_EQ(rule.toRepeatRule().Format(), QString::fromLatin1(c.text));
        EXPECT_EQ(rule.toString(true), QString::fromLatin1(c.rrule));
    }
}

// A record built by hand, the RRULE left after the bad values are dropped, and the exact number of
// warnings. Each dropped value costs one line, so two unknown days in one record mean two.
struct RejectCase {
    const char* name;
    RepeatRuleData record;
    const char* rrule;
    int monthRepeatType;
    int warnings;
};

// Builds a record without going through Parse(), so values can be set that no proper text holds.
// Frequencies are 0 daily, 1 weekly, 2 monthly and 3 yearly. byDay maps a weekday to its week
// number, which is 0 in weekly rules.
RepeatRuleData record(int freq, int interval, QMap<int, int> byDay, int month = 0, int monthDay = 0) {
    RepeatRuleData r;
    r.freq = freq;
    r.interval = interval;
    r.byDay = byDay;
    r.byMonth = month;
    r.byMonthDay = monthDay;
    return r;
}

// Out-of-range server values are dropped with a log line and never reach an RRULE.
TEST(MeetingRepeatInfoServer, OutOfRangeValuesAreRejected) {
    // In "bad week before a good one" Monday with week 9 is dropped with one warning and the
    // search goes on, so Wednesday with week 4 gives 4WE and type 1. In "week 5" no weekday is
    // left, and the rule falls back to type 0 with day 20.
    const std::vector<RejectCase> cases = {
        {"interval 0", record(0, 0, {}), "RRULE:FREQ=DAILY;INTERVAL=1", 0, 1},
        {"interval -4", record(1, -4, {{1, 0}}), "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO", 0, 1},
        {"week 5", record(2, 1, {{2, 5}}, 0, 20), "RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=20", 0, 1},
        {"week -2", record(2, 1, {{2, -2}}), "RRULE:FREQ=MONTHLY;INTERVAL=1", 0, 1},
        {"week 0", record(2, 1, {{4, 0}}), "RRULE:FREQ=MONTHLY;INTERVAL=1", 0, 1},
        {"bad week before a good one", record(2, 1, {{1, 9}, {3, 4}}), "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=4WE", 1, 1},
        {"unknown day weekly", record(1, 1, {{7, 0}, {-1, 0}, {5, 0}}), "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=FR", 0, 2},
        {"unknown day monthly", record(2, 1, {{9, 1}}, 0, 3), "RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=3", 0, 1},
        {"month 13", record(3, 1, {}, 13, 5), "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTHDAY=5", 0, 1},
        {"month -1", record(3, 1, {}, -1, 5), "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTHDAY=5", 0, 1},
        {"day 32", record(2, 1, {}, 0, 32), "RRULE:FREQ=MONTHLY;INTERVAL=1", 0, 1},
        {"day -1", record(3, 1, {}, 6, -1), "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=6", 0, 1},
        {"30 february", record(3, 1, {}, 2, 30), "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=2", 0, 1},
        {"unknown freq", record(8, 2, {}), "RRULE:FREQ=DAILY;INTERVAL=2", 0, 1},
    };
    for (const RejectCase& c : cases) {
        Rule rule;
        // A new capture for each row starts the count at zero, and it must be in place before
        // fromRepeatRule() runs.
        testsupport::QtMessageCapture warnings(testsupport::QtMessageCapture::WarningsOnly);
        rule.fromRepeatRule(c.record);
        // Counted before toString() is called, because that method can log warnings of its own.
        // The lines are printed on failure to show which value was refused.
        EXPECT_EQ(warnings.lines().size(), c.warnings) << c.name << ": " << warnings.lines().join('|').toStdString();
        for (const QString& line : warnings.lines())
            EXPECT_TRUE(line.startsWith(QStringLiteral("MeetingRepeatInfo::fromRepeatRule"))) << c.name;
        EXPECT_EQ(rule.monthRepeatType(), c.monthRepeatType) << c.name;
        // A refused field leaves the rest of the record in force: with frequency 8 the new rule
        // stays DAILY, but interval 2 is still taken.
        EXPECT_EQ(rule.toString(true), QString::fromLatin1(c.rrule)) << c.name;
    }
}

TEST(MeetingRepeatInfoServer, MonthlyWithoutDaysKeepsTheDayOfMonth) {
    Rule rule;
    // Gives the rule an older "second Tuesday" choice that the record has to replace.
    monthlyByWeekday(rule, 2, Rule::TU);
    // A monthly record with an empty weekday map means the day of the month. Reading it must set
    // the type back to 0, or the rule would still say 2TU.
    rule.fromRepeatRule(record(2, 1, {}, 0, 17));
    EXPECT_EQ(rule.monthRepeatType(), 0);
    EXPECT_EQ(rule.bymonthday(), 17);
    EXPECT_EQ(rule.toString(false), QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=17"));
}

TEST(MeetingRepeatInfoServer, LowestWeekdayOfAMonthlyMapWins) {
    Rule rule;
    // The map is ordered by key, so Tuesday (2) comes before Friday (5) although it is listed
    // second here. A rule has room for one monthly weekday, and the lowest wins.
    rule.fromRepeatRule(record(2, 1, {{5, -1}, {2, 3}}));
    EXPECT_EQ(rule.monthWeekday(), 2);
    EXPECT_EQ(rule.monthWeekNo(), 3);
}

// SettersEmitOnlyOnChange relies on these values: its setSame calls write exactly them and expect
// no signal. A changed default needs a change in both tests.
TEST(MeetingRepeatInfoSignals, NewRuleHasItsInitialValues) {
    Rule rule;
    EXPECT_EQ(rule.freq(), Rule::DAILY);
    EXPECT_EQ(rule.interval(), 1);
    EXPECT_EQ(rule.byday(), QVector<bool>(7, false));
    EXPECT_EQ(rule.monthRepeatType(), 0);
    EXPECT_EQ(rule.bymonth(), 0);
    EXPECT_EQ(rule.bymonthday(), 0);
    EXPECT_EQ(rule.monthWeekNo(), 0);
    EXPECT_EQ(rule.monthWeekday(), 0);
}

// setSame writes the value a new rule already has, and setOther a different one. The signal is
// held as SIGNAL() text so that one table can cover signals with different argument types.
struct SetterCase {
    const char* name;
    const char* signal;
    std::function<void(Rule&)> setSame;
    std::function<void(Rule&)> setOther;
    const char* other;  // the signal's argument as text
};

// A signal argument as text: days as seven digits, the frequency as its number.
QString argText(const QVariant& v) {
    // A QVariant has no text form for a vector of flags, so the digits are put together by hand,
    // index 0 first: Saturday alone gives 0000001.
    if (v.userType() == qMetaTypeId<QVector<bool>>()) {
        QString out;
        for (bool b : v.value<QVector<bool>>()) out += b ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    // The enum is turned into its number explicitly, so YEARLY reads "3" in the table.
    if (v.userType() == qMetaTypeId<Rule::MeetingFreq>()) return QString::number(v.value<Rule::MeetingFreq>());
    return v.toString();
}

TEST(MeetingRepeatInfoSignals, SettersEmitOnlyOnChange) {
    const std::vector<SetterCase> cases = {
        {"freq", SIGNAL(freqChanged(MeetingRepeatInfo::MeetingFreq)), [](Rule& r) { r.setFreq(Rule::DAILY); },
         [](Rule& r) { r.setFreq(Rule::YEARLY); }, "3"},
        {"interval", SIGNAL(intervalChanged(int)), [](Rule& r) { r.setInterval(1); }, [](Rule& r) { r.setInterval(7); },
         "7"},
        {"byday", SIGNAL(bydayChanged(QVector<bool>)), [](Rule& r) { r.setByday(QVector<bool>(7, false)); },
         [](Rule& r) { r.setByday(days({Rule::SA})); }, "0000001"},
        {"byday short vector is padded", SIGNAL(bydayChanged(QVector<bool>)),
         [](Rule& r) {
             // Two false flags are padded to seven, which equals the initial value, so no signal
             // may come. The single true below becomes 1000000 and signals once.
             r.setByday(QVector<bool>{false, false});
         },
         [](Rule& r) { r.setByday(QVector<bool>{true}); }, "1000000"},
        {"monthRepeatType", SIGNAL(monthRepeatTypeChanged(int)), [](Rule& r) { r.setMonthRepeatType(0); },
         [](Rule& r) { r.setMonthRepeatType(1); }, "1"},
        {"bymonth", SIGNAL(bymonthChanged(int)), [](Rule& r) { r.setBymonth(0); }, [](Rule& r) { r.setBymonth(3); },
         "3"},
        {"bymonthday", SIGNAL(bymonthdayChanged(int)), [](Rule& r) { r.setBymonthday(0); },
         [](Rule& r) { r.setBymonthday(15); }, "15"},
        {"monthWeekNo", SIGNAL(monthWeekNoChanged(int)), [](Rule& r) { r.setMonthWeekNo(0); },
         [](Rule& r) { r.setMonthWeekNo(-1); }, "-1"},
        {"monthWeekday", SIGNAL(monthWeekdayChanged(int)), [](Rule& r) { r.setMonthWeekday(0); },
         [](Rule& r) { r.setMonthWeekday(Rule::FR); }, "5"},
    };
    for (const SetterCase& c : cases) {
        Rule rule;
        QSignalSpy spy(&rule, c.signal);
        // A misspelt signature gives an invalid spy that counts nothing, and the "no signal" check
        // below would then pass for the wrong reason.
        ASSERT_TRUE(spy.isValid()) << c.name;
        c.setSame(rule);
        EXPECT_EQ(spy.count(), 0) << c.name;
        c.setOther(rule);
        // Fatal on failure, since the next line reads the first recorded signal.
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(argText(spy.at(0).at(0)), QString::fromLatin1(c.other)) << c.name;
        // The same value a second time: the count must stay at 1, so the comparison is with the
        // current value and not with the initial one.
        c.setOther(rule);
        EXPECT_EQ(spy.count(), 1) << c.name;
    }
}

// Assignment copies the values only; the connections made on the target stay with it. Each field
// that differs sends its own signal.
TEST(MeetingRepeatInfoSignals, AssignmentSignalsChangedFieldsInOrder) {
    Rule source;
    monthlyByWeekday(source, -1, Rule::FR);
    source.setInterval(2);
    Rule target;
    // Both sides get interval 2 before the connections are made, so the interval is equal and must
    // be missing from the recorded order.
    target.setInterval(2);
    QStringList order;
    // All eight signals write to one list, which shows their order relative to each other;
    // separate spies could only count them.
    QObject::connect(&target, &Rule::freqChanged, [&] { order << "freq"; });
    QObject::connect(&target, &Rule::intervalChanged, [&] { order << "interval"; });
    QObject::connect(&target, &Rule::bydayChanged, [&] { order << "byday"; });
    QObject::connect(&target, &Rule::monthRepeatTypeChanged, [&] { order << "monthRepeatType"; });
    QObject::connect(&target, &Rule::bymonthChanged, [&] { order << "bymonth"; });
    QObject::connect(&target, &Rule::bymonthdayChanged, [&] { order << "bymonthday"; });
    QObject::connect(&target, &Rule::monthWeekNoChanged, [&] { order << "monthWeekNo"; });
    QObject::connect(&target, &Rule::monthWeekdayChanged, [&] { order << "monthWeekday"; });

    target = source;
    // Only the four fields that differ appear. The weekday flags, month and day of month are at
    // their initial values on both sides.
    EXPECT_EQ(order, (QStringList{"freq", "monthRepeatType", "monthWeekNo", "monthWeekday"}));
    EXPECT_EQ(target.toString(true), source.toString(true));

    order.clear();
    target = source;  // equal rule: nothing
    // A second name for the same object: assigning a rule to itself must be as quiet as assigning
    // an equal one.
    const Rule& self = target;
    target = self;
    EXPECT_TRUE(order.isEmpty()) << order.join(',').toStdString();
}
