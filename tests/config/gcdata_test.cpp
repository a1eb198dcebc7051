/*
 * Tests when a collected object becomes due for deletion and how date text becomes UTC seconds. An
 * object is due only while it is marked and once more than its delete time has passed since its
 * last use; both marking it and updateLastUseTime restart that count. A settable clock moves time
 * forward without waiting. The time zone tests change TZ for the whole process, so they put it
 * back before checking their results.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

#include "config/velmoragcdata.h"
#include "config/vltimehelpert.h"

namespace {

// The collected object with a clock the test sets.
class ClockedGcData : public VelmoraGcData {
public:
    // The starting value is arbitrary, because the tests depend only on differences.
    int64_t now = 1000000;

protected:
    int64_t currentTime() const override { return now; }
};

TEST(VelmoraGcDataTest, Defaults) {
    // Read before and after, so a second that ticks over in between does not fail the test.
    const int64_t before = std::time(nullptr);
    VelmoraGcData data;
    EXPECT_GE(data.getLastUseTime(), before);
    EXPECT_LE(data.getLastUseTime(), std::time(nullptr));
    EXPECT_EQ(data.getDeleteTime(), 60);
    EXPECT_FALSE(data.isNeedDelete());
}

TEST(VelmoraGcDataTest, NeverCollectedWithoutTheMark) {
    ClockedGcData data;
    data.setLastUseTime(0);
    // The LL suffix matters: shifting a 32-bit int by 40 would be undefined.
    data.now = 1LL << 40;
    EXPECT_FALSE(data.isNeedDelete());
}

// The comparison is strict: with a delete time of 60, 60 elapsed seconds are not enough and 61
// are. With -5 the object is due at once, since 0 is greater than -5.
TEST(VelmoraGcDataTest, GracePeriodAfterTheMark) {
    struct Case {
        int deleteTime;
        int64_t elapsed;
        bool expected;
    } cases[] = {
        {60, 0, false}, {60, 60, false}, {60, 61, true}, {0, 0, false}, {0, 1, true}, {-5, 0, true},
    };
    for (const auto& c : cases) {
        ClockedGcData data;
        data.setDeleteTime(c.deleteTime);
        data.setNeedDelete(true);
        EXPECT_EQ(data.getLastUseTime(), data.now);  // the mark counts as a use
        data.now += c.elapsed;
        EXPECT_EQ(data.isNeedDelete(), c.expected) << c.deleteTime << " / " << c.elapsed;
    }
}

TEST(VelmoraGcDataTest, UnmarkKeepsAliveAndKeepsTheTime) {
    ClockedGcData data;
    data.setNeedDelete(true);
    const int64_t marked = data.getLastUseTime();
    data.now += 10;
    data.setNeedDelete(false);
    // Removing the mark is not a use, so the time stays at the moment of marking.
    EXPECT_EQ(data.getLastUseTime(), marked);
    data.now += 1000;
    EXPECT_FALSE(data.isNeedDelete());

    // A use after the mark restarts the grace period.
    data.setNeedDelete(true);
    data.now += 50;
    data.updateLastUseTime();
    data.now += 30;
    // 80 seconds after the mark but only 30 after the use; 31 more make 61, which passes the
    // default of 60.
    EXPECT_FALSE(data.isNeedDelete());
    data.now += 31;
    EXPECT_TRUE(data.isNeedDelete());
}

class TimeStampTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TimeStampTest, ReadAsUtcWhateverTheZone) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text that getenv returned; afterwards `old`
    // only tells whether TZ was set.
    const std::string saved = old ? old : "";
    setenv("TZ", GetParam(), 1);
    tzset();
    const int64_t day2 = CVLtimeHelpert::parse2TimeStamp("1970-01-02 00:00:00");
    const int64_t summer = CVLtimeHelpert::parse2TimeStamp("2024-07-01 12:30:15");
    const int64_t winter = CVLtimeHelpert::parse2TimeStamp("2024-01-15 00:00:01");
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        // An unset TZ is not the same as an empty one, so it is removed again.
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(day2, 86400);
    // Midnight of that day is 1719792000, and 12:30:15 adds 45015 seconds.
    EXPECT_EQ(summer, 1719837015);
    EXPECT_EQ(winter, 1705276801);
}

// The last zone has its daylight saving time in January, so the winter date is tested under it as
// well.
INSTANTIATE_TEST_SUITE_P(Zones, TimeStampTest,
                         ::testing::Values("UTC", "Asia/Tokyo", "America/New_York", "Europe/Berlin",
                                           "NZST-12NZDT,M9.5.0,M4.1.0/3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names allow no slashes or commas, so "Asia/Tokyo" becomes
                             // "Asia_Tokyo".
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(ParseTimeStampTest, DateOnlyIsMidnight) {
    // Only the date: midnight.
    EXPECT_EQ(CVLtimeHelpert::parse2TimeStamp("1970-01-03"), 2 * 86400);
}

}  // namespace
