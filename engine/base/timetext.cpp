/*
 * Turns "year-month-day hour:minute:second" text into three time forms. StringToSystemTime only
 * splits the fields; StringToFileTime builds on it, checks the ranges and counts 100-ns ticks with
 * its own calendar arithmetic. StringToTime64 parses separately and leaves the calendar to mktime,
 * so it alone depends on the local time zone.
 */
#include "base/timetext.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year.
    y -= m <= 2;
    // Division truncates toward zero; subtracting 399 first makes it round down for negative
    // years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March counts as month 0 and February as 11. For 1970-01-01 the year is 1969, era 4, yoe 369,
    // doy 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool isLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(unsigned y, unsigned m) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The checks of SystemTimeToFileTime.
bool validSystemTime(const SYSTEMTIME& st) {
    // The month must be tested before daysInMonth uses it as a table index.
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= daysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
           st.wMilliseconds < 1000;
}

int lessClamped(int value, int minus) {
    // Widened first, because INT_MIN - 1900 does not fit in an int.
    const int64_t r = static_cast<int64_t>(value) - minus;
    return r < INT_MIN ? INT_MIN : static_cast<int>(r);
}

}  // namespace

int StringToSystemTime(const char* text, SYSTEMTIME* out) {
    if (!text || !out) return 0;
    std::memset(out, 0, sizeof(*out));
    int v[6] = {0, 0, 0, 0, 0, 0};
    int n = std::sscanf(text, "%d-%d-%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    // The time is optional: "2024-05-06" yields three fields and midnight.
    if (n < 3) return 0;
    out->wYear = static_cast<WORD>(v[0]);
    out->wMonth = static_cast<WORD>(v[1]);
    out->wDay = static_cast<WORD>(v[2]);
    out->wHour = static_cast<WORD>(v[3]);
    out->wMinute = static_cast<WORD>(v[4]);
    out->wSecond = static_cast<WORD>(v[5]);
    return 1;
}

void StringToFileTime(const char* text, FILETIME* out) {
    if (!out) return;
    out->dwLowDateTime = 0;
    out->dwHighDateTime = 0;
    SYSTEMTIME st;
    // Text that does not parse or is out of range leaves the zero FILETIME set above.
    if (!StringToSystemTime(text, &st) || !validSystemTime(st)) return;
    // 100-ns units since 1601-01-01; 1601 lies 134774 days before 1970.
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) + 134774;
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400u + st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
    const uint64_t ticks = seconds * 10000000u + st.wMilliseconds * 10000u;
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

int64_t StringToTime64(const char* text) {
    if (!text) return 0;
    int v[6] = {0, 0, 0, 0, 0, 0};
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 3) return 0;
    std::tm tm{};
    tm.tm_year = lessClamped(v[0], 1900);
    tm.tm_mon = lessClamped(v[1], 1);
    tm.tm_mday = v[2];
    tm.tm_hour = v[3];
    tm.tm_min = v[4];
    tm.tm_sec = v[5];
    tm.tm_isdst = 0;  // standard time
    // mktime reads the fields as local time and normalizes them, so January 32 becomes February 1.
    // It returns -1 when the time cannot be represented, whereas unparsable text gave 0 above.
    return static_cast<int64_t>(std::mktime(&tm));
}
