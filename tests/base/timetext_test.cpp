/*
 * Tests the parsers that turn date text into a SYSTEMTIME, a FILETIME or a count of seconds since
 * 1970. Tables of texts and known answers drive the first two tests, and the output of each row is
 * filled with a wrong value first, so a rejected text must also overwrite it. TZ is state of the
 * whole process, so ScopedTz sets it for one block and restores it at the end of that block.
 */
#include "base/timetext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Sets TZ for the scope and puts the old value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // Copied before setenv, which may overwrite or move the string getenv returned.
        if (m_had) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (m_had) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_had;
    std::string m_old;
};

TEST(TimeTextTest, StringToSystemTime) {
    struct Case {
        const char* text;
        int ok;
        WORD y, mo, d, h, mi, s;
    } cases[] = {
        {"2024-02-29 23:59:58", 1, 2024, 2, 29, 23, 59, 58},
        {"2024-3-1", 1, 2024, 3, 1, 0, 0, 0},
        {"2024-3-1 7", 1, 2024, 3, 1, 7, 0, 0},
        {"2024-3", 0, 0, 0, 0, 0, 0, 0},
        {"soon", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SYSTEMTIME st;
        std::memset(&st, 0xFF, sizeof(st));
        EXPECT_EQ(StringToSystemTime(c.text, &st), c.ok) << c.text;
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
        EXPECT_EQ(st.wMinute, c.mi);
        EXPECT_EQ(st.wSecond, c.s);
        EXPECT_EQ(st.wDayOfWeek, 0);
        EXPECT_EQ(st.wMilliseconds, 0);
    }
    SYSTEMTIME st;
    EXPECT_EQ(StringToSystemTime(nullptr, &st), 0);
}

// Joins both halves into one count of 100 ns steps, so one second is 10000000.
uint64_t ticks(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

TEST(TimeTextTest, StringToFileTimeKnownAnswers) {
    ScopedTz tz("Asia/Tokyo");  // no time-zone conversion whatever the zone
    struct Case {
        const char* text;
        uint64_t expected;
    } cases[] = {
        {"1601-01-01 00:00:00", 0},  // epoch of FILETIME: also the "zero" answer
        {"1601-01-01 00:00:01", 10000000ull},
        {"1970-01-01 00:00:00", 116444736000000000ull},
        {"2000-02-29 12:34:56", 116444736000000000ull + 951827696ull * 10000000ull},
        {"2023-02-29", 0},  // no such day
        {"2024-13-01", 0},
        {"2024-01-01 24:00:00", 0},
        {"garbage", 0},
    };
    for (const auto& c : cases) {
        FILETIME ft{1, 1};
        StringToFileTime(c.text, &ft);
        EXPECT_EQ(ticks(ft), c.expected) << c.text;
    }
}

TEST(TimeTextTest, StringToTime64IsLocalStandardTime) {
    {
        ScopedTz tz("UTC");
        EXPECT_EQ(StringToTime64("1970-01-02"), 86400);
        EXPECT_EQ(StringToTime64("2024-03-01 12:00:00"), 1709294400);
    }
    {
        ScopedTz tz("Asia/Tokyo");  // UTC+9, no daylight saving
        // 09:00 in Tokyo is 00:00 UTC, one full day of 86400 seconds after the epoch.
        EXPECT_EQ(StringToTime64("1970-01-02 09:00:00"), 86400);
    }
    {
        ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");  // summer dates still read as standard time
        // Midnight UTC is 1719792000; standard time adds 5 hours, 18000 s, giving 1719810000.
        // Daylight time would add only 4 hours.
        EXPECT_EQ(StringToTime64("2024-07-01 00:00:00"), 1719810000);
    }
    EXPECT_EQ(StringToTime64("2024-07"), 0);
    EXPECT_EQ(StringToTime64(nullptr), 0);
}

}  // namespace
