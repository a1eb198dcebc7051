// The picture format converter: known colours, every format to I420 and
// back, the libyuv path against bare libyuv, and hostile lengths.
#include "imgconverter.h"

#include <gtest/gtest.h>
#include <libyuv.h>
#include <xvid.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/codectestutil.h"

namespace {

using codectest::Format;
using codectest::kI420;
using GRAINImageFilter::CImgConverter;

// The whole buffer starts out as y and the two chroma planes are then overwritten. With an odd
// height the chroma rows round down: 4x5 gives 30 bytes, 20 of luma and 4 each of U and V, and the
// last two bytes stay at y.
std::vector<uint8_t> SolidI420(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3 / 2, y);
    std::memset(p.data() + w * h, u, (w / 2) * (h / 2));
    std::memset(p.data() + w * h + (w / 2) * (h / 2), v, (w / 2) * (h / 2));
    return p;
}

// The strides come from the two headers and the lengths from the vectors, so dst must have its
// final size before the call. Tests that need other strides or lengths call the converter's own
// Convert instead.
int Convert(CImgConverter& c, const BITMAPINFOHEADER& sf, const std::vector<uint8_t>& src, const BITMAPINFOHEADER& df,
            std::vector<uint8_t>& dst) {
    const int ss = GRAINImageFilter::DefaultStride(sf), ds = GRAINImageFilter::DefaultStride(df);
    return c.Convert(src.data(), static_cast<uint32_t>(src.size()), ss, dst.data(), static_cast<uint32_t>(dst.size()),
                     ds);
}

TEST(ImgConverter, Bt601StudioRangeKnownColours) {
    struct Case {
        uint8_t y, u, v;
        int r, g, b;
    };
    // The third case is saturated red: 1.164 * (81 - 16) + 1.596 * (240 - 128) is about 254 for
    // red, while green and blue come out near zero.
    const Case cases[] = {{16, 128, 128, 0, 0, 0}, {235, 128, 128, 255, 255, 255}, {81, 90, 240, 255, 0, 0}};
    for (const int bits : {24, 32}) {
        for (const Case& k : cases) {
            const BITMAPINFOHEADER sf = Format(4, 4, kI420, 12), df = Format(4, 4, kBiRgb, bits);
            CImgConverter c;
            ASSERT_EQ(1, c.Setup(&sf, &df, false));
            std::vector<uint8_t> out(df.biSizeImage);
            ASSERT_EQ(1, Convert(c, sf, SolidI420(4, 4, k.y, k.u, k.v), df, out));
            // Pixels can be walked without regard to rows: 4 pixels take 12 or 16 bytes, both
            // multiples of 4, so no row has padding. The picture is one colour, so the bottom-up
            // order does not matter either.
            for (size_t px = 0; px < 16; ++px) {
                const uint8_t* p = out.data() + px * (bits / 8);
                // The bytes of an RGB pixel lie in memory as blue, green, red. The tolerance of 2
                // leaves room for the rounding of integer colour arithmetic.
                EXPECT_NEAR(k.b, p[0], 2) << bits << " " << int(k.y);
                EXPECT_NEAR(k.g, p[1], 2) << bits << " " << int(k.y);
                EXPECT_NEAR(k.r, p[2], 2) << bits << " " << int(k.y);
            }
        }
    }
}

TEST(ImgConverter, RgbIsWrittenBottomUpAndAnOddHeightConvertsTheEvenRows) {
    // 4x5: picture rows 0-1 white, 2-3 black; row 4 is the odd one.
    const int w = 4, h = 5;
    // All rows start as black (luma 16, neutral chroma); the next line turns the first two to
    // white, so that each chroma row covers two luma rows of one colour.
    std::vector<uint8_t> src = SolidI420(w, h, 16, 128, 128);
    std::memset(src.data(), 235, 2 * w);
    const BITMAPINFOHEADER sf = Format(w, h, kI420, 12), df = Format(w, h, kBiRgb, 24);
    CImgConverter c;
    ASSERT_EQ(1, c.Setup(&sf, &df, false));
    // The fill value is neither black nor white, so a row that the converter never wrote can be
    // told from one it did write.
    std::vector<uint8_t> out(df.biSizeImage, 0x77);
    ASSERT_EQ(1, Convert(c, sf, src, df, out));
    const int stride = GRAINImageFilter::DefaultStride(df);
    // Memory row 4 is the picture's top row, row 0 its untouched odd bottom row.
    EXPECT_NEAR(255, out[4 * stride], 2);
    // Picture row r lands in memory row h - 1 - r, so the second white row, r = 1, is at 5 - 1 - 1
    // = 3 and the black rows are at 2 and 1.
    EXPECT_NEAR(255, out[3 * stride], 2);
    EXPECT_NEAR(0, out[2 * stride], 2);
    EXPECT_NEAR(0, out[1 * stride], 2);
    EXPECT_EQ(0x77, out[0]);
}

TEST(ImgConverter, YV12CarriesVBeforeU) {
    const BITMAPINFOHEADER sf = Format(4, 4, kI420, 12), df = Format(4, 4, MakeFourCC('Y', 'V', '1', '2'), 12);
    CImgConverter c;
    ASSERT_EQ(1, c.Setup(&sf, &df, false));
    // A 4x4 picture takes 16 luma bytes and two chroma planes of 4, 24 in all, so the chroma
    // planes begin at offsets 16 and 20. U and V differ here so that a wrong order shows.
    std::vector<uint8_t> out(24);
    ASSERT_EQ(1, Convert(c, sf, SolidI420(4, 4, 50, 60, 70), df, out));
    EXPECT_EQ(50, out[0]);
    EXPECT_EQ(70, out[16]);  // V first
    EXPECT_EQ(60, out[20]);
}

struct RoundTrip {
    const char* name;
    DWORD compression;
    int bits;
    int tolerance;  // largest difference of a luma sample after the trip
};

// Each format is written from I420 and read back, and the result is compared with the source. The
// YUV formats must return luma exactly; the RGB ones may lose what their colour arithmetic and bit
// depth cost, so 15 bits get the widest tolerance.
TEST(ImgConverter, EveryFormatToI420AndBack) {
    const RoundTrip cases[] = {
        {"I420", kI420, 12, 0},
        {"IYUV", MakeFourCC('I', 'Y', 'U', 'V'), 12, 0},
        {"YV12", MakeFourCC('Y', 'V', '1', '2'), 12, 0},
        {"NV12", MakeFourCC('N', 'V', '1', '2'), 12, 0},
        {"NV21", MakeFourCC('N', 'V', '2', '1'), 12, 0},
        {"YUY2", MakeFourCC('Y', 'U', 'Y', '2'), 16, 0},
        {"YUYV", MakeFourCC('Y', 'U', 'Y', 'V'), 16, 0},
        {"V422", MakeFourCC('V', '4', '2', '2'), 16, 0},
        {"UYVY", MakeFourCC('U', 'Y', 'V', 'Y'), 16, 0},
        {"HDYC", MakeFourCC('H', 'D', 'Y', 'C'), 16, 0},
        {"YVYU", MakeFourCC('Y', 'V', 'Y', 'U'), 16, 0},
        {"RGB 15", kBiRgb, 15, 10},
        {"RGB 16", kBiRgb, 16, 8},
        {"bit fields 16", kBiBitfields, 16, 8},
        {"RGB 24", kBiRgb, 24, 3},
        {"RGB 32", kBiRgb, 32, 3},
        {"RGB5", MakeFourCC('R', 'G', 'B', '5'), 15, 10},
        {"RGB6", MakeFourCC('R', 'G', 'B', '6'), 16, 8},
    };
    const int w = 64, h = 48;
    // Chroma flat so that the 4:2:0 trips keep it; luma varies within what
    // RGB holds without clipping at this chroma.
    std::vector<uint8_t> src = SolidI420(w, h, 0, 110, 150);
    // Luma runs from 60 to 60 + 63 + 47 = 170, so the cast to a byte never wraps. Neighbouring
    // samples differ along rows and columns, which exposes shifted or swapped ones.
    for (int i = 0; i < w * h; ++i) src[i] = static_cast<uint8_t>(60 + (i % w) + (i / w));
    const BITMAPINFOHEADER i420 = Format(w, h, kI420, 12);
    for (const RoundTrip& k : cases) {
        BITMAPINFOHEADER other = Format(w, h, k.compression, k.bits);
        // Rows of width x bytes per pixel (multiples of 4 here).
        other.biSizeImage = static_cast<DWORD>(GRAINImageFilter::DefaultStride(other) * h);
        // The 12-bit formats hold half as many chroma bytes as luma bytes, so the size is 64 * 48
        // * 3 / 2 = 4608 instead of one stride per row.
        if (k.bits == 12) other.biSizeImage = static_cast<DWORD>(w * h * 3 / 2);
        // A converter is set up for one direction, so the way back needs its own with the two
        // headers exchanged.
        CImgConverter there, back;
        ASSERT_EQ(1, there.Setup(&i420, &other, false)) << k.name;
        ASSERT_EQ(1, back.Setup(&other, &i420, false)) << k.name;
        // The middle buffer is 16 bytes longer than the picture, and Convert is told that longer
        // length both ways. A buffer with spare room must be accepted.
        std::vector<uint8_t> mid(other.biSizeImage + 16), out(src.size());
        ASSERT_EQ(1, Convert(there, i420, src, other, mid)) << k.name;
        ASSERT_EQ(1, Convert(back, other, mid, i420, out)) << k.name;
        int worst = 0;
        // The largest single error is kept, not an average, so one wrong sample is enough to fail
        // a format whose tolerance is 0.
        for (int i = 0; i < w * h; ++i) worst = std::max(worst, std::abs(int(out[i]) - int(src[i])));
        EXPECT_LE(worst, k.tolerance) << k.name;
        int worstChroma = 0;
        for (size_t i = w * h; i < src.size(); ++i)
            worstChroma = std::max(worstChroma, std::abs(int(out[i]) - int(src[i])));
        // Chroma gets 3 more than luma, even for the YUV formats whose luma must be exact.
        EXPECT_LE(worstChroma, k.tolerance + 3) << k.name;
    }
}

TEST(ImgConverter, NV12AndNV21EqualBareLibyuv) {
    const int w = 64, h = 48;
    const std::vector<uint8_t> src = codectest::MovingI420(w, h, 3);
    const BITMAPINFOHEADER i420 = Format(w, h, kI420, 12);
    for (const bool nv21 : {false, true}) {
        const BITMAPINFOHEADER nv =
            Format(w, h, nv21 ? MakeFourCC('N', 'V', '2', '1') : MakeFourCC('N', 'V', '1', '2'), 12);
        CImgConverter c;
        ASSERT_EQ(1, c.Setup(&i420, &nv, false));
        // Checking the path as well as the bytes makes sure that libyuv did the work, as another
        // path could give equal output.
        EXPECT_EQ(CImgConverter::Path::Libyuv, c.path());
        std::vector<uint8_t> ours(src.size()), bare(src.size());
        ASSERT_EQ(1, Convert(c, i420, src, nv, ours));
        // In the contiguous source U begins at 64 * 48 = 3072 and V a quarter of the luma size
        // later, at 3840.
        const uint8_t* u = src.data() + w * h;
        const uint8_t* v = u + w * h / 4;
        // The interleaved chroma plane has stride w, not w / 2: each of its rows holds w / 2 pairs
        // of two bytes.
        if (nv21)
            libyuv::I420ToNV21(src.data(), w, u, w / 2, v, w / 2, bare.data(), w, bare.data() + w * h, w, w, h);
        else
            libyuv::I420ToNV12(src.data(), w, u, w / 2, v, w / 2, bare.data(), w, bare.data() + w * h, w, w, h);
        EXPECT_EQ(bare, ours) << (nv21 ? "NV21" : "NV12");

        CImgConverter b;
        ASSERT_EQ(1, b.Setup(&nv, &i420, false));
        std::vector<uint8_t> ours2(src.size()), bare2(src.size());
        // The way back starts from libyuv's own output, so both sides read identical input and an
        // error on the way there cannot hide one here.
        ASSERT_EQ(1, Convert(b, nv, bare, i420, ours2));
        uint8_t* du = bare2.data() + w * h;
        if (nv21)
            libyuv::NV21ToI420(bare.data(), w, bare.data() + w * h, w, bare2.data(), w, du, w / 2, du + w * h / 4,
                               w / 2, w, h);
        else
            libyuv::NV12ToI420(bare.data(), w, bare.data() + w * h, w, bare2.data(), w, du, w / 2, du + w * h / 4,
                               w / 2, w, h);
        EXPECT_EQ(bare2, ours2);
    }
}

TEST(ImgConverter, SameFormatsAreOneCopyAndAFlipReversesTheRows) {
    const int w = 16, h = 8;
    const std::vector<uint8_t> src = codectest::MovingI420(w, h, 1);
    const BITMAPINFOHEADER f = Format(w, h, kI420, 12);
    CImgConverter c;
    ASSERT_EQ(1, c.Setup(&f, &f, false));
    EXPECT_EQ(CImgConverter::Path::Copy, c.path());
    std::vector<uint8_t> out(src.size());
    ASSERT_EQ(1, Convert(c, f, src, f, out));
    EXPECT_EQ(src, out);

    // The same object is set up again with only the flip changed. It must notice this and leave
    // the copy path, as equal formats alone do not allow a plain copy when the rows have to be
    // reversed.
    ASSERT_EQ(1, c.Setup(&f, &f, true));
    EXPECT_EQ(CImgConverter::Path::Engine, c.path());
    ASSERT_EQ(1, Convert(c, f, src, f, out));
    // The first and last luma rows must have changed places. The vertical movement of the chroma
    // planes is not compared here.
    EXPECT_EQ(0, std::memcmp(out.data(), src.data() + (h - 1) * w, w));
    EXPECT_EQ(0, std::memcmp(out.data() + (h - 1) * w, src.data(), w));
}

TEST(ImgConverter, UnknownFormatsFailTheSetupAndARepeatedSetupIsKept) {
    const BITMAPINFOHEADER i420 = Format(16, 16, kI420, 12);
    const BITMAPINFOHEADER cases[] = {Format(16, 16, MakeFourCC('H', '2', '6', '4'), 12), Format(16, 16, kBiRgb, 8),
                                      Format(16, 16, MakeFourCC('Y', 'V', 'U', '9'), 9)};
    // A format can stand on either side of a conversion, so each one is tried as destination and
    // as source.
    for (const BITMAPINFOHEADER& f : cases) {
        CImgConverter c;
        EXPECT_EQ(0, c.Setup(&i420, &f, false)) << f.biCompression;
        EXPECT_EQ(0, c.Setup(&f, &i420, false)) << f.biCompression;
    }
    const BITMAPINFOHEADER nv12 = Format(16, 16, MakeFourCC('N', 'V', '1', '2'), 12);
    const BITMAPINFOHEADER yuy2 = Format(16, 16, MakeFourCC('Y', 'U', 'Y', '2'), 16);
    CImgConverter noPlanarSide;
    // NV12 and YUY2 each convert to and from I420, yet the direct pair is refused. That is not so
    // for every pair without I420: YUY2 to RGB 24 is accepted in a later test.
    EXPECT_EQ(0, noPlanarSide.Setup(&nv12, &yuy2, false));
    CImgConverter c;
    // After a failed Setup the path must read None, and the same object must still accept a good
    // pair afterwards.
    EXPECT_EQ(0, c.Setup(&i420, &cases[0], false));
    EXPECT_EQ(CImgConverter::Path::None, c.path());
    const BITMAPINFOHEADER rgb = Format(16, 16, kBiRgb, 24);
    EXPECT_EQ(1, c.Setup(&i420, &rgb, false));
    // An identical second Setup must also report success, so callers can repeat it without
    // tracking whether the formats changed.
    EXPECT_EQ(1, c.Setup(&i420, &rgb, false));
    EXPECT_EQ(CImgConverter::Path::Engine, c.path());
    const BITMAPINFOHEADER smaller = Format(8, 16, kBiRgb, 24);
    EXPECT_EQ(0, c.Setup(&i420, &smaller, false)) << "the converter does not scale";
}

TEST(ImgConverter, ShortLengthsAndStridesGiveZero) {
    const int w = 16, h = 8;
    const BITMAPINFOHEADER i420 = Format(w, h, kI420, 12), rgb = Format(w, h, kBiRgb, 24);
    const std::vector<uint8_t> src = codectest::MovingI420(w, h, 0);
    std::vector<uint8_t> dst(rgb.biSizeImage);
    struct Case {
        const char* name;
        uint32_t srcLength;
        int srcStride;
        uint32_t dstLength;
        int dstStride;
    };
    const uint32_t sl = static_cast<uint32_t>(src.size()), dl = rgb.biSizeImage;
    // Each case spoils the working call at the end of the test. The wide source stride fails
    // through its length: 18 * 8 * 3 / 2 = 216 bytes are needed and only 192 are given. The narrow
    // destination stride of 47 cannot hold a row of 48 bytes. Zero is not taken as a request for
    // the default stride.
    const Case cases[] = {
        {"short source", sl - 1, w, dl, w * 3},         {"short destination", sl, w, dl - 1, w * 3},
        {"narrow source stride", sl, w - 2, dl, w * 3}, {"narrow destination stride", sl, w, dl, w * 3 - 1},
        {"wide source stride", sl, w + 2, dl, w * 3},   {"zero strides", sl, 0, dl, 0},
        {"negative stride", sl, -w, dl, w * 3},
    };
    CImgConverter c;
    ASSERT_EQ(1, c.Setup(&i420, &rgb, false));
    for (const Case& k : cases)
        EXPECT_EQ(0, c.Convert(src.data(), k.srcLength, k.srcStride, dst.data(), k.dstLength, k.dstStride)) << k.name;
    // The converter that refused all the cases above still accepts correct arguments, which also
    // shows that the cases failed for the value they changed.
    EXPECT_EQ(1, c.Convert(src.data(), sl, w, dst.data(), dl, w * 3));
    EXPECT_EQ(0, c.Convert(nullptr, sl, w, dst.data(), dl, w * 3));
}

// xvidcore's own routine on a padded, contiguous YV12 copy of the picture
// (the top fullHeight & ~1 rows), its rows then copied into a picture of
// stride ds, bottom-up when asked; every other byte keeps fill.
std::vector<uint8_t> PaddedXvidReference(const std::vector<uint8_t>& src, int w, int fullHeight, int ss, int csp,
                                         int bpp, int ds, size_t length, bool bottomUp, uint8_t fill) {
    // The height drops to an even number and the width rises to a multiple of 16: 30 becomes 32
    // and 100 becomes 112, while 176 stays. The extra columns never reach the result.
    const int h = fullHeight & ~1, pw = (w + 15) & ~15, ps = pw * bpp;
    std::vector<uint8_t> yv12(static_cast<size_t>(pw) * h * 3 / 2 + 256, 0);
    std::vector<uint8_t> packed(static_cast<size_t>(ps) * h + 256, 0);
    // The plane offsets use the full height, not the even one: with 7 rows U starts after 7 luma
    // rows, and each chroma plane has 3 rows.
    const uint8_t* u = src.data() + static_cast<size_t>(ss) * fullHeight;
    const uint8_t* v = u + static_cast<size_t>(ss / 2) * (fullHeight / 2);
    for (int r = 0; r < h; ++r) std::memcpy(yv12.data() + r * pw, src.data() + r * ss, w);
    // V is copied straight behind the luma and U behind V, the plane order of YV12.
    for (int r = 0; r < h / 2; ++r) {
        std::memcpy(yv12.data() + pw * h + r * (pw / 2), v + r * (ss / 2), w / 2);
        std::memcpy(yv12.data() + pw * h + (pw / 2) * (h / 2) + r * (pw / 2), u + r * (ss / 2), w / 2);
    }
    xvid_gbl_convert_t c{};
    c.version = XVID_VERSION;
    c.input.csp = XVID_CSP_YV12;
    // Only plane 0 and its stride are filled in, so the chroma planes have to follow the luma
    // without a gap, as the copy above lays them out.
    c.input.plane[0] = yv12.data();
    c.input.stride[0] = pw;
    c.output.csp = csp;
    c.output.plane[0] = packed.data();
    c.output.stride[0] = ps;
    c.width = pw;
    c.height = h;
    EXPECT_EQ(0, xvid_global(nullptr, XVID_GBL_CONVERT, &c, nullptr));
    std::vector<uint8_t> out(length, fill);
    // Only w * bpp bytes of each row are copied, which drops the padding columns. Bottom-up with 7
    // rows, row 0 goes to memory row 6 and row 5 to memory row 1, so memory row 0 keeps the fill.
    for (int r = 0; r < h; ++r)
        std::memcpy(out.data() + static_cast<size_t>(bottomUp ? fullHeight - 1 - r : r) * ds,
                    packed.data() + static_cast<size_t>(r) * ps, static_cast<size_t>(w) * bpp);
    return out;
}

// Planar to the formats xvidcore writes: byte for byte what its routine
// gives on a padded picture, at widths below, at and between blocks of 16,
// odd heights, both flips, exact and wider strides on both sides, into
// destinations of exactly the length the picture needs (so that a write past
// the picture shows under valgrind) whose other bytes stay untouched.
TEST(ImgConverter, PlanarToXvidFormatsEqualsXvidcoreOnAPaddedPicture) {
    struct Target {
        const char* name;
        DWORD compression;
        int bits;
        int csp;
    };
    const Target targets[] = {
        {"RGB24", kBiRgb, 24, XVID_CSP_BGR},
        {"RGB32", kBiRgb, 32, XVID_CSP_BGRA},
        {"RGB555", kBiRgb, 15, XVID_CSP_RGB555},
        {"RGB565", kBiRgb, 16, XVID_CSP_RGB565},
        {"YVYU", MakeFourCC('Y', 'V', 'Y', 'U'), 16, XVID_CSP_YVYU},
    };
    const uint8_t fill = 0xA5;
    for (const Target& t : targets) {
        // A 15-bit pixel occupies two bytes, but 15 / 8 would give 1.
        const int bpp = t.bits == 15 ? 2 : t.bits / 8;
        const bool rgb = t.compression == kBiRgb;
        // These loops give 8 * 2 * 2 * 3 * 2 = 192 combinations for each target.
        for (const int w : {8, 16, 24, 30, 40, 64, 100, 176})
            for (const int h : {6, 7})
                for (const int srcExtra : {0, 6})
                    for (const int dstExtra : {0, 4, 52})
                        for (const bool flip : {false, true}) {
                            const int ss = w + srcExtra, ds = w * bpp + dstExtra;
                            // The picture is generated at the stride's width, so the source bytes
                            // beyond w are picture content too. A converter that steps by width
                            // instead of stride reads the wrong samples.
                            const std::vector<uint8_t> picture = codectest::MovingI420(ss, h, w);
                            const BITMAPINFOHEADER sf = Format(w, h, kI420, 12),
                                                   df = Format(w, h, t.compression, t.bits);
                            CImgConverter c;
                            ASSERT_EQ(1, c.Setup(&sf, &df, flip)) << t.name;
                            // The last row counts without its stride padding: 8x6 in RGB24 with 4
                            // extra bytes per row needs 28 * 5 + 24 = 164 bytes, not 168.
                            const size_t length = static_cast<size_t>(ds) * (h - 1) + static_cast<size_t>(w) * bpp;
                            std::vector<uint8_t> out(length, fill);
                            ASSERT_EQ(1, c.Convert(picture.data(), static_cast<uint32_t>(picture.size()), ss,
                                                   out.data(), static_cast<uint32_t>(length), ds));
                            // RGB is bottom-up unless flipped and YVYU top-down unless flipped, so
                            // the rows run upwards exactly when rgb and flip differ.
                            EXPECT_EQ(PaddedXvidReference(picture, w, h, ss, t.csp, bpp, ds, length, rgb != flip, fill),
                                      out)
                                << t.name << " " << w << "x" << h << " strides " << ss << "/" << ds << " flip " << flip;
                        }
    }
    // Packed to packed, in two steps through planar: the same as the two
    // conversions one after the other.
    for (const int w : {24, 64})
        for (const bool flip : {false, true}) {
            const int h = 6;
            const BITMAPINFOHEADER i420 = Format(w, h, kI420, 12),
                                   yuy2 = Format(w, h, MakeFourCC('Y', 'U', 'Y', '2'), 16),
                                   rgb = Format(w, h, kBiRgb, 24);
            std::vector<uint8_t> packed(yuy2.biSizeImage), planar(w * h * 3 / 2), twoSteps(rgb.biSizeImage),
                direct(rgb.biSizeImage);
            // The first converter only makes the packed source. The flip goes into the last step
            // of the two-step route and into the direct converter, so both turn the picture once.
            CImgConverter toYuy2, toI420, toRgb, yuy2ToRgb;
            ASSERT_EQ(1, toYuy2.Setup(&i420, &yuy2, false));
            ASSERT_EQ(1, toI420.Setup(&yuy2, &i420, false));
            ASSERT_EQ(1, toRgb.Setup(&i420, &rgb, flip));
            ASSERT_EQ(1, yuy2ToRgb.Setup(&yuy2, &rgb, flip));
            ASSERT_EQ(1, Convert(toYuy2, i420, codectest::MovingI420(w, h, 2), yuy2, packed));
            ASSERT_EQ(1, Convert(toI420, yuy2, packed, i420, planar));
            ASSERT_EQ(1, Convert(toRgb, i420, planar, rgb, twoSteps));
            ASSERT_EQ(1, Convert(yuy2ToRgb, yuy2, packed, rgb, direct));
            // Equality must be exact, as the direct route has to pass through the same planar
            // picture, with the same chroma reduction, as the two steps do.
            EXPECT_EQ(twoSteps, direct) << w << " flip " << flip;
        }
}

TEST(ImgConverter, ConvertInPlace) {
    const int w = 8, h = 4;
    const BITMAPINFOHEADER i420 = Format(w, h, kI420, 12), yv12 = Format(w, h, MakeFourCC('Y', 'V', '1', '2'), 12);
    // U and V get different values, otherwise exchanging them would leave the buffer as it was and
    // the second half would prove nothing.
    std::vector<uint8_t> buf = SolidI420(w, h, 50, 60, 70);
    CImgConverter same;
    ASSERT_EQ(1, same.Setup(&i420, &i420, false));
    // One buffer with one length and one stride serves as source and destination. With equal
    // formats it must come back unchanged.
    EXPECT_EQ(1, same.ConvertInPlace(buf.data(), static_cast<uint32_t>(buf.size()), w));
    EXPECT_EQ(SolidI420(w, h, 50, 60, 70), buf);
    CImgConverter swap;
    ASSERT_EQ(1, swap.Setup(&i420, &yv12, false));
    EXPECT_EQ(1, swap.ConvertInPlace(buf.data(), static_cast<uint32_t>(buf.size()), w));
    // Read as I420, a YV12 buffer has the two chroma values exchanged, so 70 is expected before
    // 60. Both planes share the buffer, so neither may be overwritten before its old content has
    // been used.
    EXPECT_EQ(SolidI420(w, h, 50, 70, 60), buf);
}

}  // namespace
