// The sound library: the wave file reader against hand-made files (chunk
// order, lying sizes, formats it refuses), the null output pulling blocks at
// the format's rate on the manual clock, and the build's test sound.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "medley/soundclock.h"
#include "soundport/soundfile.h"
#include "soundport/soundout.h"
#include "soundport/wavwriter.h"
#include "support/eventwait.h"
#include "support/velmora_test_paths.h"

namespace {

// Writes the low byte first, as wave files store numbers, by shifting and not by copying memory,
// so the bytes come out the same whatever the host's byte order.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Appends one chunk: a four-character id, a 32-bit size and the body. A claimed value of 0 or more
// replaces only the size field, so the header can lie while the body stays whole; it is 64 bits
// wide so that 0xFFFFFFF0 is not taken for the negative default.
void chunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body, int64_t claimed = -1) {
    v.insert(v.end(), id, id + 4);
    put32(v, claimed < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(claimed));
    v.insert(v.end(), body.begin(), body.end());
    // Chunks start at even offsets. The pad byte is not counted in the size written above.
    if (body.size() & 1) v.push_back(0);
}
// Lays out the 16 bytes of a plain format body: tag at 0, channels at 2, rate at 4, bytes per
// second at 8, block align at 12, bits at 14. Tests that damage a body rely on these offsets.
std::vector<uint8_t> fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::vector<uint8_t> f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * channels * bits / 8);
    put16(f, static_cast<uint16_t>(channels * bits / 8));
    put16(f, bits);
    return f;
}
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks, int64_t claimed = -1) {
    std::vector<uint8_t> v{'R', 'I', 'F', 'F'};
    // The true RIFF size covers "WAVE" (4 bytes) and the chunks, but not the 8 bytes of id and
    // size before them.
    put32(v, claimed < 0 ? static_cast<uint32_t>(chunks.size() + 4) : static_cast<uint32_t>(claimed));
    v.insert(v.end(), {'W', 'A', 'V', 'E'});
    v.insert(v.end(), chunks.begin(), chunks.end());
    return v;
}
// The pattern starts 1, 8, 15 and has no zero in its first 73 bytes, so at the lengths used here a
// sample byte cannot pass for silence, and shifted data shows.
std::vector<uint8_t> samples(size_t n) {
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(i * 7 + 1);
    return s;
}

// Collects whole blocks until a read fails. A partial last block comes back padded, so the result
// equals the data only when the block size divides its length; callers choose 40 for 40 bytes, 2
// for 24 or 22, and 320 for 320.
std::vector<uint8_t> readAll(CSoundFile& file, uint32_t block) {
    std::vector<uint8_t> out, buffer(block);
    while (file.Read(buffer.data(), block)) out.insert(out.end(), buffer.begin(), buffer.end());
    return out;
}

TEST(SoundFile, ReadsTheDataChunkWhereverTheHeaderPutsIt) {
    const std::vector<uint8_t> data = samples(40);
    std::vector<uint8_t> plain, listFirst, dataFirst, oddChunk;
    chunk(plain, "fmt ", fmtBody(1, 1, 16000, 16));
    chunk(plain, "data", data);
    // Three bytes and the pad fill 12 with the chunk header. A reader that stepped by the bare
    // size would take the pad for the first letter of "fmt ".
    chunk(listFirst, "LIST", {'a', 'b', 'c'});  // odd size: padded
    chunk(listFirst, "fmt ", fmtBody(1, 1, 16000, 16));
    chunk(listFirst, "data", data);
    chunk(dataFirst, "data", data);
    chunk(dataFirst, "fmt ", fmtBody(1, 1, 16000, 16));
    for (const auto& chunks : {plain, listFirst, dataFirst}) {
        CSoundFile file;
        ASSERT_TRUE(file.OpenMemory(riff(chunks).data(), riff(chunks).size()));
        EXPECT_EQ(16000u, file.GetFormat()->nSamplesPerSec);
        EXPECT_EQ(2, file.GetFormat()->nBlockAlign);
        EXPECT_EQ(data, readAll(file, 40));
    }
}

TEST(SoundFile, ALastPartialBlockIsPaddedWithSilenceThenReadingEnds) {
    std::vector<uint8_t> chunks;
    chunk(chunks, "fmt ", fmtBody(1, 1, 8000, 16));
    chunk(chunks, "data", samples(10));
    CSoundFile file;
    const auto bytes = riff(chunks);
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    // The 0xAA filling, and then the first block's samples, would show through if the second read
    // left the tail untouched: of 10 bytes, 8 go first and 2 remain, followed by six zeros.
    std::vector<uint8_t> block(8, 0xAA);
    ASSERT_TRUE(file.Read(block.data(), 8));
    ASSERT_TRUE(file.Read(block.data(), 8));
    const std::vector<uint8_t> last{samples(10)[8], samples(10)[9], 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(last, block);
    EXPECT_FALSE(file.Read(block.data(), 8));
}

// The real file is 68 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 24 of
// samples. A RIFF claim of 30 ends at byte 38, inside the data header, yet all 24 bytes are
// expected, so the bytes present set the limit. A data claim of 23 gives 22, as a mono 16-bit
// frame takes 2 bytes.
TEST(SoundFile, SizesThatLieAreCutToTheFile) {
    struct Case {
        const char* name;
        int64_t riffClaim;
        int64_t dataClaim;
        size_t expected;
    };
    const Case cases[] = {
        {"data claims 4 GB", -1, 0xFFFFFFF0, 24},
        {"riff claims less than the data", 30, -1, 24},
        {"riff claims 4 GB", 0xFFFFFFF0, -1, 24},
        {"odd data length keeps whole frames", -1, 23, 22},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunks;
        chunk(chunks, "fmt ", fmtBody(1, 1, 16000, 16));
        chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
        // Written by hand and not through chunk(), so that the false size stands directly before
        // the 24 real bytes.
        put32(chunks, c.dataClaim < 0 ? 24u : static_cast<uint32_t>(c.dataClaim));
        const std::vector<uint8_t> data = samples(24);
        chunks.insert(chunks.end(), data.begin(), data.end());
        const auto bytes = riff(chunks, c.riffClaim);
        CSoundFile file;
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size())) << c.name;
        EXPECT_EQ(c.expected, file.DataLength()) << c.name;
        const auto read = readAll(file, 2);
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(c.expected)), read) << c.name;
    }
}

TEST(SoundFile, RefusesWhatItCannotPlay) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto with = [](std::vector<uint8_t> fmt, bool data = true) {
        std::vector<uint8_t> chunks;
        chunk(chunks, "fmt ", fmt);
        if (data) chunk(chunks, "data", samples(8));
        return riff(chunks);
    };
    auto badBlock = fmtBody(1, 2, 16000, 16);
    badBlock[12] = 3;  // block align 3 for 2 x 16 bits
    const std::vector<uint8_t> fullFmt = fmtBody(1, 1, 16000, 16);
    // Twelve bytes end just before the block align and the bits per sample.
    const std::vector<uint8_t> shortFmt(fullFmt.begin(), fullFmt.begin() + 12);
    std::vector<uint8_t> notWave = with(fmtBody(1, 1, 16000, 16));
    // Offset 8 is the "W" of "WAVE", after the RIFF id and its size.
    notWave[8] = 'X';
    const Case cases[] = {
        {"empty", {}},
        {"not WAVE", notWave},
        {"float samples", with(fmtBody(3, 1, 16000, 32))},
        {"12-bit samples", with(fmtBody(1, 1, 16000, 12))},
        {"no channels", with(fmtBody(1, 0, 16000, 16))},
        {"rate 0", with(fmtBody(1, 1, 0, 16))},
        {"block align wrong", with(badBlock)},
        {"short fmt", with(shortFmt)},
        {"no data chunk", with(fmtBody(1, 1, 16000, 16), false)},
    };
    for (const Case& c : cases) {
        CSoundFile file;
        EXPECT_FALSE(file.OpenMemory(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_FALSE(file.IsOK()) << c.name;
        uint8_t b[4];
        // A refused file must also give no samples when it is read regardless.
        EXPECT_FALSE(file.Read(b, 4)) << c.name;
    }
}

TEST(SoundFile, OpensTheNamedFileAndRefusesAFormatToWrite) {
    CSoundFile file;
    file.setFileName(testpaths::BinDir() + "/Sound/LoopyMusic.wav");
    WAVEFORMATEX write = soundport::MonoPcm16(16000);
    // The refused call comes first, so the plain Open after it also shows that the file name
    // survives a refusal.
    EXPECT_FALSE(file.Open(&write));
    ASSERT_TRUE(file.Open());
    // The build's test sound: three seconds of 16 kHz mono 16-bit.
    EXPECT_EQ(1, file.GetFormat()->nChannels);
    EXPECT_EQ(16000u, file.GetFormat()->nSamplesPerSec);
    EXPECT_EQ(16, file.GetFormat()->wBitsPerSample);
    // 16000 samples x 2 bytes x 3 seconds.
    EXPECT_EQ(96000u, file.DataLength());
    file.setFileName("/nonexistent/LoopyMusic.wav");
    EXPECT_FALSE(file.Open());
}

struct Pull {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> lastLength{0};
    static void get(uint8_t* buffer, uint32_t length, void* context) {
        auto* p = static_cast<Pull*>(context);
        std::memset(buffer, 0x11, length);
        // Stored before the count goes up, so a thread that sees the new count also sees the
        // length belonging to it.
        p->lastLength = length;
        ++p->calls;
    }
};

class SoundOutTest : public ::testing::Test {
protected:
    void SetUp() override { soundport::SetClock(&clock); }
    // Takes the clock out of the library's shared setting before the fixture, which owns it, is
    // destroyed.
    void TearDown() override { soundport::SetClock(nullptr); }
    CSoundManualClock clock;
};

TEST_F(SoundOutTest, PullsOneTenthOfASecondPerTickOfTheClock) {
    Pull pull;
    CSoundOut out;
    // Callback and context are set before Open, because the first block is pulled without waiting
    // for the clock.
    out.m_pfnGetData = &Pull::get;
    out.m_pContext = &pull;
    const WAVEFORMATEX format = soundport::MonoPcm16(16000);
    ASSERT_TRUE(out.Open(3, &format));
    EXPECT_EQ(3, out.Device());
    // The first block goes at once, the next ones as the clock moves.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pull.calls == 1 && clock.Waiters() == 1; }));
    // A tenth of a second: 16000 x 2 / 10 bytes.
    EXPECT_EQ(3200u, pull.lastLength.load());
    // The waits require a waiter on the clock as well as the count, so time moves only once the
    // output is waiting again. The two steps together make the 100 ms of one block.
    clock.Advance(99);
    clock.Advance(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pull.calls == 2 && clock.Waiters() == 1; }));
    // One jump of 300 ms owes three blocks, none dropped: 2 + 3 = 5.
    clock.Advance(300);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pull.calls == 5 && clock.Waiters() == 1; }));
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    // An open output would pull ten more blocks in this second.
    clock.Advance(1000);
    EXPECT_EQ(5, pull.calls.load());
}

TEST_F(SoundOutTest, RefusesFormatsItCannotPlay) {
    CSoundOut out;
    WAVEFORMATEX bad = soundport::MonoPcm16(16000);
    // Mono 16-bit frames take 2 bytes, so 3 contradicts the other fields.
    bad.nBlockAlign = 3;
    EXPECT_FALSE(out.Open(0, &bad));
    EXPECT_FALSE(out.Open(0, nullptr));
    EXPECT_FALSE(out.IsOpen());
}

TEST(SoundTone, MakesWholeSineCyclesAtTheAmplitude) {
    // 400 Hz at 16000 samples a second is 40 samples a cycle; 10 ms is 160 samples, four whole
    // cycles, in 320 bytes.
    const std::vector<uint8_t> tone = soundport::MakeTone(16000, 400, 10, 1000);
    ASSERT_EQ(320u, tone.size());
    // Joins low and high byte, then narrows to 16 bits signed so that the negative half of the
    // wave keeps its sign.
    auto at = [&](size_t i) { return static_cast<int16_t>(tone[2 * i] | tone[2 * i + 1] << 8); };
    EXPECT_EQ(0, at(0));
    EXPECT_EQ(1000, at(10));   // a quarter period (40 samples)
    EXPECT_EQ(-1000, at(30));  // three quarters
    // A round trip: what the writer wraps in a header, the reader must give back byte for byte.
    const std::vector<uint8_t> file = soundport::MakeWaveFile(soundport::MonoPcm16(16000), tone);
    CSoundFile back;
    ASSERT_TRUE(back.OpenMemory(file.data(), file.size()));
    EXPECT_EQ(tone, readAll(back, 320));
}

}  // namespace
