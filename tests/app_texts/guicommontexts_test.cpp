// GuiCommon's conversions, cutting, e-mail, size, date, time and zone texts.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFontMetrics>

#include "database/cvelmoradb.h"
#include "database/timezonedata.h"
#include "database/timezonetables.h"
#include "shell/guicommon.h"
#include "shelltestenv.h"

namespace {

using shelltest::U;

TEST(GuiCommonConversion, RoundTripsAtAnyLength) {
    // The old fixed buffers gave "" from 1022 UTF-8 bytes or 8094 units on.
    for (int length : {0, 1, 1021, 1022, 8093, 8094, 100000}) {
        // The letter takes one UTF-8 byte and one UTF-16 unit, so each length counts as both, and
        // the list steps across the two old limits at 1021/1022 and 8093/8094.
        const std::u16string wide(static_cast<size_t>(length), u'a');
        const QString text = GuiCommon::wstringToQString(wide);
        EXPECT_EQ(text.size(), length);
        EXPECT_EQ(GuiCommon::qstringToWString(text), wide) << length;
    }
}

TEST(GuiCommonConversion, KeepsSurrogatePairsAndLoneSurrogates) {
    const std::u16string wide = u"会议 \U0001F600 x";
    const QString text = GuiCommon::wstringToQString(wide);
    EXPECT_EQ(text, U("会议 \xF0\x9F\x98\x80 x"));
    EXPECT_EQ(GuiCommon::qstringToWString(text), wide);
    // A high surrogate with no low one after it, and a low one with no high one before it. A
    // conversion by way of UTF-8 would replace them, so this holds the functions to copying UTF-16
    // units as they are.
    const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    EXPECT_EQ(GuiCommon::qstringToWString(GuiCommon::wstringToQString(lone)), lone);
}

TEST(GuiCommonText, FileSizes) {
    const struct {
        unsigned int bytes;
        const char* text;
    } cases[] = {{0, "0 BYTES"},          {1023, "1023 BYTES"},     {1024, "1.00 KB"},
                 {1536, "1.50 KB"},       {1048576, "1.00 MB"},     {1073741823, "1024.00 MB"},
                 {1073741824, "1.00 GB"}, {3221225472u, "3.00 GB"}, {0xFFFFFFFFu, "4.00 GB"}};
    // Units step by 1024 and are chosen before rounding: 1073741823 is one byte short of a
    // gigabyte, so it stays in MB and rounds up to "1024.00 MB". Plain byte counts have no
    // decimals.
    for (const auto& c : cases) EXPECT_EQ(GuiCommon::fileSizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    // Callers pass a signed int's bit pattern.
    EXPECT_EQ(GuiCommon::fileSizeText(static_cast<unsigned int>(-1073741824)), QStringLiteral("3.00 GB"));
}

TEST(GuiCommonText, EmailLengthAndUserName) {
    EXPECT_FALSE(GuiCommon::checkEmailLength(QString()));
    // The check is on length alone, from 1 to 128 characters inclusive; a text that is no address
    // at all still passes.
    EXPECT_TRUE(GuiCommon::checkEmailLength(QStringLiteral("a")));
    EXPECT_TRUE(GuiCommon::checkEmailLength(QString(128, QLatin1Char('a'))));
    EXPECT_FALSE(GuiCommon::checkEmailLength(QString(129, QLatin1Char('a'))));

    const struct {
        const char* text;
        const char* user;
    } cases[] = {
        {"write to john.smith@example.com today", "john.smith"},
        {"Mixed.Case+tag@Mail.Example.ORG", "Mixed.Case+tag"},
        {"first a_b@x.io then c@y.io", "a_b"},
        {"nobody@example.museum", ""},  // last label longer than four letters
        {"no address here", ""},
        {"@example.com", ""},
        {"", ""},
    };
    // The result is the part before the @ of the first address found, with its case kept. An empty
    // string stands for no match.
    for (const auto& c : cases) EXPECT_EQ(GuiCommon::emailUserName(U(c.text)), U(c.user)) << c.text;
    // The classes list capitals only, so the pattern has to be used without regard to case. The
    // closing \b is what rejects "museum": the label could match "muse", but no word boundary
    // follows it.
    EXPECT_EQ(g_strEmailPattern, QStringLiteral("\\b([A-Z0-9._%+-]+)@[A-Z0-9.-]+(\\.[A-Z]{2,4})+\\b"));
}

TEST(GuiCommonText, GuidText) {
    const GUID guid = {0x16FA842A, 0xCE2E, 0x42AB, {0xB5, 0x81, 0xAC, 0x71, 0xB4, 0xDD, 0x65, 0xFE}};
    // The third group is in lower case while the others are in capitals, so a case-sensitive
    // comparison with this text depends on that mix. The first two bytes of the last field form
    // the fourth group and the other six the fifth.
    EXPECT_EQ(GuiCommon::guidToString(guid), QStringLiteral("{16FA842A-CE2E-42ab-B581-AC71B4DD65FE}"));
}

TEST(GuiCommonText, CutsByBytes) {
    EXPECT_EQ(GuiCommon::truncateTextByBytes(QStringLiteral("short"), 64), QStringLiteral("short"));
    EXPECT_EQ(GuiCommon::truncateTextByBytes(QString(70, QLatin1Char('n')), 64), QString(64, QLatin1Char('n')));
    EXPECT_EQ(GuiCommon::elideTextByBytes(QStringLiteral("short"), 20), QStringLiteral("short"));
    // The dots count towards the budget: 17 letters and 3 dots make 20 bytes.
    EXPECT_EQ(GuiCommon::elideTextByBytes(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 20),
              QStringLiteral("abcdefghijklmnopq..."));
    // Multi-byte text never passes the budget, and a pair is never split.
    const QString chinese = U("会议会议会议会议");  // 3 bytes each
    // Three characters take 9 bytes and a fourth would need 12, so one byte of the budget stays
    // unused.
    EXPECT_EQ(GuiCommon::truncateTextByBytes(chinese, 10), U("会议会"));
    // The dots leave 7 bytes, which hold two characters of 3 bytes each; the result is 9 bytes
    // long.
    EXPECT_EQ(GuiCommon::elideTextByBytes(chinese, 10), U("会议..."));
    const QString emoji = U("ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // 2 + 4 + 4 bytes
    // The two letters and the first emoji take 6 bytes, and the second would bring them to 10.
    // With a budget of 5 even the first does not fit, and it is dropped whole.
    EXPECT_EQ(GuiCommon::truncateTextByBytes(emoji, 8), U("ab\xF0\x9F\x98\x80"));
    EXPECT_EQ(GuiCommon::truncateTextByBytes(emoji, 5), QStringLiteral("ab"));
}

TEST(GuiCommonText, ElidesByWidth) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("A fairly long participant name for a narrow cell");
    // One pixel more than the text needs is enough for it to come back unchanged.
    EXPECT_EQ(GuiCommon::elideTextByWidth(text, metrics.horizontalAdvance(text) + 1, font), text);
    const int width = metrics.horizontalAdvance(text) / 2;
    const QString cut = GuiCommon::elideTextByWidth(text, width, font);
    ASSERT_TRUE(cut.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(text.startsWith(cut.chopped(3)));
    // The kept part must be strictly narrower than what the dots leave of the width. The measuring
    // font has to be the one passed to the function, or the two widths could not be compared.
    EXPECT_LT(metrics.horizontalAdvance(cut.chopped(3)), width - metrics.horizontalAdvance(QStringLiteral("...")));
}

// Seconds of a local wall-clock time.
unsigned int localSeconds(int y, int m, int d, int hh, int mm, int ss) {
    // Built in local time because the expected texts are local wall-clock times; this way they
    // hold in whichever zone the tests run.
    return static_cast<unsigned int>(QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::LocalTime).toSecsSinceEpoch());
}

class GuiCommonDateTest : public ::testing::Test {
protected:
    // Reads the whole parameter block before changing one field, so that writing it back keeps the
    // other settings. In these tests 1 selects the English formats and 2 the Chinese ones.
    void useLanguage(int type) {
        SysParam sys;
        m_core.config().ReadSysParam(sys);
        sys.Language = static_cast<uint16_t>(type);
        m_core.config().WriteSysParam(sys);
    }
    shelltest::CoreConfigScope m_core;
};

TEST_F(GuiCommonDateTest, TimeTextByLanguage) {
    // An empty table makes the functions use their built-in default texts.
    shelltest::useTable(QStringLiteral("datetest"), "");
    useLanguage(1);
    const struct {
        int h, m, s;
        const char* text;
    } english[] = {{0, 30, 5, "12:30:05 AM"},
                   {11, 59, 59, "11:59:59 AM"},
                   {12, 0, 0, "12:00:00 PM"},
                   {13, 5, 9, "01:05:09 PM"},
                   {23, 0, 1, "11:00:01 PM"}};
    // The 12-hour clock shows hour 0 as 12 AM and hour 12 as 12 PM, and pads 13 to "01". Language
    // 2 below uses 24 hours with no suffix.
    for (const auto& c : english) {
        EXPECT_EQ(GuiCommon::timeText(localSeconds(2017, 1, 5, c.h, c.m, c.s)), QString::fromLatin1(c.text));
    }
    useLanguage(2);
    EXPECT_EQ(GuiCommon::timeText(localSeconds(2017, 1, 5, 13, 5, 9)), QStringLiteral("13:05:09"));
}

TEST_F(GuiCommonDateTest, DateTextByLanguage) {
    // The weekday keys do not follow the order of the days: Thursday's number is five above
    // Monday's, not three, so a key cannot be worked out by adding the day to a base.
    shelltest::useTable(QStringLiteral("datetest2"), "\"VL10279\" = \"Monday\";\n\"VL10284\" = \"Thursday\";\n");
    useLanguage(1);
    EXPECT_EQ(GuiCommon::dateText(localSeconds(2017, 1, 5, 9, 0, 0)), QStringLiteral("Thursday, Jan. 05, 2017"));
    EXPECT_EQ(GuiCommon::dateText(localSeconds(2017, 9, 4, 9, 0, 0)), QStringLiteral("Monday, Sept. 04, 2017"));
    useLanguage(2);
    // Saturday has no text in the table: its default.
    EXPECT_EQ(GuiCommon::dateText(localSeconds(2017, 12, 30, 9, 0, 0)), U("星期六, 十二月 30, 2017"));
    // The last second of the day must still give that day's date.
    EXPECT_EQ(GuiCommon::dateIsoText(localSeconds(2017, 12, 30, 23, 59, 59)), QStringLiteral("2017-12-30"));
}

TEST(GuiCommonText, WeekdayNames) {
    shelltest::useTable(QStringLiteral("weektest"), "");
    const char* days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // Days run from 1 for Monday to 7 for Sunday, as in QDate::dayOfWeek, hence the d - 1 into the
    // array. The values just outside, 0 and 8, give an empty name.
    for (int d = 1; d <= 7; ++d) EXPECT_EQ(GuiCommon::weekdayName(d), U(days[d - 1])) << d;
    EXPECT_EQ(GuiCommon::weekdayName(0), QString());
    EXPECT_EQ(GuiCommon::weekdayName(8), QString());
}

TEST(GuiCommonZone, ZonesByIdCodeAndSystem) {
    EXPECT_EQ(GuiCommon::timeZoneById(QStringLiteral("Asia/Tokyo")).id(), QByteArray("Asia/Tokyo"));
    // An unknown or empty id falls back to Europe/London, so callers get a usable zone in both
    // cases.
    EXPECT_EQ(GuiCommon::timeZoneById(QStringLiteral("Mars/Olympus_Mons")).id(), QByteArray("Europe/London"));
    EXPECT_EQ(GuiCommon::timeZoneById(QString()).id(), QByteArray("Europe/London"));
    // Codes are the server's, looked up in the shipped database's zone table.
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    // The instance is created first so that the reload has one to work on. The reload covers an
    // instance made earlier, and both steps need the database opened above.
    TimeZoneData::getInstance();
    TimeZoneData::reloadIfLoaded();
    EXPECT_EQ(GuiCommon::timeZoneByCode(QStringLiteral("035")).id(), QByteArray("America/New_York"));
    // A zone id is not a code: even a real one falls back to London here.
    EXPECT_EQ(GuiCommon::timeZoneByCode(QStringLiteral("America/New_York")).id(), QByteArray("Europe/London"));
    EXPECT_EQ(GuiCommon::timeZoneByCode(QStringLiteral("no such key")).id(), QByteArray("Europe/London"));
    CVelmoraDb::getInstance()->close();
    // The tests run with TZ=Asia/Shanghai.
    if (qgetenv("TZ") == "Asia/Shanghai") {
        EXPECT_EQ(GuiCommon::systemTimeZone().id(), QByteArray("Asia/Shanghai"));
        EXPECT_EQ(GuiCommon::timeZoneName(), QStringLiteral("GMT+08:00"));
        EXPECT_EQ(GuiCommon::timeZoneDisplayText(), QStringLiteral("China(GMT+08:00)"));
        int minutes = 0;
        // Starts at -1 so that the 0 expected below can only come from the call.
        int daylight = -1;
        GuiCommon::timeZoneOffset(minutes, daylight);
        // The offset is in minutes and positive east of Greenwich: 8 * 60 = 480.
        EXPECT_EQ(minutes, 480);
        EXPECT_EQ(daylight, 0);
    }
}

}  // namespace
