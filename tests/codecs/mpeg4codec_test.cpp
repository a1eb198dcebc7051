// The MPEG-4 codec of Kvpixpipe over the Corvalen stand-in, through the
// host's loader, against bare xvidcore and the converter.
#include "mpeg4codec.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <xvid.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/codectestutil.h"
#include "corvalen/volheader.h"
#include "imgconverter.h"
#include "medley/codecmodule.h"
#include "support/scratchpath.h"
#include "velmora_test_paths.h"

namespace {

using codectest::Format;
using codectest::kI420;
using codectest::MovingI420;
using codectest::Params;

// Loads the codec library for each test and takes the table at index 1, the MPEG-4 codec. The
// entries of the table point into that library, so it must stay loaded for as long as a test calls
// them.
class Mpeg4Codec : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test calls through an
        // empty table.
        ASSERT_TRUE(m_module.Load(testpaths::BinDir("/codecs/Kvpixpipe.so"))) << m_module.error();
        m_t = m_module.table(1);
    }

    // Encodes n moving frames; returns the compressed frames.
    std::vector<std::vector<uint8_t>> Encode(VCodecHandle enc, int w, int h, int n, std::vector<bool>* keys) {
        std::vector<std::vector<uint8_t>> out;
        // One buffer of the raw picture's size serves all frames, so each compressed frame is
        // copied out before the next call overwrites it.
        std::vector<uint8_t> buf(w * h * 3 / 2);
        for (int i = 0; i < n; ++i) {
            std::vector<uint8_t> pic = MovingI420(w, h, i);
            VCodecFrame f{};
            f.data = pic.data();
            f.dataLength = static_cast<int32_t>(pic.size());
            f.output = buf.data();
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded by hand. The frames encoded so far are returned, and a caller that indexes
            // by frame number has to check the count first.
            if (m_t._DllEncode(enc, &f) != 1) {
                ADD_FAILURE() << "frame " << i;
                return out;
            }
            // On return outputLength holds the number of compressed bytes, and only that part of
            // the buffer belongs to the frame.
            out.emplace_back(buf.begin(), buf.begin() + f.outputLength);
            if (keys) keys->push_back(f.keyFrame);
        }
        return out;
    }

    medley::CodecModule m_module;
    VCodecTable m_t{};
};

TEST_F(Mpeg4Codec, CorvalenFillsItsEightEntries) {
    void* lib = dlopen(testpaths::BinDir("/codecs/Corvalen.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, lib);
    auto fill = reinterpret_cast<PFN_KvVCodec>(dlsym(lib, kCorvalenExport));
    ASSERT_NE(nullptr, fill);
    // The table starts zeroed, so an entry that the library leaves unfilled stays null and is
    // found below.
    CorvalenTable t{};
    EXPECT_EQ(0, fill(&t));
    const void* const entries[] = {reinterpret_cast<void*>(t.getInfo),  reinterpret_cast<void*>(t.encOpen),
                                   reinterpret_cast<void*>(t.encode),   reinterpret_cast<void*>(t.encReset),
                                   reinterpret_cast<void*>(t.encClose), reinterpret_cast<void*>(t.decOpen),
                                   reinterpret_cast<void*>(t.decode),   reinterpret_cast<void*>(t.decClose)};
    for (const void* e : entries) EXPECT_NE(nullptr, e);
    // The entries point into the library and are dead after this call, so the checks come first.
    dlclose(lib);
}

TEST_F(Mpeg4Codec, RoundTripKeepsKeyFramesAndQuality) {
    // 360 is not a multiple of 16, so its last row of macroblocks reaches beyond the picture. The
    // other two sizes divide evenly.
    const int sizes[][2] = {{176, 144}, {640, 360}, {1280, 720}};
    const int keyInterval = 25;
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        BITMAPINFOHEADER in = Format(w, h, kI420, 12);
        VEncParams p = Params(kRateControlQuality, 30, 80, 0, keyInterval);
        VCodecHandle enc = m_t._DllEncOpen(&p, &in);
        ASSERT_NE(nullptr, enc) << w;
        std::vector<bool> keys;
        const auto frames = Encode(enc, w, h, 60, &keys);
        m_t._DllEncClose(enc);
        // This also guards the decode loop, which indexes frames and keys up to 59.
        ASSERT_EQ(60u, frames.size());

        BITMAPINFOHEADER out = Format(w, h, kI420, 12);
        VCodecHandle dec = m_t._DllDecOpen(nullptr, &out);
        ASSERT_NE(nullptr, dec);
        std::vector<uint8_t> pic(out.biSizeImage);
        // The minima start at 99, above the limits at the end, and keep the worst frame of each
        // plane, so one bad frame cannot be hidden by good ones.
        double worstY = 99, worstU = 99, worstV = 99;
        for (int i = 0; i < 60; ++i) {
            // With an interval of 25 the key frames must be exactly 0, 25 and 50.
            EXPECT_EQ(i % keyInterval == 0, keys[i]) << w << " frame " << i;
            ASSERT_GE(frames[i].size(), 4u);
            // Every compressed frame has to begin with the start code prefix 0, 0, 1; the size
            // check before this keeps the reads inside the frame.
            EXPECT_EQ(0, frames[i][0]);
            EXPECT_EQ(0, frames[i][1]);
            EXPECT_EQ(1, frames[i][2]);
            VCodecFrame f{};
            f.data = const_cast<uint8_t*>(frames[i].data());
            f.dataLength = static_cast<int32_t>(frames[i].size());
            f.output = pic.data();
            // outputLength works in both directions: the capacity of the buffer going in, the size
            // of the decoded picture coming back. It has to be set again for each frame.
            f.outputLength = static_cast<int32_t>(pic.size());
            ASSERT_EQ(1, m_t._DllDecode(dec, &f, 0)) << w << " frame " << i;
            EXPECT_EQ(static_cast<int32_t>(out.biSizeImage), f.outputLength);
            // The source picture is a function of its size and index, so it is made again here
            // instead of being kept from the encoding.
            const std::vector<uint8_t> ref = MovingI420(w, h, i);
            const size_t ys = static_cast<size_t>(w) * h, cs = ys / 4;
            worstY = std::min(worstY, codectest::Psnr(ref.data(), pic.data(), ys));
            worstU = std::min(worstU, codectest::Psnr(ref.data() + ys, pic.data() + ys, cs));
            worstV = std::min(worstV, codectest::Psnr(ref.data() + ys + cs, pic.data() + ys + cs, cs));
        }
        m_t._DllDecClose(dec);
        EXPECT_GE(worstY, 30.0) << w;
        EXPECT_GE(worstU, 32.0) << w;
        EXPECT_GE(worstV, 32.0) << w;
    }
}

TEST_F(Mpeg4Codec, ConstantBitrateStaysNearTheTarget) {
    // 300 frames at 30 per second are 10 seconds, so the target amounts to 1,250,000 bytes. The 20
    // percent margin allows from 1,000,000 to 1,500,000.
    const int w = 640, h = 360, fps = 30, n = 300, target = 1000000;
    BITMAPINFOHEADER in = Format(w, h, kI420, 12);
    VEncParams p = Params(kRateControlBitrate, fps, 0, target, 300);
    VCodecHandle enc = m_t._DllEncOpen(&p, &in);
    ASSERT_NE(nullptr, enc);
    size_t bytes = 0;
    for (const auto& f : Encode(enc, w, h, n, nullptr)) bytes += f.size();
    m_t._DllEncClose(enc);
    // Bytes times 8 over the running time gives bits per second, averaged over the whole clip;
    // short peaks are not judged.
    const double bitrate = bytes * 8.0 / (n / static_cast<double>(fps));
    EXPECT_NEAR(target, bitrate, target * 0.2);
}

// A bare xvidcore decode of the same bytes into I420.
std::vector<std::vector<uint8_t>> BareDecode(const std::vector<std::vector<uint8_t>>& frames, int w, int h) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = w;
    create.height = h;
    xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
    std::vector<std::vector<uint8_t>> out;
    for (const auto& fr : frames) {
        std::vector<uint8_t> in(fr);
        // The 32 zero bytes give the bit reader something to look ahead into at the end of the
        // frame. They are not counted in the length, which is taken from the frame as it came.
        in.resize(in.size() + 32, 0);
        std::vector<uint8_t> pic(w * h * 3 / 2);
        uint8_t* p = in.data();
        int left = static_cast<int>(fr.size());
        // One call may consume only a header and give no picture, so the loop goes on with the
        // remaining bytes until a call reports a picture type above 0, uses nothing or fails.
        while (left > 0) {
            xvid_dec_frame_t f{};
            f.version = XVID_VERSION;
            // Low delay makes xvidcore hand out each picture at once instead of holding it back
            // for reordering, so frame i of the input gives picture i.
            f.general = XVID_LOWDELAY;
            f.bitstream = p;
            f.length = left;
            f.output.csp = XVID_CSP_I420;
            f.output.plane[0] = pic.data();
            f.output.stride[0] = w;
            xvid_dec_stats_t st{};
            st.version = XVID_VERSION;
            const int used = xvid_decore(create.handle, XVID_DEC_DECODE, &f, &st);
            if (used <= 0) break;
            p += used;
            left -= used;
            if (st.type > 0) break;
        }
        // One picture is added for each input frame, whatever the loop got out of it, so the
        // indexes of the two lists stay equal.
        out.push_back(pic);
    }
    xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    return out;
}

TEST_F(Mpeg4Codec, OutputFormatsEqualBareXvidcoreAndTheConverter) {
    const int w = 176, h = 144;
    BITMAPINFOHEADER in = Format(w, h, kI420, 12);
    // An interval of 10 over 12 frames puts key frames at 0 and 10, so the comparison covers key
    // frames, the frames that depend on them and the change between the two.
    VEncParams p = Params(kRateControlQuality, 30, 70, 0, 10);
    VCodecHandle enc = m_t._DllEncOpen(&p, &in);
    ASSERT_NE(nullptr, enc);
    const auto frames = Encode(enc, w, h, 12, nullptr);
    m_t._DllEncClose(enc);
    const auto bare = BareDecode(frames, w, h);

    struct Case {
        const char* name;
        DWORD compression;
        int bits;
    };
    const Case cases[] = {{"I420", kI420, 12},
                          {"YUY2", MakeFourCC('Y', 'U', 'Y', '2'), 16},
                          {"RGB24", kBiRgb, 24},
                          {"RGB32", kBiRgb, 32}};
    for (const Case& c : cases) {
        BITMAPINFOHEADER out = Format(w, h, c.compression, c.bits);
        VCodecHandle dec = m_t._DllDecOpen(nullptr, &out);
        ASSERT_NE(nullptr, dec) << c.name;
        GRAINImageFilter::CImgConverter conv;
        // The reference follows the same route as the codec should: the bare I420 picture goes
        // through a converter set up from I420 to the output format.
        ASSERT_EQ(1, conv.Setup(&in, &out, false));
        for (size_t i = 0; i < frames.size(); ++i) {
            std::vector<uint8_t> pic(out.biSizeImage), expect(out.biSizeImage);
            VCodecFrame f{};
            f.data = const_cast<uint8_t*>(frames[i].data());
            f.dataLength = static_cast<int32_t>(frames[i].size());
            f.output = pic.data();
            f.outputLength = static_cast<int32_t>(pic.size());
            ASSERT_EQ(1, m_t._DllDecode(dec, &f, 0)) << c.name << " " << i;
            EXPECT_EQ(static_cast<int32_t>(out.biSizeImage), f.outputLength) << c.name;
            if (c.compression == kI420) {
                expect = bare[i];
            } else {
                // The strides are given outright: 176 pixels make rows of 352, 528 or 704 bytes at
                // 16, 24 and 32 bits.
                ASSERT_EQ(1, conv.Convert(bare[i].data(), static_cast<uint32_t>(bare[i].size()), w, expect.data(),
                                          out.biSizeImage, w * (c.bits / 8)));
            }
            // An exact match can be demanded because both sides decode the same compressed bytes
            // with xvidcore; no encoder loss enters the comparison.
            EXPECT_EQ(expect, pic) << c.name << " frame " << i;
        }
        m_t._DllDecClose(dec);
    }
}

TEST_F(Mpeg4Codec, AStreamOfAnotherSizeOrASmallBufferGivesZero) {
    BITMAPINFOHEADER big = Format(352, 288, kI420, 12);
    VEncParams p = Params(kRateControlQuality, 30, 70, 0, 10);
    VCodecHandle enc = m_t._DllEncOpen(&p, &big);
    ASSERT_NE(nullptr, enc);
    const auto frames = Encode(enc, 352, 288, 3, nullptr);
    m_t._DllEncClose(enc);

    BITMAPINFOHEADER small = Format(176, 144, kI420, 12);
    VCodecHandle dec = m_t._DllDecOpen(nullptr, &small);
    ASSERT_NE(nullptr, dec);
    // Room for the small picture and a guard behind it that must stay.
    std::vector<uint8_t> pic(small.biSizeImage + 4096, 0xC3);
    // All three frames must be refused: the first with its header for 352x288 and also the later
    // ones, after the decoder has turned the first away.
    for (const auto& fr : frames) {
        VCodecFrame f{};
        f.data = const_cast<uint8_t*>(fr.data());
        f.dataLength = static_cast<int32_t>(fr.size());
        f.output = pic.data();
        f.outputLength = static_cast<int32_t>(small.biSizeImage);
        EXPECT_EQ(0, m_t._DllDecode(dec, &f, 0));
    }
    // The check starts behind the small picture. The picture area itself is not examined, so a
    // refused decode is only required to stay within the stated capacity.
    for (size_t i = small.biSizeImage; i < pic.size(); ++i) ASSERT_EQ(0xC3, pic[i]) << i;
    m_t._DllDecClose(dec);

    VCodecHandle same = m_t._DllDecOpen(nullptr, &big);
    std::vector<uint8_t> room(big.biSizeImage);
    VCodecFrame f{};
    f.data = const_cast<uint8_t*>(frames[0].data());
    f.dataLength = static_cast<int32_t>(frames[0].size());
    f.output = room.data();
    // One byte less than the picture needs must be refused, although the vector behind it is large
    // enough: the decoder has to go by the number.
    f.outputLength = static_cast<int32_t>(big.biSizeImage) - 1;
    EXPECT_EQ(0, m_t._DllDecode(same, &f, 0)) << "outputLength is the capacity";
    // The capacity is written again because the field may have been changed by the call. The same
    // handle must then decode the same frame, so the refusal left it usable.
    f.outputLength = static_cast<int32_t>(big.biSizeImage);
    EXPECT_EQ(1, m_t._DllDecode(same, &f, 0));
    m_t._DllDecClose(same);
}

// Bits written most significant first, for hand-made VOL headers.
struct BitWriter {
    std::vector<uint8_t> bytes;
    // Number of bits written so far; count % 8 is the position of the next bit within the last
    // byte.
    int count = 0;
    // Writes the lowest n bits of v, highest first; bits above n are dropped. Put(0, 1) followed
    // by Put(1, 8) gives the bytes 0x00 and 0x80, because the ninth bit opens a new byte. Unused
    // bits of the last byte are zero.
    void Put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i, ++count) {
            if (count % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
        }
    }
};

struct VolCase {
    const char* name;
    bool identifier, extendedPar, control, vbv, fixedRate;
    uint32_t shape, resolution;
    int width, height;
    bool announces;  // false: no size in the header
};

// The VOL header after its start code, with the optional fields as asked.
std::vector<uint8_t> VolHeader(const VolCase& c) {
    // The fields have no fixed offsets: each optional one that is present moves all that follow. A
    // reader that skips one by the wrong number of bits therefore gets a wrong width and height.
    BitWriter b;
    b.Put(0, 1);
    b.Put(1, 8);
    b.Put(c.identifier, 1);
    if (c.identifier) b.Put(0x2 << 3 | 1, 7);  // verid 2, priority 1
    // The value 15 announces an explicit pixel aspect of 16 more bits; the value 1 has nothing
    // behind it.
    b.Put(c.extendedPar ? 15 : 1, 4);
    if (c.extendedPar) b.Put(0xABCD, 16);
    b.Put(c.control, 1);
    if (c.control) {
        b.Put(1 << 1 | 1, 3);
        b.Put(c.vbv, 1);
        // The 79 bits follow an uneven pattern, one set bit in three, so a reader that skips too
        // few or too many of them lands on bits that disturb the later fields.
        if (c.vbv)
            for (int i = 0; i < 79; ++i) b.Put(i % 3 == 0, 1);
    }
    b.Put(c.shape, 2);
    // Grayscale shape carries 4 more bits, but only in a header whose identifier gives a version
    // other than 1.
    if (c.shape == 3 && c.identifier) b.Put(0xF, 4);
    b.Put(1, 1);
    b.Put(c.resolution, 16);
    b.Put(1, 1);
    b.Put(c.fixedRate, 1);
    // The width of this field depends on the resolution. Fifteen bits fit 30000, which lies
    // between 16384 and 32768; smaller resolutions with a fixed rate need fewer bits, so a new
    // case of that kind cannot use this function as it stands.
    if (c.fixedRate) b.Put(0x7FFF, 15);  // resolution 30000 takes 15 bits
    // Only a rectangular shape carries a size here, with a marker bit before, between and after
    // the two numbers. Thirteen bits limit each to 8191.
    if (c.shape == 0) {
        b.Put(1, 1);
        b.Put(static_cast<uint32_t>(c.width), 13);
        b.Put(1, 1);
        b.Put(static_cast<uint32_t>(c.height), 13);
        b.Put(1, 1);
    }
    b.Put(0, 8);
    return b.bytes;
}

TEST(Mpeg4VolHeader, SizesAreReadAsXvidcoreWritesThemAndWithEveryOptionalField) {
    // Known answers from xvidcore's own encoder: its first frame starts with
    // the VOL header.
    for (const auto& s : std::vector<std::pair<int, int>>{{176, 144}, {352, 288}, {640, 360}, {1280, 720}}) {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
        xvid_enc_create_t c{};
        c.version = XVID_VERSION;
        c.width = s.first;
        c.height = s.second;
        c.fincr = 1;
        c.fbase = 30;
        ASSERT_GE(xvid_encore(nullptr, XVID_ENC_CREATE, &c, nullptr), 0);
        std::vector<uint8_t> pic = MovingI420(s.first, s.second, 0), out(pic.size() + 65536);
        xvid_enc_frame_t f{};
        f.version = XVID_VERSION;
        f.input.csp = XVID_CSP_I420;
        f.input.plane[0] = pic.data();
        f.input.stride[0] = s.first;
        f.type = XVID_TYPE_IVOP;
        f.quant = 8;
        f.bitstream = out.data();
        f.length = static_cast<int>(out.size());
        const int n = xvid_encore(c.handle, XVID_ENC_ENCODE, &f, nullptr);
        xvid_encore(c.handle, XVID_ENC_DESTROY, nullptr, nullptr);
        ASSERT_GT(n, 0);
        size_t at = 0;
        // Finds the first start code from 0x20 to 0x2F; the mask ignores the low four bits, which
        // number the layer. The first condition keeps all four reads within the n bytes that were
        // written.
        while (at + 4 <= static_cast<size_t>(n) &&
               !(out[at] == 0 && out[at + 1] == 0 && out[at + 2] == 1 && (out[at + 3] & 0xF0) == 0x20))
            ++at;
        // If no start code was found, at has gone past n - 4 and this fails. It also demands at
        // least one byte behind the code, which is where the header reader starts.
        ASSERT_LT(at + 4, static_cast<size_t>(n)) << s.first;
        int w = 0, h = 0;
        ASSERT_TRUE(corvalen::ReadVolSize(out.data() + at + 4, n - at - 4, &w, &h)) << s.first;
        EXPECT_EQ(s.first, w);
        EXPECT_EQ(s.second, h);
        // Unlike ReadVolSize, this takes the whole frame and looks for the start code itself.
        EXPECT_TRUE(corvalen::VolSizesMatch(out.data(), n, s.first, s.second));
        EXPECT_FALSE(corvalen::VolSizesMatch(out.data(), n, s.first, s.second + 16));
    }
    // Later checks pick cases[0] and cases[4] by position, the plain header and the one of
    // 8000x8000, so new rows belong at the end. 8191 is the largest number that 13 bits hold.
    const VolCase cases[] = {
        {"plain", false, false, false, false, false, 0, 30, 640, 360, true},
        {"object layer identifier", true, false, false, false, false, 0, 30, 352, 288, true},
        {"extended pixel aspect", false, true, false, false, false, 0, 25, 1280, 720, true},
        {"control parameters", false, false, true, false, false, 0, 30, 176, 144, true},
        {"vbv parameters", false, false, true, true, false, 0, 30, 8000, 8000, true},
        {"fixed rate", false, false, false, false, true, 0, 30000, 8191, 2, true},
        {"every field", true, true, true, true, true, 0, 30000, 720, 576, true},
        {"resolution 1", false, false, false, false, true, 0, 1, 320, 240, true},
        {"binary shape", false, false, false, false, false, 1, 30, 640, 360, false},
        {"grayscale shape", true, false, false, false, false, 3, 30, 640, 360, false},
    };
    for (const VolCase& c : cases) {
        // resolution 1 takes one bit of increment: rewrite the fixed rate's 15.
        VolCase k = c;
        std::vector<uint8_t> header = VolHeader(k);
        // The fields are those of a plain header in the same order. The 15 bits that VolHeader
        // writes for a fixed rate would push width and height 14 bits too far back.
        if (k.resolution == 1) {
            BitWriter b;
            b.Put(0, 1);
            b.Put(1, 8);
            b.Put(0, 1);
            b.Put(1, 4);
            b.Put(0, 1);
            b.Put(0, 2);
            b.Put(1, 1);
            b.Put(1, 16);
            b.Put(1, 1);
            b.Put(1, 1);
            b.Put(1, 1);  // one bit of fixed_vop_time_increment
            b.Put(1, 1);
            b.Put(static_cast<uint32_t>(k.width), 13);
            b.Put(1, 1);
            b.Put(static_cast<uint32_t>(k.height), 13);
            b.Put(1, 1);
            header = b.bytes;
        }
        int w = 0, h = 0;
        EXPECT_EQ(k.announces, corvalen::ReadVolSize(header.data(), header.size(), &w, &h)) << k.name;
        // The size is compared only where the header has one; for the other shapes it is enough
        // that the reader reports none.
        if (k.announces) {
            EXPECT_EQ(k.width, w) << k.name;
            EXPECT_EQ(k.height, h) << k.name;
        }
    }
    int w = 0, h = 0;
    const std::vector<uint8_t> whole = VolHeader(cases[0]);
    // Five bytes are 40 bits. In the plain header 36 bits and a marker come before the width, so
    // the data ends 3 bits into the width.
    EXPECT_FALSE(corvalen::ReadVolSize(whole.data(), 5, &w, &h)) << "the bytes end before the height";
    // Start codes at the very ends of a frame, and one of another size behind
    // a false start.
    const uint8_t ends[] = {0, 0, 1, 0x20};
    // A start code with nothing behind it, or one cut before its last byte, announces no size and
    // so contradicts none: the answer is true for any size asked.
    EXPECT_TRUE(corvalen::VolSizesMatch(ends, sizeof(ends), 640, 360));
    EXPECT_TRUE(corvalen::VolSizesMatch(ends, 3, 640, 360));
    // The bytes begin with 1, 0, 1, which only resembles a start code, then comes a real code of
    // another kind, 0xB6, and last a layer code with the highest number, 0x2F. The search has to
    // pass the first two and still read the header behind the third.
    std::vector<uint8_t> other = {1, 0, 1, 0, 0, 1, 0xB6, 0, 0, 1, 0x2F};
    const std::vector<uint8_t> big = VolHeader(cases[4]);
    other.insert(other.end(), big.begin(), big.end());
    EXPECT_FALSE(corvalen::VolSizesMatch(other.data(), other.size(), 640, 360));
    EXPECT_TRUE(corvalen::VolSizesMatch(other.data(), other.size(), 8000, 8000));
}

TEST_F(Mpeg4Codec, AHugeAnnouncedSizeGivesZeroAndTheStreamComesBackAtItsOwnSize) {
    BITMAPINFOHEADER in = Format(176, 144, kI420, 12);
    // An interval of 2 makes frames 0 and 2 key frames and leaves frame 1 dependent on frame 0,
    // which the sequence of decodes below relies on.
    VEncParams p = Params(kRateControlQuality, 30, 70, 0, 2);
    VCodecHandle enc = m_t._DllEncOpen(&p, &in);
    ASSERT_NE(nullptr, enc);
    std::vector<bool> keys;
    const auto frames = Encode(enc, 176, 144, 3, &keys);
    m_t._DllEncClose(enc);
    ASSERT_EQ(3u, frames.size());
    ASSERT_TRUE(keys[2]);

    VolCase huge{"huge", false, false, false, false, false, 0, 30, 8191, 8191, true};
    // The bytes are a layer start code, a header announcing 8191x8191 and then the data of an
    // ordinary frame, so the only thing wrong with them is the size.
    std::vector<uint8_t> hostile = {0, 0, 1, 0x20};
    const std::vector<uint8_t> header = VolHeader(huge);
    hostile.insert(hostile.end(), header.begin(), header.end());
    hostile.insert(hostile.end(), frames[1].begin(), frames[1].end());

    VCodecHandle dec = m_t._DllDecOpen(nullptr, &in);
    ASSERT_NE(nullptr, dec);
    std::vector<uint8_t> pic(in.biSizeImage);
    // All calls share one decoder and one picture buffer. The capacity is set again each time,
    // because the decoder writes its result into the same field.
    auto decode = [&](const std::vector<uint8_t>& bytes) {
        VCodecFrame f{};
        f.data = const_cast<uint8_t*>(bytes.data());
        f.dataLength = static_cast<int32_t>(bytes.size());
        f.output = pic.data();
        f.outputLength = static_cast<int32_t>(in.biSizeImage);
        return m_t._DllDecode(dec, &f, 0);
    };
    // The order of these four calls is the test. The decoder remembers a refused header: the
    // dependent frame after it is turned away as well, although it announces no size, until a key
    // frame brings a header that fits.
    EXPECT_EQ(1, decode(frames[0]));
    EXPECT_EQ(0, decode(hostile));
    EXPECT_EQ(0, decode(frames[1])) << "no VOL header of the open size since";
    EXPECT_EQ(1, decode(frames[2])) << "the key frame's VOL header announces the open size";
    m_t._DllDecClose(dec);
}

TEST_F(Mpeg4Codec, OpensRefuseWhatTheyCannotServe) {
    BITMAPINFOHEADER in = Format(640, 480, kI420, 12);
    VEncParams zeroFps = Params(kRateControlAdaptive, 0, 0, 768000, 30);
    // Only the frame rate is unusable in this call. The adaptive parameters below have a valid
    // one, so there the zero width alone causes the refusal.
    EXPECT_EQ(nullptr, m_t._DllEncOpen(&zeroFps, &in)) << "fps 0 would divide by zero";
    BITMAPINFOHEADER zeroWidth = Format(0, 480, kI420, 12);
    VEncParams adaptive = Params(kRateControlAdaptive, 30, 0, 768000, 30);
    EXPECT_EQ(nullptr, m_t._DllEncOpen(&adaptive, &zeroWidth));
    BITMAPINFOHEADER unknown = Format(176, 144, MakeFourCC('H', '2', '6', '4'), 12);
    EXPECT_EQ(nullptr, m_t._DllDecOpen(nullptr, &unknown)) << "no converter for the format";
}

// The library's encoder open, watched: the quality it is given.
int g_seenQuality = -1;
// Must be set before SpyEncOpen goes into the table, as the spy calls through it.
PFN_DllEncOpen g_realEncOpen = nullptr;
// Has the signature of the entry it replaces. It notes the quality and passes the call on, so the
// codec receives a real encoder that it can close.
VCodecHandle WINAPI SpyEncOpen(VEncParams* params, BITMAPINFOHEADER* format) {
    g_seenQuality = params->quality;
    return g_realEncOpen(params, format);
}

TEST(Mpeg4CodecInProcess, AdaptiveRateHandsTheControllerQualityToTheLibrary) {
    ASSERT_TRUE(pixpipe::BindMpeg4Library(testpaths::BinDir("/codecs/").c_str()));
    // This is a reference to the table the codec calls through, not a copy; an entry replaced here
    // takes effect for the codec.
    CorvalenTable& lib = pixpipe::Mpeg4LibraryTable();
    ASSERT_NE(nullptr, lib.encOpen);
    g_realEncOpen = lib.encOpen;
    lib.encOpen = SpyEncOpen;
    const VCodecTable& t = pixpipe::Mpeg4CodecTable();
    BITMAPINFOHEADER in = Format(640, 480, kI420, 12);
    struct Case {
        int rateControl;
        int quality;
        int expected;
    };
    // The adaptive mode must give the library 40 in place of the caller's 77, while the other two
    // modes pass the caller's quality on.
    const Case cases[] = {{kRateControlAdaptive, 77, 40}, {kRateControlQuality, 77, 77}, {kRateControlBitrate, 77, 77}};
    for (const Case& c : cases) {
        VEncParams p = Params(c.rateControl, 30, c.quality, 768000, 30);
        // Reset for each case, so a value left by the previous one cannot pass for a new call.
        g_seenQuality = -1;
        VCodecHandle enc = t._DllEncOpen(&p, &in);
        ASSERT_NE(nullptr, enc);
        EXPECT_EQ(c.expected, g_seenQuality) << c.rateControl;
        EXPECT_EQ(77, p.quality) << "the caller's record is not changed";
        t._DllEncClose(enc);
    }
    // The real entry goes back before the library is unbound, and the last check shows that
    // unbinding clears the table.
    lib.encOpen = g_realEncOpen;
    pixpipe::UnbindMpeg4Library();
    EXPECT_EQ(nullptr, pixpipe::Mpeg4LibraryTable().encOpen);
}

TEST(Mpeg4CodecAlone, WithoutCorvalenTheOpensFailAndTwoCodecsRemain) {
    const std::string folder = testsupport::MakeScratchDir("velmora-pixpipe");
    ASSERT_FALSE(folder.empty());
    // The codec library is copied alone into a fresh folder, so Corvalen is not beside it when it
    // is loaded.
    const std::string lone = folder + "/Kvpixpipe.so";
    {
        // The inner block closes both streams at its end, so the copy is completely written before
        // the loader opens it.
        std::ifstream from(testpaths::BinDir("/codecs/Kvpixpipe.so"), std::ios::binary);
        std::ofstream to(lone, std::ios::binary);
        to << from.rdbuf();
    }
    medley::CodecModule m;
    ASSERT_TRUE(m.Load(lone)) << m.error();
    // The module still loads and counts two codecs. Its table at index 1 can still be called, but
    // both opens must return null.
    EXPECT_EQ(2, m.count());
    BITMAPINFOHEADER in = Format(176, 144, kI420, 12);
    VEncParams p = Params(kRateControlQuality, 30, 80, 0, 30);
    EXPECT_EQ(nullptr, m.table(1)._DllEncOpen(&p, &in));
    EXPECT_EQ(nullptr, m.table(1)._DllDecOpen(nullptr, &in));
    // The library is unloaded before its file is removed, and the file goes before the folder,
    // because rmdir removes only an empty one.
    m.Unload();
    std::remove(lone.c_str());
    rmdir(folder.c_str());
}

}  // namespace
