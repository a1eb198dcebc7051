// Kvhwpress and Kvhwunpack through the host's loader: the probe's count,
// the tables and slot 0, and what the open slots do on this machine.
#include <gtest/gtest.h>
#include <mfx/mfxvideo.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/vcodec.h"
#include "codectestutil.h"
#include "medley/codecmodule.h"
#include "velmora_test_paths.h"

namespace {

// Checks the two plug-ins at the level of their exported tables, mostly by comparing return values
// and captured stderr with expected text. The expectations depend on the machine: OwnProbe opens a
// session independently and yields the count, status and line that the plug-ins must reproduce.
// The tests then cover the info bytes, which slots are filled or shared, calls with null
// arguments, and the step at which an open fails without hardware. Stderr capture has to be
// started before the call under test and fetched straight after it, because the plug-ins report
// through that stream.
struct HwProbeResult {
    int count;
    // Kept for the failure test, which expects this number in the plug-ins' error text.
    mfxStatus status;
    // The complete expected stderr output, newline included, as it is compared for equality.
    const char* line;
};

// What the probe must find, from a session this test opens itself the way
// the plug-ins do (implementation 4, then 2; API 1.0).
HwProbeResult OwnProbe() {
    // The minor number comes first in mfxVersion, so {0, 1} is 1.0.
    const mfxVersion v1{{0, 1}};
    mfxInitParam par{};
    par.Implementation = MFX_IMPL_HARDWARE_ANY;
    par.Version = v1;
    par.GPUCopy = MFX_GPUCOPY_ON;
    mfxSession s = nullptr;
    mfxStatus sts = MFXInitEx(par, &s);
    // A warning, which is a positive status, also leads to the second attempt, although the final
    // check below counts just negative values as failure. A warning from the second attempt
    // therefore still gives a count of 2.
    if (sts != MFX_ERR_NONE) {
        // The variable is reused for the second attempt, so a session left by the first is closed
        // before its handle is overwritten.
        if (s) MFXClose(s);
        s = nullptr;
        par.Implementation = MFX_IMPL_HARDWARE;
        sts = MFXInitEx(par, &s);
    }
    if (s) MFXClose(s);
    if (sts < MFX_ERR_NONE) return {0, sts, "Hardware accelerator is not usable.\n"};
    return {2, sts, "We'll be able to Intel Hardware Accelerator.\n"};
}

std::string HwPath(const char* name) { return testpaths::BinDir(std::string("/codecs/") + name + ".so"); }

// The 156 bytes slot 0 must write.
std::vector<uint8_t> InfoBytes(const int32_t (&v)[7], const char* name) {
    std::vector<uint8_t> b(156, 0);
    // Seven 32-bit values, low byte first, fill bytes 0 to 27: a value of 6 becomes 06 00 00 00.
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 4; ++k) b[i * 4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * k));
    // The name starts at byte 28 in 16-bit units whose high byte stays zero, so 'H' lands at 28
    // and the next character at 30. The 128 bytes left hold 64 units, terminator included.
    for (int i = 0; name[i]; ++i) b[28 + 2 * i] = static_cast<uint8_t>(name[i]);
    return b;
}

// A failed lookup is recorded without stopping the test, and the table starts zeroed so that slots
// left unwritten read as null.
VCodecTable TableOf(medley::CodecModule& m, uint32_t index) {
    VCodecTable t{};
    EXPECT_EQ(0, m.getInfo()(index, &t));
    return t;
}

// Each case loads its plug-in afresh, so the line printed during Load is checked four times. The
// info bytes are compared whatever the probe found.
TEST(HwCodecPlugins, CountFollowsTheProbeAndSlotZeroGivesItsBytesRegardless) {
    const HwProbeResult own = OwnProbe();
    struct Case {
        const char* plugin;
        uint32_t index;
        int32_t values[7];
        const char* name;
    };
    const Case cases[] = {
        {"Kvhwpress", 0, {6, 3, 3, 1, 0, 1, 0}, "H264 Intel Codec"},
        {"Kvhwpress", 1, {1, 9, 3, 1, 0, 1, 0}, "Intel HEVC Encoder"},
        {"Kvhwunpack", 0, {1, 3, 3, 1, 1, 0, 1}, "Intel H264 Decoder"},
        {"Kvhwunpack", 1, {1, 9, 3, 1, 1, 0, 1}, "Intel H265 Decoder"},
    };
    for (const Case& c : cases) {
        medley::CodecModule m;
        testing::internal::CaptureStderr();
        const bool loaded = m.Load(HwPath(c.plugin));
        const std::string out = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded) << m.error();
        EXPECT_EQ(own.count, m.count()) << c.plugin;
        EXPECT_EQ(own.line, out) << c.plugin;

        testing::internal::CaptureStderr();
        // Starts at a value no probe gives, so an output left unwritten shows up.
        int32_t count = -1;
        EXPECT_EQ(0, m.getCount()(&count));
        EXPECT_EQ(0, m.getCount()(nullptr));
        EXPECT_EQ(own.count, count) << "the probe runs on every call";
        // Two calls were made under this capture, yet a single line is expected: the null call
        // must return 0 without printing.
        EXPECT_EQ(own.line, testing::internal::GetCapturedStderr()) << "a null count is not probed for";

        const VCodecTable t = TableOf(m, c.index);
        uint8_t raw[160];
        // The non-zero fill proves that the zero bytes of the structure are really written, and
        // the four spare bytes at the end reveal a write past 156.
        std::memset(raw, 0xAB, sizeof(raw));
        t._DllGetInfo(reinterpret_cast<VCodecInfo*>(raw));
        EXPECT_EQ(InfoBytes(c.values, c.name), std::vector<uint8_t>(raw, raw + 156)) << c.name;
        EXPECT_EQ(0xAB, raw[156]);
        t._DllGetInfo(nullptr);
    }
}

TEST(HwCodecPlugins, TablesFillTheirSlotsAndShareTheCodecFreeOnes) {
    medley::CodecModule enc, dec;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(enc.Load(HwPath("Kvhwpress"))) << enc.error();
    ASSERT_TRUE(dec.Load(HwPath("Kvhwunpack"))) << dec.error();
    // Drops the probe lines of both loads, which this test does not examine.
    testing::internal::GetCapturedStderr();
    const VCodecTable e0 = TableOf(enc, 0), e1 = TableOf(enc, 1), d0 = TableOf(dec, 0), d1 = TableOf(dec, 1);
    for (const VCodecTable& t : {e0, e1}) {
        EXPECT_TRUE(t._DllGetInfo && t._DllEncOpen && t._DllEncode && t._DllEncReset && t._DllEncClose);
        // Joined with "or", so a single slot filled by mistake fails the check.
        EXPECT_FALSE(t._DllDecOpen || t._DllDecode || t._DllDecClose || t._DllDecEnableRender ||
                     t._DllDecSetRenderMode || t._DllDecReserved || t._DllDecSetDestRect || t.reserved12 ||
                     t.reserved13);
    }
    for (const VCodecTable& t : {d0, d1}) {
        EXPECT_TRUE(t._DllGetInfo && t._DllDecOpen && t._DllDecode && t._DllDecClose && t._DllDecEnableRender &&
                    t._DllDecSetRenderMode && t._DllDecReserved && t._DllDecSetDestRect);
        EXPECT_FALSE(t._DllEncOpen || t._DllEncode || t._DllEncReset || t._DllEncClose || t.reserved12 || t.reserved13);
    }
    // The opens differ because the codec is chosen there; later calls get a handle and can be
    // shared by both tables.
    EXPECT_NE(e0._DllEncOpen, e1._DllEncOpen);
    EXPECT_EQ(e0._DllEncode, e1._DllEncode);
    EXPECT_EQ(e0._DllEncReset, e1._DllEncReset);
    EXPECT_NE(d0._DllDecOpen, d1._DllDecOpen);
    EXPECT_EQ(d0._DllDecode, d1._DllDecode);
    EXPECT_EQ(d0._DllDecSetDestRect, d1._DllDecSetDestRect);

    for (medley::CodecModule* m : {&enc, &dec}) {
        VCodecTable t;
        // A recognisable pattern, so the comparison below shows whether a refused index touched
        // the table. Index 2 is the first one past the end.
        std::memset(&t, 0x5A, sizeof(t));
        const VCodecTable before = t;
        EXPECT_EQ(E_INVALIDARG, m->getInfo()(2, &t));
        EXPECT_EQ(0, std::memcmp(&before, &t, sizeof(t)));
        EXPECT_EQ(E_INVALIDARG, m->getInfo()(1, nullptr));
    }
}

// Passing means returning at all for the void slots, and returning 0 or null for the others.
// Capture stays on for the whole test, and the output is discarded at the end.
TEST(HwCodecPlugins, NullHandlesAndArgumentsDoNothing) {
    medley::CodecModule enc, dec;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(enc.Load(HwPath("Kvhwpress"))) << enc.error();
    ASSERT_TRUE(dec.Load(HwPath("Kvhwunpack"))) << dec.error();
    const VCodecTable e = TableOf(enc, 0), d = TableOf(dec, 1);
    VCodecFrame f{};
    VEncParams p{};
    BITMAPINFOHEADER fmt = codectest::Format(64, 64, codectest::kI420, 12);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(0, e._DllEncode(nullptr, &f));
    EXPECT_EQ(0, e._DllEncReset(nullptr, 0, &p));
    e._DllEncClose(nullptr);
    // One argument is null at a time, so each must be checked by itself.
    EXPECT_EQ(nullptr, e._DllEncOpen(nullptr, &fmt));
    EXPECT_EQ(nullptr, e._DllEncOpen(&p, nullptr));
    EXPECT_EQ(0, d._DllDecode(nullptr, &f, 0));
    d._DllDecClose(nullptr);
    d._DllDecEnableRender(nullptr, 1);
    d._DllDecSetRenderMode(nullptr, 3);
    d._DllDecReserved(nullptr, 7);
    d._DllDecSetDestRect(nullptr, &r);
    EXPECT_EQ(nullptr, d._DllDecOpen(nullptr, nullptr));
    testing::internal::GetCapturedStderr();
}

// Without the hardware the opens fail: 4:2:0 input at the session, other
// input before it without a word; the decoders refuse output formats they
// cannot deliver before any session.
TEST(HwCodecPlugins, OpensWithoutTheHardwareFailAtTheRightStep) {
    const HwProbeResult own = OwnProbe();
    // With hardware present these opens could succeed, so the failures expected below would not
    // hold.
    if (own.count != 0) GTEST_SKIP() << "hardware present: " << own.line;
    medley::CodecModule enc, dec;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(enc.Load(HwPath("Kvhwpress"))) << enc.error();
    ASSERT_TRUE(dec.Load(HwPath("Kvhwunpack"))) << dec.error();
    testing::internal::GetCapturedStderr();
    // Built from the status this test got itself, so a status of -3 gives "error code -3,". The
    // name of the failing step is appended at each use.
    const std::string sessionError =
        "\nReturn on error: error code " + std::to_string(static_cast<int>(own.status)) + ",\t";

    struct Case {
        DWORD compression;
        int bits;
        // True when the format is accepted and the failure must come from opening the session,
        // false when the format itself is refused.
        bool reachesSession;
    };
    const Case encCases[] = {{codectest::kI420, 12, true},
                             {MakeFourCC('N', 'V', '1', '2'), 12, true},
                             {MakeFourCC('Y', 'V', '1', '2'), 12, true},
                             {kBiRgb, 24, false},
                             {MakeFourCC('Y', 'U', 'Y', '2'), 16, false}};
    for (uint32_t index : {0u, 1u}) {
        const VCodecTable t = TableOf(enc, index);
        for (const Case& c : encCases) {
            BITMAPINFOHEADER f = codectest::Format(320, 240, c.compression, c.bits);
            VEncParams p{};
            p.frameRate = 25;
            p.quality = 80;
            p.bitrate = 1000000;
            testing::internal::CaptureStderr();
            EXPECT_EQ(nullptr, t._DllEncOpen(&p, &f));
            const std::string out = testing::internal::GetCapturedStderr();
            const std::string openLine =
                "_DllEncOpen,width = 320,height = 240,compression = " + std::to_string(c.compression) +
                ",bitcount = " + std::to_string(c.bits) + ".\n";
            // The log must begin with this line; the position check that follows relies on it,
            // hence the fatal assertion.
            ASSERT_EQ(0u, out.find(openLine)) << out;
            // An accepted format must show the session error directly after the opening line, at
            // the offset equal to its length. For a refused one the opening line is the entire
            // output.
            if (c.reachesSession)
                EXPECT_EQ(openLine.size(), out.find(sessionError + "pipeline_encode\t")) << out;
            else
                EXPECT_EQ(openLine, out) << "refused before any session, without a word";
        }
    }
    // The formats here describe decoder output. NV12, which the encoders take as input, is
    // refused, and I420 is the one that gets as far as the session.
    const Case decCases[] = {
        {MakeFourCC('N', 'V', '1', '2'), 12, false}, {kBiRgb, 24, false}, {codectest::kI420, 12, true}};
    for (uint32_t index : {0u, 1u}) {
        const VCodecTable t = TableOf(dec, index);
        for (const Case& c : decCases) {
            BITMAPINFOHEADER f = codectest::Format(320, 240, c.compression, c.bits);
            testing::internal::CaptureStderr();
            EXPECT_EQ(nullptr, t._DllDecOpen(reinterpret_cast<HWND>(0x1234), &f));
            const std::string out = testing::internal::GetCapturedStderr();
            // Other text may surround these messages, so the log is searched rather than matched
            // from its start.
            if (c.reachesSession) {
                EXPECT_NE(std::string::npos, out.find(sessionError + "pipe_decode\t")) << out;
            } else {
                EXPECT_NE(std::string::npos, out.find("Not support csp converter.\n")) << out;
                // No error code in the log shows that the refusal came before a session was tried.
                EXPECT_EQ(std::string::npos, out.find("Return on error")) << out;
            }
        }
    }
}

}  // namespace
