// The loudness level of the audio test's meter, with a clock the test moves.
#include "actions/energyfilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Replaces the filter's clock with a plain number, so a test passes an interval by adding to it
// and never has to sleep.
class ClockedFilter : public CEnergyFilter {
public:
    DWORD now = 1000;

protected:
    DWORD NowMs() const override { return now; }
};

// Repeats the pattern up to the wanted number of samples, written as 16-bit PCM with the low byte
// first: -5 is 0xFFFB and becomes FB FF. The pattern must not be empty, since its size is the
// divisor of the index.
std::vector<BYTE> Block(const std::vector<int16_t>& pattern, size_t samples) {
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < samples; ++i) {
        const uint16_t v = static_cast<uint16_t>(pattern[i % pattern.size()]);
        bytes.push_back(static_cast<BYTE>(v & 0xFF));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    return bytes;
}

// The level of one block, read at the first block after 100 ms.
int LevelAfter(const std::vector<int16_t>& pattern) {
    ClockedFilter filter;
    filter.Init();
    std::vector<BYTE> block = Block(pattern, 480);
    filter.Process(block.data(), static_cast<UINT>(block.size()));
    filter.now += 100;
    // The first block only adds to the sum. This one arrives 100 ms later and makes the filter
    // work out the level.
    filter.Process(block.data(), static_cast<UINT>(block.size()));
    return filter.GetEnergy();
}

}  // namespace

TEST(EnergyFilter, KnownLevels) {
    struct Case {
        const char* name;
        std::vector<int16_t> pattern;
        int level;
    };
    // The alternating patterns add up to zero with their signs, so the levels show that magnitudes
    // are summed. A mean ten times smaller is 20 dB less, which takes the level from 44 down to 8.
    const Case cases[] = {
        {"silence", {0}, 0},
        {"full scale, every sample -32768", {-32768}, 100},
        {"square wave +-32767 (95 dB)", {32767, -32767}, 98},
        {"mean 1000", {1000, -1000}, 44},
        {"mean 100", {100, -100}, 8},
        {"at 40 dB and below", {3}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.level, LevelAfter(c.pattern)) << c.name;
}

TEST(EnergyFilter, LevelChangesOnlyAtTheFirstBlockAfter100Ms) {
    ClockedFilter filter;
    filter.Init();
    std::vector<BYTE> loud = Block({1000, -1000}, 160);
    std::vector<BYTE> quiet = Block({0}, 160);
    filter.Process(loud.data(), static_cast<UINT>(loud.size()));
    filter.now += 99;
    filter.Process(loud.data(), static_cast<UINT>(loud.size()));
    EXPECT_EQ(0, filter.GetEnergy());  // still within 100 ms: accumulating
    filter.now += 1;
    // This block closes the interval but is not part of it. Counted in, its silence would pull the
    // mean of 1000 down to about 667 and the level below 44.
    filter.Process(quiet.data(), static_cast<UINT>(quiet.size()));
    EXPECT_EQ(44, filter.GetEnergy());  // describes the two loud blocks
    filter.now += 100;
    filter.Process(quiet.data(), static_cast<UINT>(quiet.size()));
    EXPECT_EQ(0, filter.GetEnergy());
}

TEST(EnergyFilter, ClockWrapIsOneInterval) {
    ClockedFilter filter;
    // This is 16 ms before the 32-bit counter wraps, so 100 on the other side is 16 + 100 = 116 ms
    // later. Unsigned subtraction gives that directly.
    filter.now = 0xFFFFFFF0u;
    filter.Init();
    std::vector<BYTE> loud = Block({-32768}, 64);
    filter.Process(loud.data(), static_cast<UINT>(loud.size()));
    filter.now = 100;  // 116 ms later across the wrap
    filter.Process(loud.data(), static_cast<UINT>(loud.size()));
    EXPECT_EQ(100, filter.GetEnergy());
}

TEST(EnergyFilter, SumFunctionsByFormat) {
    const BYTE bytes8[] = {0xFF, 0x81, 0x00, 0x7F};  // low seven bits: 127, 1, 0, 127
    EXPECT_EQ(255u, CEnergyFilter::SelectSum(1, 8)(bytes8, 4));
    // The count is in samples over both channels, not in frames, so stereo gives the same sum as
    // mono: 127 + 1 + 0 + 127 = 255.
    EXPECT_EQ(255u, CEnergyFilter::SelectSum(2, 8)(bytes8, 4));
    const std::vector<BYTE> pcm = Block({-5, 7, 100, -32768}, 4);
    // 5 + 7 + 100 + 32768 = 32880. The magnitude of -32768 does not fit in 16 bits, so it has to
    // be widened before the sign is dropped.
    EXPECT_EQ(32880u, CEnergyFilter::SelectSum(1, 16)(pcm.data(), 4));
    EXPECT_EQ(32880u, CEnergyFilter::SelectSum(2, 16)(pcm.data(), 4));
    // An unsupported format gives a null function, so a caller has to check the result before
    // calling it.
    EXPECT_EQ(nullptr, CEnergyFilter::SelectSum(1, 24));
    EXPECT_EQ(nullptr, CEnergyFilter::SelectSum(6, 16));
}

TEST(EnergyFilter, CopyTakesTheState) {
    ClockedFilter filter;
    filter.Init();
    std::vector<BYTE> loud = Block({-32768}, 64);
    filter.Process(loud.data(), static_cast<UINT>(loud.size()));
    filter.now += 100;
    filter.Process(loud.data(), static_cast<UINT>(loud.size()));
    // The copy is of the base type and loses the test's clock, but reading the level needs no
    // clock.
    const CEnergyFilter copy(filter);
    EXPECT_EQ(100, copy.GetEnergy());
}
