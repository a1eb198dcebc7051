// The limits every camera record is opened under.
#include "config/videocaptureparam.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoCaptureParamTest, LimitKnownAnswers) {
    // In the first case the capture rate falls from 30 to 10, so encode rate 15 becomes 15 * 10 /
    // 30 = 5 and interval 30 becomes 10. The interval 122 at 14 to 7 gives 122 * 7 / 14 = 61,
    // where dividing first would give 8 * 7 = 56.
    struct Case {
        const char* name;
        // The bit rate limit is in thousands, so 4294968 means 4294968000, which is 704 past the
        // 32-bit range. A 32-bit product would wrap and cap the rate at 704.
        uint32_t maxKbit, maxRate;
        DWORD bitrate, capture, encode, interval, mode;
        DWORD wantBitrate, wantCapture, wantEncode, wantInterval, wantMode;
    } cases[] = {
        {"encode rate and interval keep their ratios", 1000, 10, 100000, 30, 15, 30, 1, 100000, 10, 5, 10, 1},
        {"below the limits nothing moves", 1000, 30, 100000, 15, 15, 90, 1, 100000, 15, 15, 90, 1},
        {"bit rate capped at the limit x 1000", 512, 30, 900000, 15, 15, 30, 2, 512000, 15, 15, 30, 2},
        {"limit above 32 bits caps nothing", 4294968, 30, 4000000000u, 15, 15, 30, 2, 4000000000u, 15, 15, 30, 2},
        {"interval multiplied before dividing", 1000, 7, 100000, 14, 14, 122, 2, 100000, 7, 7, 61, 2},
        {"zero limits limit to zero", 0, 0, 100000, 15, 15, 30, 1, 0, 0, 0, 0, 1},
        {"modes other than 1 become 2", 1000, 30, 1, 15, 15, 30, 0, 1, 15, 15, 30, 2},
        {"mode 3 becomes 2", 1000, 30, 1, 15, 15, 30, 3, 1, 15, 15, 30, 2},
    };
    // Zero limits are real limits, not "unlimited": they bring the bit rate, both frame rates and
    // the interval to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldClientConfig client;
        client.MaxVideoBitrate = c.maxKbit;
        client.MaxFrameRate = c.maxRate;
        Video_CapEnc_Param p{};
        p.Width = 1920;
        p.Height = 1080;
        p.Bitrate = c.bitrate;
        p.CaptureFrameRate = c.capture;
        p.EncodeFrameRate = c.encode;
        p.KeyFrameInterval = c.interval;
        p.EncoderMode = c.mode;
        CVideoCaptureParam::Limit(p, client);
        EXPECT_EQ(c.wantBitrate, p.Bitrate);
        EXPECT_EQ(c.wantCapture, p.CaptureFrameRate);
        EXPECT_EQ(c.wantEncode, p.EncodeFrameRate);
        EXPECT_EQ(c.wantInterval, p.KeyFrameInterval);
        EXPECT_EQ(c.wantMode, p.EncoderMode);
        // The size is the caller's to limit.
        EXPECT_EQ(1920u, p.Width);
        EXPECT_EQ(1080u, p.Height);
    }
}

}  // namespace
