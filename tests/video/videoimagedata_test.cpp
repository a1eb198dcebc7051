// The frame holders: conversion known answers, hostile sizes, at most one
// waiting frame, the shared registry and the collector's grace period, and
// the fit rule.
#include "video/videoimagedata.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "config/velmoragcdata.h"
#include "medley/mediaframe.h"
#include "medley/testpattern.h"
#include "video/fitimagerect.h"
#include "video/nearestrowsampler.h"
#include "video/videoimagedatamgr.h"

namespace {

// A frame as the render callback receives it: the header and one buffer with the Y plane and the
// two chroma planes, without padding between them.
struct Frame {
    BITMAPINFOHEADER info{};
    std::vector<BYTE> data;
};

// Draws a pattern that carries user and counter, so a test can tell from the picture alone which
// frame it shows. Chroma sizes round up: 33x17 has 561 luma bytes and two planes of 17 * 9 = 153,
// 867 in all.
Frame PatternFrame(int w, int h, uint32_t user, uint32_t counter) {
    Frame f;
    f.info.biWidth = w;
    f.info.biHeight = h;
    f.info.biCompression = FOURCC_I420;
    f.data.resize(medley::I420Size(w, h));
    const size_t ySize = static_cast<size_t>(w) * h;
    const size_t c = static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
    medley::DrawTestPattern(f.data.data(), f.data.data() + ySize, f.data.data() + ySize + c, w, h, user, counter);
    return f;
}

// The planes are named by their place in the buffer, not as U and V, because I420 stores U first
// and YV12 stores V first. Callers swap the two values to get the same colour in both formats.
Frame FlatFrame(int w, int h, BYTE y, BYTE first, BYTE second, DWORD fourcc) {
    Frame f;
    f.info.biWidth = w;
    f.info.biHeight = h;
    f.info.biCompression = fourcc;
    const size_t ySize = static_cast<size_t>(w) * h;
    const size_t c = static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
    f.data.assign(ySize, y);
    f.data.insert(f.data.end(), c, first);
    f.data.insert(f.data.end(), c, second);
    return f;
}

// A holder of the registry's own list, freed by the test.
struct Holder {
    // All Holder objects use the same id, so two that are alive together share one VideoImageData,
    // including its view sizes. Some tests below depend on the order of calls for this reason.
    Holder() { holder = VideoImageDataMgr::getInstance()->acquire(kId); }
    // The release gives back this object's reference and the sweep then clears out the registry,
    // so the next test starts with a new holder and counters at zero.
    ~Holder() {
        VideoImageDataMgr::getInstance()->release(kId);
        VideoImageDataMgr::getInstance()->sweep(true);
    }
    // Sends one frame through the callback and returns the image that the signal carries. The spy
    // is made before the callback so that no signal is missed, and wait runs the event loop on
    // which the delivery depends. A null image means that nothing arrived in five seconds.
    QImage deliver(const Frame& f) {
        QSignalSpy spy(holder, &VideoImageData::updateImage);
        VideoImageData::frameCallback(holder, &f.info, f.data.data(), static_cast<DWORD>(f.data.size()));
        if (!spy.wait(5000)) return QImage();
        return spy.takeFirst().at(0).value<QImage>();
    }
    static constexpr DWORD kId = 4242;
    VideoImageData* holder;
};

// The reader takes the row stride in pixels, hence bytesPerLine / 4 for the four-byte RGB32
// format.
bool ReadCode(const QImage& image, uint32_t* user, uint32_t* frame) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return medley::ReadTestPattern(reinterpret_cast<const uint32_t*>(rgb.constBits()), rgb.width(), rgb.height(),
                                   static_cast<size_t>(rgb.bytesPerLine() / 4), user, frame);
}

// Allows a difference of 2 per colour channel, for the rounding of scaled chroma.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The sizes include an odd one and a very small one, and the numbers include 0 and the largest
// 32-bit value, so a lost or stuck bit in the pattern would show.
TEST(VideoImageDataConvert, PatternReadsBackAtEverySizeAndScale) {
    struct Case {
        int w, h;
        uint32_t user, counter;
    } cases[] = {{640, 480, 0x12345678u, 42}, {1280, 720, 10001, 0xFFFFFFFFu}, {33, 17, 7, 1}, {8, 8, 0, 0}};
    for (const Case& c : cases) {
        Holder h;
        const QImage image = h.deliver(PatternFrame(c.w, c.h, c.user, c.counter));
        ASSERT_EQ(image.size(), QSize(c.w, c.h)) << c.w << "x" << c.h;
        // Scaled by Qt after the conversion, both down (640x480 to 64x48) and up (8x8 to 64x48),
        // and not always in proportion.
        for (const QSize scaled : {QSize(c.w, c.h), QSize(64, 48), QSize(173, 97)}) {
            uint32_t user = 0, counter = 0;
            ASSERT_TRUE(ReadCode(image.scaled(scaled), &user, &counter));
            EXPECT_EQ(user, c.user) << c.w << "x" << c.h << " scaled " << scaled.width();
            EXPECT_EQ(counter, c.counter);
        }
    }
}

TEST(VideoImageDataConvert, KnownColoursAndChromaOfOddSizes) {
    // BT.601 limited range: Y 16 is black, 235 white; chroma 128 is grey.
    // Odd sizes use chroma planes of ((w+1)/2)*((h+1)/2): the colour of the
    // last pixel shows whether the second plane was found at its offset.
    struct Case {
        int w, h;
        BYTE y, u, v;
    } cases[] = {{2, 2, 16, 128, 128}, {3, 3, 235, 128, 128}, {5, 3, 81, 90, 240}, {7, 5, 145, 54, 34}};
    for (const Case& c : cases) {
        Holder even;
        // The reference is the last pixel of an even 4x4 frame, where rounding of the chroma size
        // plays no part. Pixels of the odd frame must match it exactly.
        const QRgb expected = even.deliver(FlatFrame(4, 4, c.y, c.u, c.v, FOURCC_I420)).pixel(3, 3);
        Holder odd;
        // In the 5x3 case the luma takes 15 bytes and each chroma plane 3 * 2 = 6, so the second
        // plane starts at 21. Rounding down would look for it at 17, inside the first plane, and
        // give another colour.
        const QImage image = odd.deliver(FlatFrame(c.w, c.h, c.y, c.u, c.v, FOURCC_I420));
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(image.pixel(x, y), expected) << c.w << "x" << c.h << " @" << x << "," << y;
    }
    Holder h;
    // Fixes the two ends of the range absolutely. The loop above compares conversions with each
    // other and would miss an error common to both.
    EXPECT_EQ(h.deliver(FlatFrame(2, 2, 16, 128, 128, FOURCC_I420)).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(h.deliver(FlatFrame(2, 2, 235, 128, 128, FOURCC_I420)).pixel(1, 1), qRgb(255, 255, 255));
}

TEST(VideoImageDataConvert, YV12WithSwappedPlanesEqualsI420) {
    Holder h;
    const QImage i420 = h.deliver(FlatFrame(6, 4, 120, 60, 200, FOURCC_I420));
    // The chroma values are swapped along with the format, so both buffers describe the same
    // colour.
    const QImage yv12 = h.deliver(FlatFrame(6, 4, 120, 200, 60, FOURCC_YV12));
    const QImage other = h.deliver(FlatFrame(6, 4, 120, 60, 200, medley::FourCC('N', 'V', '1', '2')));
    ASSERT_FALSE(i420.isNull());
    EXPECT_EQ(i420, yv12);
    EXPECT_EQ(i420, other);  // any other code is read as I420
    // Guards the comparisons above: swapped values read as I420 must look different, or the
    // equalities would prove nothing.
    EXPECT_NE(i420.pixel(0, 0), h.deliver(FlatFrame(6, 4, 120, 200, 60, FOURCC_I420)).pixel(0, 0));
}

TEST(VideoImageDataConvert, HostileSizesAndShortDataAreRefusedAndCounted) {
    struct Case {
        LONG w, h;
        // For 5x3 the planes need 27 bytes, so -1 gives a buffer of 26. Where I420Size returns 0
        // for a size, the value is the whole buffer length.
        long sizeDelta;  // against the planes of (w, h), or an absolute size
        const char* what;
    } cases[] = {{0, 4, 16, "width 0"},          {4, 0, 16, "height 0"},
                 {-4, 4, 64, "negative width"},  {4, -4, 64, "negative height"},
                 {8193, 2, 1 << 16, "too wide"}, {2, 8193, 1 << 16, "too high"},
                 {5, 3, -1, "one byte short"},   {640, 480, -1, "one byte short, large"}};
    for (const Case& c : cases) {
        // A new holder for each case, so the expected counter values are 1 and 0 and not running
        // totals.
        Holder h;
        BITMAPINFOHEADER info{};
        info.biWidth = c.w;
        info.biHeight = c.h;
        info.biCompression = FOURCC_I420;
        const size_t planes = medley::I420Size(c.w, c.h);
        // The oversized cases get at least 65536 bytes, more than the 24580 that 8193x2 would
        // need. The refusal must therefore come from the size and not from missing data.
        const size_t size = planes ? planes + c.sizeDelta : static_cast<size_t>(c.sizeDelta);
        std::vector<BYTE> data(size, 0x80);
        QSignalSpy spy(h.holder, &VideoImageData::updateImage);
        VideoImageData::frameCallback(h.holder, &info, data.data(), static_cast<DWORD>(data.size()));
        // Gives a delivery that was queued by mistake the chance to reach the spy. Without it a
        // count of 0 would prove little.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0) << c.what;
        EXPECT_EQ(h.holder->rejectedCount(), 1u) << c.what;
        EXPECT_EQ(h.holder->convertedCount(), 0u) << c.what;
    }
    // Without a holder, data or size nothing happens at all.
    Frame f = PatternFrame(4, 4, 1, 1);
    // 24 is the exact length of a 4x4 frame: 16 luma bytes and twice 4 chroma bytes. Only the
    // missing holder can stop it.
    EXPECT_EQ(VideoImageData::frameCallback(nullptr, &f.info, f.data.data(), 24), 0);
    Holder h;
    VideoImageData::frameCallback(h.holder, &f.info, nullptr, 24);
    VideoImageData::frameCallback(h.holder, &f.info, f.data.data(), 0);
    // Missing data and a size of 0 are ignored, not counted as rejected, unlike the malformed
    // frames above.
    EXPECT_EQ(h.holder->rejectedCount() + h.holder->convertedCount(), 0u);
}

// The holder fits the frame into each registered view and converts at the largest result, as long
// as that stays below the frame's own size. 1280x720 in a 400x400 view gives 400 * 720 / 1280 =
// 225 rows, and in 1300x200 it gives 200 * 1280 / 720, rounded up to 356 columns.
TEST(VideoImageDataScale, ConvertsAtTheLargestSizeShownNeverAboveTheFrame) {
    struct Case {
        std::vector<QSize> views;
        QSize frame, converted;
        const char* what;
    } cases[] = {
        {{}, {1280, 720}, {1280, 720}, "no tile: the frame's own size"},
        {{{382, 214}}, {1280, 720}, {382, 214}, "a tile of the 25-tile grid"},
        {{{400, 400}}, {1280, 720}, {400, 225}, "the fitted rectangle, not the tile"},
        {{{1300, 200}}, {1280, 720}, {356, 200}, "a wide strip cell"},
        {{{320, 180}, {640, 360}}, {1280, 720}, {640, 360}, "the larger of two tiles"},
        {{{320, 180}, {1920, 1080}}, {1280, 720}, {1280, 720}, "one tile larger than the frame"},
        {{{1280, 700}}, {1280, 720}, {1280, 720}, "as wide as the frame"},
        {{{1918, 1078}}, {1280, 720}, {1280, 720}, "one tile filling a large area"},
        {{{100, 0}}, {1280, 720}, {1280, 720}, "a tile without height shows nothing yet"},
        {{{96, 54}}, {33, 17}, {33, 17}, "never above the frame"},
        {{{16, 8}}, {33, 17}, {16, 8}, "odd frame"},
        {{{97, 55}}, {641, 361}, {97, 55}, "odd frame and tile"},
    };
    for (const Case& c : cases) {
        Holder h;
        DWORD viewer = 1;
        // Each view is registered under its own number, since a second size for the same viewer
        // would replace the first and not compete with it.
        for (const QSize& view : c.views) h.holder->setViewSize(viewer++, view);
        const QSize expected = c.converted;
        EXPECT_EQ(h.holder->convertSize(c.frame.width(), c.frame.height()), expected) << c.what;
        const QImage image = h.deliver(PatternFrame(c.frame.width(), c.frame.height(), 0xCAFE0001u, 5));
        EXPECT_EQ(image.size(), expected) << c.what;
        // The smaller image still carries the size of the frame it was made from, which a tile
        // needs to report the sender's resolution.
        EXPECT_EQ(VideoImageData::frameSize(image), c.frame) << c.what;
        // With the last view gone, the holder must return to the frame's own size. A size left
        // behind would go on limiting later tiles.
        for (DWORD v = 1; v < viewer; ++v) h.holder->removeView(v);
        EXPECT_EQ(h.holder->convertSize(c.frame.width(), c.frame.height()), c.frame) << c.what;
    }
    // An image that did not come from a holder carries no frame size, so its own size is the
    // answer.
    EXPECT_EQ(VideoImageData::frameSize(QImage(7, 3, QImage::Format_RGB32)), QSize(7, 3));
}

TEST(VideoImageDataScale, PatternAndColoursSurviveScalingDown) {
    struct Case {
        // The views differ from the frame's proportions by less than the fit rule's 10 %, so the
        // image must have exactly the view's size. 1920x1080 into 24x14 is the hardest case, with
        // about 80 frame pixels to one shown.
        QSize frame, view;
    } cases[] = {{{1280, 720}, {96, 54}},
                 {{1280, 720}, {382, 214}},
                 {{640, 480}, {64, 48}},
                 {{641, 361}, {97, 55}},
                 {{1920, 1080}, {24, 14}}};
    for (const Case& c : cases) {
        Holder h;
        h.holder->setViewSize(1, c.view);
        const QImage image = h.deliver(PatternFrame(c.frame.width(), c.frame.height(), 0x00C0FFEEu, 0x80000001u));
        ASSERT_EQ(image.size(), c.view) << c.frame.width() << " into " << c.view.width();
        uint32_t user = 0, counter = 0;
        ASSERT_TRUE(ReadCode(image, &user, &counter));
        EXPECT_EQ(user, 0x00C0FFEEu) << c.frame.width() << " into " << c.view.width();
        EXPECT_EQ(counter, 0x80000001u) << c.frame.width() << " into " << c.view.width();
    }
    // A flat colour keeps its value (within the filter's rounding), so the
    // scaled chroma planes are read from their places, in both plane orders.
    Holder whole;
    // Taken before a view is registered. The holders in the loop share this one's id, so the
    // unscaled reference has to be read first.
    const QRgb expected = whole.deliver(FlatFrame(64, 36, 81, 90, 240, FOURCC_I420)).pixel(0, 0);
    for (const QSize view : {QSize(16, 9), QSize(31, 17), QSize(5, 3)}) {
        Holder h;
        // Viewer 1 is used again on purpose: it replaces the view of the previous round, which the
        // shared holder may still have.
        h.holder->setViewSize(1, view);
        // The second frame has odd sizes and stores its chroma planes in the other order, with the
        // values swapped to match, so both frames must give the same colour.
        for (const Frame& f :
             {FlatFrame(64, 36, 81, 90, 240, FOURCC_I420), FlatFrame(63, 35, 81, 240, 90, FOURCC_YV12)}) {
            const QImage image = h.deliver(f);
            ASSERT_FALSE(image.isNull());
            // Makes sure that scaling took place. At the full size the colours would match without
            // touching the scaled path.
            ASSERT_LT(image.width(), f.info.biWidth);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_TRUE(Near(image.pixel(x, y), expected))
                        << std::hex << image.pixel(x, y) << " " << expected << std::dec << " " << view.width() << " @"
                        << x << "," << y;
        }
    }
}

// A frame whose every luma pixel differs from its neighbours, so that a
// pixel taken from the wrong place shows, over a flat (not grey) chroma.
Frame LumaFrame(int w, int h) {
    Frame f = FlatFrame(w, h, 0, 90, 200, FOURCC_I420);
    BYTE* y = f.data.data();
    // The luma stays between 16 and 235, the limited range. Neighbours in a row differ by 37
    // modulo 220: the first row starts 16, 53, 90.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            y[static_cast<size_t>(r) * w + c] = static_cast<BYTE>(16 + (c * 37 + r * 101) % 220);
    return f;
}

// A flat luma over chroma that changes smoothly (U across, V down), or
// whose every sample differs from its neighbours.
Frame ChromaFrame(int w, int h, bool smooth) {
    // Only the flat luma of 120 is kept; the chroma planes are made at the right size and then
    // overwritten below.
    Frame f = FlatFrame(w, h, 120, 0, 0, FOURCC_I420);
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    BYTE* u = f.data.data() + static_cast<size_t>(w) * h;
    BYTE* v = u + static_cast<size_t>(cw) * ch;
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) {
            const size_t at = static_cast<size_t>(r) * cw + c;
            // The smooth form rises from 40 to 215 across a plane 640 samples wide. The rough form
            // jumps by 53 modulo 225 from one sample to the next and stays between 16 and 240.
            u[at] = static_cast<BYTE>(smooth ? 40 + 176 * c / cw : 16 + (c * 53 + r * 29) % 225);
            v[at] = static_cast<BYTE>(smooth ? 40 + 176 * r / ch : 16 + (c * 23 + r * 71) % 225);
        }
    return f;
}

TEST(VideoImageDataScale, ShowsWhatThePainterMakesOfTheWholeFrame) {
    // The tile draws without smoothing, so the whole frame drawn into the
    // fitted rectangle is what a user would see; the holder's image at that
    // size must be the same picture, drawn 1:1 at the same place. Its luma
    // is the painter's exactly; its chroma, one sample per 2x2 block of
    // shown pixels, is the painter's at one of the block's pixels.
    struct Case {
        QSize frame, view;
    } cases[] = {{{1280, 720}, {382, 214}},  {{1280, 720}, {400, 400}}, {{1280, 720}, {1300, 200}},
                 {{1280, 720}, {1279, 719}}, {{1280, 720}, {640, 360}}, {{641, 361}, {97, 55}},
                 {{1920, 1080}, {24, 14}},   {{33, 17}, {16, 8}},       {{1280, 720}, {3, 2}}};
    for (const Case& c : cases) {
        QRect shown;
        // The rectangle in which a tile of this size would draw the picture. The expected image
        // has its size, and the painted picture is read from its position.
        fitImageRect(QRect(QPoint(0, 0), c.view), c.frame.width(), c.frame.height(), shown);
        // Makes both pictures from the same frame: the holder's scaled image, and the whole frame
        // drawn by QPainter. An ASSERT in here leaves only the lambda.
        const auto convert = [&](const Frame& f, QImage* image, QImage* painted) {
            Holder whole;
            // Must come before setViewSize. whole and h share one holder, so a view registered
            // earlier would shrink this image as well.
            const QImage full = whole.deliver(f);
            ASSERT_EQ(full.size(), c.frame);
            Holder h;
            h.holder->setViewSize(1, c.view);
            *image = h.deliver(f);
            ASSERT_EQ(image->size(), shown.size()) << c.frame.width() << " into " << c.view.width();
            *painted = QImage(c.view, QImage::Format_RGB32);
            painted->fill(Qt::black);
            // No smoothing hint is set, so the painter picks the nearest source pixel, as the tile
            // does. With smoothing, the exact comparison of the luma could not hold.
            QPainter painter(painted);
            painter.drawImage(shown, full);
        };
        const QString what = QStringLiteral("%1x%2 into %3x%4")
                                 .arg(c.frame.width())
                                 .arg(c.frame.height())
                                 .arg(c.view.width())
                                 .arg(c.view.height());
        QImage image, painted;
        convert(LumaFrame(c.frame.width(), c.frame.height()), &image, &painted);
        // Differences are counted and checked once, so a wrong sampling position gives one message
        // for the case and not thousands.
        int off = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != painted.pixel(shown.x() + x, shown.y() + y)) ++off;
        EXPECT_EQ(off, 0) << qPrintable(what) << ": luma unlike the painter's";

        for (const bool smooth : {true, false}) {
            convert(ChromaFrame(c.frame.width(), c.frame.height(), smooth), &image, &painted);
            off = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    bool inBlock = false;
                    // Finds the 2x2 block of the pixel by clearing and setting the lowest bit: y =
                    // 5 gives rows 4 and 5, x = 8 gives columns 8 and 9. The upper limit is cut at
                    // the image's edge, where an odd size leaves half a block.
                    for (int by = y & ~1; by <= std::min(y | 1, image.height() - 1); ++by)
                        for (int bx = x & ~1; bx <= std::min(x | 1, image.width() - 1); ++bx)
                            inBlock = inBlock || image.pixel(x, y) == painted.pixel(shown.x() + bx, shown.y() + by);
                    if (!inBlock) ++off;
                }
            EXPECT_EQ(off, 0) << qPrintable(what) << (smooth ? " smooth" : " rough")
                              << ": chroma unlike the painter's within its 2x2 block";
        }
    }
}

TEST(NearestRowSampler, PicksTheGivenBytesWithoutReadingPastTheRow) {
    // Rows shorter than a window, exactly one, and longer; picks spread
    // out, crowded, repeated and up to the last byte; more picks in one
    // window than a group writes. The row is a buffer of exactly its
    // length, so a read past it shows under the sanitizers. Every way the
    // CPU has is run (a way it lacks falls back to a narrower one).
    struct Case {
        int length;
        std::vector<int> positions;
    } cases[] = {
        {1, {0, 0, 0}},
        {15, {0, 3, 7, 14}},
        {16, {0, 1, 2, 15}},
        {17, {0, 5, 16}},
        {40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 39}},
        {127, {0, 64, 126}},
        {128, {0, 63, 64, 127}},
        {130, {0, 63, 64, 127, 128, 129}},
        {200, {}},
        {1280, {}},
        {640, {}},
    };
    // Positions 0 to 99, each twice, all near the start of a row of 200.
    for (int i = 0; i < 200; ++i) cases[8].positions.push_back(i / 2);  // 100 picks in one window
    cases[9].positions.resize(382);
    // An even spread for scaling 1280 pixels to 382, taken near the middle of each step: the picks
    // begin 1, 5 and end at 1278.
    for (int i = 0; i < 382; ++i) cases[9].positions[static_cast<size_t>(i)] = (i * 1280 + 640) / 382;
    cases[10].positions.assign({639, 639, 639});
    for (const auto way :
         {NearestRowSampler::Way::Bytes, NearestRowSampler::Way::Window16, NearestRowSampler::Way::Window128})
        for (const Case& c : cases) {
            // Allocated with exactly the row's length, since spare bytes behind it would hide a
            // read past the end.
            std::unique_ptr<uint8_t[]> line(new uint8_t[static_cast<size_t>(c.length)]);
            // The factor 7 is odd, so values repeat only after 256 bytes. A pick that is off by a
            // few places therefore gives a different value.
            for (int i = 0; i < c.length; ++i) line[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
            NearestRowSampler sampler(way);
            sampler.build(c.positions, c.length);
            // The sampler may choose a narrower way than the one asked for, but never a wider one,
            // which the CPU might not have.
            EXPECT_LE(static_cast<int>(sampler.way()), static_cast<int>(way));
            // The output needs kSlack bytes beyond the picks, because sample writes in groups and
            // may run past the last pick. Only the picks themselves are compared.
            std::vector<uint8_t> out(c.positions.size() + NearestRowSampler::kSlack, 0);
            sampler.sample(line.get(), out.data());
            for (size_t i = 0; i < c.positions.size(); ++i)
                ASSERT_EQ(out[i], line[static_cast<size_t>(c.positions[i])])
                    << c.length << " pick " << i << " way " << static_cast<int>(sampler.way());
        }
}

// The frames come in without the event loop running between them, so each of the last three
// replaces one still waiting. That makes four conversions, three drops and a single signal, which
// carries number 4.
TEST(VideoImageDataPending, AtMostOneFrameWaitsAndTheNewestWins) {
    Holder h;
    QSignalSpy spy(h.holder, &VideoImageData::updateImage);
    for (uint32_t n = 1; n <= 4; ++n) {
        const Frame f = PatternFrame(64, 48, 77, n);
        VideoImageData::frameCallback(h.holder, &f.info, f.data.data(), static_cast<DWORD>(f.data.size()));
    }
    EXPECT_EQ(h.holder->convertedCount(), 4u);
    EXPECT_EQ(h.holder->droppedCount(), 3u);
    ASSERT_TRUE(spy.wait(5000));
    // Lets a surplus delivery arrive after the first one, so that the count of 1 is a real check.
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    uint32_t user = 0, counter = 0;
    ASSERT_TRUE(ReadCode(spy.at(0).at(0).value<QImage>(), &user, &counter));
    EXPECT_EQ(user, 77u);
    EXPECT_EQ(counter, 4u);
}

TEST(VideoImageDataPending, ATileHoldingAFrameKeepsItsPixels) {
    Holder h;
    // The image is still held when the next frame is converted. The holder must write into other
    // memory then, or the picture of a tile would change underneath it.
    const QImage first = h.deliver(PatternFrame(32, 32, 5, 1));
    const QImage second = h.deliver(PatternFrame(32, 32, 5, 2));
    uint32_t user = 0, counter = 0;
    ASSERT_TRUE(ReadCode(first, &user, &counter));
    EXPECT_EQ(counter, 1u);  // not overwritten by the later conversion
    ASSERT_TRUE(ReadCode(second, &user, &counter));
    EXPECT_EQ(counter, 2u);
}

// Replaces the clock and the collector, so that time moves only when a test moves it and no holder
// is deleted behind its back. The test owns the collected holders and deletes them at the end.
class VideoImageDataMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoImageData::setClock([this] { return m_now; });
        VideoImageDataMgr::getInstance()->setCollector([this](VelmoraGcData* d) { m_collected.push_back(d); });
    }
    // The two hooks capture this and must be gone before the fixture is. They are reset first, and
    // then the holders are deleted.
    void TearDown() override {
        VideoImageDataMgr::getInstance()->setCollector(nullptr);
        VideoImageData::setClock(nullptr);
        for (VelmoraGcData* d : m_collected) delete d;
    }
    int64_t m_now = 1000000;
    std::vector<VelmoraGcData*> m_collected;
};

TEST_F(VideoImageDataMgrTest, SharedHolderIsMarkedByTheLastReleaseAndFreedAfterGrace) {
    VideoImageDataMgr* mgr = VideoImageDataMgr::getInstance();
    VideoImageData* a = mgr->acquire(7);
    // A second acquire of the same id returns the same holder and raises its count, so one release
    // for each acquire is required.
    EXPECT_EQ(mgr->acquire(7), a);
    EXPECT_EQ(mgr->count(7), 2);
    EXPECT_EQ(m_collected.size(), 1u);  // handed to the collector once, at creation
    mgr->release(7);
    EXPECT_EQ(mgr->find(7), a);
    m_now += 1000;
    // One reference is left, so no amount of elapsed time makes the holder ready for deletion.
    EXPECT_FALSE(a->isNeedDelete());
    mgr->release(7);
    // The last release takes the holder out of the registry at once, while the object itself lives
    // on for the grace period.
    EXPECT_EQ(mgr->find(7), nullptr);
    mgr->release(7);  // once too often: nothing
    mgr->release(99);
    EXPECT_EQ(mgr->count(7), 0);

    // A late frame moves the last use forward.
    m_now += 30;
    const Frame f = PatternFrame(8, 8, 7, 1);
    // A callback may still arrive after the last release, which is what the grace period is for.
    // It counts as a use and restarts the period.
    VideoImageData::frameCallback(a, &f.info, f.data.data(), static_cast<DWORD>(f.data.size()));
    m_now += 60;
    // The clock is 90 past the release but only 60 past the late frame. The holder is due when
    // more than 60 have gone by, so 61 is the first value that allows deletion.
    EXPECT_FALSE(a->isNeedDelete());
    m_now += 1;
    EXPECT_TRUE(a->isNeedDelete());

    VideoImageData* b = mgr->acquire(7);
    // A released holder is not taken up again; the id gets a new one. The old one is still
    // allocated here, so the two addresses cannot coincide by chance.
    EXPECT_NE(b, a);
    mgr->release(7);
}

TEST_F(VideoImageDataMgrTest, TheLastReleaseLetsGoOfTheFramesWhileATileKeepsItsCopy) {
    VideoImageDataMgr* mgr = VideoImageDataMgr::getInstance();
    VideoImageData* a = mgr->acquire(8);
    // A second reference to the same holder, as when two tiles show one participant.
    mgr->acquire(8);
    QSignalSpy spy(a, &VideoImageData::updateImage);
    const Frame f = PatternFrame(64, 48, 8, 3);
    VideoImageData::frameCallback(a, &f.info, f.data.data(), static_cast<DWORD>(f.data.size()));
    ASSERT_TRUE(spy.wait(5000));
    // Plays the tile that keeps its picture. takeFirst also empties the spy, which the count of 0
    // further down relies on.
    const QImage shown = spy.takeFirst().at(0).value<QImage>();
    // A frame converted and not yet taken by the UI thread goes too.
    VideoImageData::frameCallback(a, &f.info, f.data.data(), static_cast<DWORD>(f.data.size()));
    EXPECT_TRUE(a->holdsFrames());

    mgr->release(8);
    EXPECT_TRUE(a->holdsFrames());  // another tile still shows it
    mgr->release(8);
    // Both the waiting frame and the last one shown are let go with the last release, not only
    // when the holder is deleted, so memory does not wait for the grace period.
    EXPECT_FALSE(a->holdsFrames());
    // The delivery was queued before the release and still runs. It has to cope with an empty
    // holder and must not emit an image.
    QCoreApplication::processEvents();  // the queued delivery finds nothing
    EXPECT_EQ(spy.count(), 0);

    uint32_t user = 0, counter = 0;
    // The copy shares its pixels by reference count, so it stays readable after the holder has let
    // go.
    ASSERT_TRUE(ReadCode(shown, &user, &counter));
    EXPECT_EQ(user, 8u);
    EXPECT_EQ(counter, 3u);
}

TEST(FitImageRect, KnownAnswers) {
    struct Case {
        QSize widget;
        int iw, ih;
        // The fitted side is rounded up and the picture is then centred with integer division.
        // 640x360 in 400x400 gives a height of 225 and a top of (400 - 225) / 2 = 87.
        QRect rect;
        // False when widget or image has no area. The rectangle is then the whole widget if only
        // the image is empty, and an empty one if the widget is.
        bool result;
    } cases[] = {
        {{400, 400}, 640, 360, {0, 87, 400, 225}, true},
        {{400, 400}, 360, 640, {87, 0, 225, 400}, true},
        {{400, 400}, 400, 380, {0, 0, 400, 400}, true},  // under 10 %
        {{400, 0}, 640, 360, {0, 0, 0, 0}, false},       // no height
        {{400, 300}, 0, 360, {0, 0, 400, 300}, false},   // no image width
        {{400, 300}, 640, 0, {0, 0, 400, 300}, false},
        {{1280, 720}, 1280, 720, {0, 0, 1280, 720}, true},
        {{101, 100}, 16, 9, {0, 21, 101, 57}, true},  // ceil(56.8) = 57
        {{100, 101}, 9, 16, {21, 0, 57, 101}, true},
        {{300, 200}, 330, 200, {0, 0, 300, 200}, true},   // 9.1 % off: whole
        {{300, 200}, 340, 200, {0, 11, 300, 177}, true},  // 11.8 % off
    };
    for (const Case& c : cases) {
        QWidget w;
        w.resize(c.widget);
        // Starts with values that no case expects, so a call that leaves the rectangle unwritten
        // is noticed, also in the cases that return false.
        QRect out(5, 5, 5, 5);
        EXPECT_EQ(fitImageRect(&w, c.iw, c.ih, out), c.result) << c.iw << "x" << c.ih;
        EXPECT_EQ(out, c.rect) << c.widget.width() << "x" << c.widget.height() << " " << c.iw << "x" << c.ih;
    }
}

}  // namespace
