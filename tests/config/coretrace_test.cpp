// The core's trace logger as the configuration uses it.
#include "config/coretrace.h"

#include <gtest/gtest.h>

#include "config/configtrace.h"
#include "testtracelogger.h"

namespace {

// Checks that configuration trace calls reach the logger only between its creation and its
// release, and print nothing to standard error before that.
TEST(CoreTraceTest, ConfigurationRecordsGoOnlyToTheKeptLogger) {
    TestTraceFactory factory;
    // The null factory is refused, so the next trace call still runs without a logger.
    EXPECT_EQ(E_FAIL, CreateCoreTraceLogger(nullptr));
    ::testing::internal::CaptureStderr();
    ConfigTrace(ConfigTraceLevel::Warning, "before %d", 1);
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr()) << "no fallback output";

    ASSERT_EQ(S_OK, CreateCoreTraceLogger(&factory));
    ConfigTrace(ConfigTraceLevel::Error, "data file %s rejected (%d%%)", "config.data", 50);
    // The text is an argument, not the format, so its %s must come out unchanged.
    ConfigTrace(ConfigTraceLevel::Info, "%s", "a %s in the text is not a directive");

    EXPECT_EQ(0, ReleaseCoreTraceLogger());
    ConfigTrace(ConfigTraceLevel::Warning, "after %d", 2);

    // Four calls were made, but only the middle two may be kept.
    const auto records = factory.Records();
    ASSERT_EQ(2u, records.size()) << factory.AllText();
    EXPECT_EQ("VavirudAvov", records[0].module);
    EXPECT_EQ(3, records[0].level);
    EXPECT_EQ("config error: data file config.data rejected (50%)\n", records[0].text);
    EXPECT_EQ("config info: a %s in the text is not a directive\n", records[1].text);
}

}  // namespace
