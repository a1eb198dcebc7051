// The software encoders' quality controller over synthetic frame sizes.
#include "qualitycontroller.h"

#include <gtest/gtest.h>

namespace {

using pixpipe::CQualityController;
using pixpipe::kMpeg4QualityTable;
using pixpipe::kWmv9QualityTable;

struct InitCase {
    int32_t target;
    int32_t norm;
    int32_t wmv9;
    int32_t mpeg4;
};

TEST(QualityController, InitNormalisesTheTargetAndLooksUpTheQuality) {
    // 640x480 at 30 frames per second is 8 times the 320x240@15 reference.
    const InitCase cases[] = {
        {768000, 96000, 55, 40},         // between two entries
        {512000, 64000, 40, 30},         // an exact entry
        {80000, 10000, 10, 10},          // below the first entry
        {8192000 * 2, 2048000, 95, 98},  // above the last entry
        {8 * 20000, 20000, 10, 10},     {8 * 1024000, 1024000, 95, 98}, {8 * 192000, 192000, 75, 65},
    };
    for (const InitCase& c : cases) {
        CQualityController w, m;
        ASSERT_EQ(1, w.Init(kWmv9QualityTable, 640, 480, c.target, 30));
        ASSERT_EQ(1, m.Init(kMpeg4QualityTable, 640, 480, c.target, 30));
        EXPECT_EQ(c.norm, w.normBitrate()) << c.target;
        EXPECT_EQ(c.wmv9, w.quality()) << c.target;
        EXPECT_EQ(c.mpeg4, m.quality()) << c.target;
    }
}

TEST(QualityController, InitRefusesWhatWouldDivideByZero) {
    CQualityController c;
    EXPECT_EQ(0, c.Init(nullptr, 640, 480, 768000, 30));
    EXPECT_EQ(0, c.Init(kWmv9QualityTable, 0, 480, 768000, 30));
    EXPECT_EQ(0, c.Init(kWmv9QualityTable, 640, 0, 768000, 30));
    EXPECT_EQ(0, c.Init(kWmv9QualityTable, 640, 480, 768000, 0));
    EXPECT_EQ(80, c.quality());
}

// fps 10 and a target of 80000 bit/s: a window is 10 frames; 1.5x the target
// is 15000 bytes a window, 2x 20000 bytes.
constexpr int32_t kFps = 10;
constexpr int32_t kTarget = 80000;

CQualityController Make() {
    CQualityController c;
    c.Init(kWmv9QualityTable, 320, 240, kTarget, kFps);  // normBitrate = 80000 * 1.5
    return c;
}

int Window(CQualityController& c, uint32_t bytesPerFrame) {
    int changed = 0;
    for (int i = 0; i < kFps; ++i) c.OnFrame(bytesPerFrame, changed);
    return changed;
}

TEST(QualityController, TwoWindowsOverOneAndAHalfLowerTheBitrateByTheOverShare) {
    CQualityController c = Make();
    const int32_t norm = c.normBitrate();
    ASSERT_EQ(120000, norm);
    // 1800 bytes a frame: over 15000 bytes from the 9th frame (2 frames over).
    EXPECT_EQ(0, Window(c, 1800));
    EXPECT_EQ(norm, c.normBitrate()) << "one window over changes nothing";
    EXPECT_EQ(1, Window(c, 1800));
    // The over-frames count over both windows (2 + 2): (1 - 4 / 20) x norm.
    EXPECT_EQ(static_cast<int32_t>((1.0 - 4 / 20.0) * norm), c.normBitrate());
    EXPECT_EQ(CQualityController::Lookup(kWmv9QualityTable, c.normBitrate()), c.quality());
    // A window under the mark in between starts the count again.
    EXPECT_EQ(0, Window(c, 1800));
    EXPECT_EQ(0, Window(c, 100));
    EXPECT_EQ(0, Window(c, 1800));
}

TEST(QualityController, LoweringStopsAtTheFloor) {
    CQualityController c;
    c.Init(kWmv9QualityTable, 320, 240, 20000, kFps);
    for (int i = 0; i < 40; ++i) Window(c, 100000);
    EXPECT_EQ(CQualityController::kMinNormBitrate, c.normBitrate());
    EXPECT_EQ(10, c.quality());
}

TEST(QualityController, ThreeHundredWindowsUnderRaiseByAtMostHalf) {
    CQualityController c = Make();
    const int32_t norm = c.normBitrate();
    for (int i = 0; i < 299; ++i) ASSERT_EQ(0, Window(c, 100));
    EXPECT_EQ(norm, c.normBitrate());
    EXPECT_EQ(1, Window(c, 100));  // far under: the ratio is capped at 1.5
    EXPECT_EQ(static_cast<int32_t>(norm * 1.5), c.normBitrate());

    // 900 bytes a frame: a peak of 72000 bits gives (80000 - 72000) / 72000 + 1.
    CQualityController d = Make();
    for (int i = 0; i < 300; ++i) Window(d, 900);
    EXPECT_EQ(static_cast<int32_t>(norm * ((kTarget - 72000) / 72000.0 + 1.0)), d.normBitrate());
}

TEST(QualityController, RaisingStopsAtTheCeiling) {
    CQualityController c;
    c.Init(kMpeg4QualityTable, 32, 24, 6000, 1);  // normBitrate 9000000
    int changed = 0;
    for (int i = 0; i < 3000; ++i) c.OnFrame(1, changed);
    EXPECT_EQ(CQualityController::kMaxNormBitrate, c.normBitrate());
    EXPECT_EQ(98, c.quality());
}

TEST(QualityController, Over2IsSetFromTheFirstFrameAboveTwiceAndClearedAtTheWindowEnd) {
    CQualityController c = Make();
    int changed = 0;
    c.OnFrame(15000, changed);
    EXPECT_EQ(0, c.over2());
    c.OnFrame(6000, changed);  // 21000 bytes: over 20000
    EXPECT_EQ(1, c.over2());
    c.OnFrame(0, changed);  // a skipped frame keeps the marks
    EXPECT_EQ(1, c.over2());
    for (int i = 3; i < kFps; ++i) c.OnFrame(0, changed);
    EXPECT_EQ(0, c.over2()) << "a new window starts clear";
    EXPECT_EQ(0, changed) << "changed is only set by a recompute";
}

TEST(QualityController, ChangedIsLeftAloneWithoutARecompute) {
    CQualityController c = Make();
    int changed = 7;
    c.OnFrame(100, changed);
    EXPECT_EQ(7, changed);
}

}  // namespace
