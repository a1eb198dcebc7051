// The capture pipeline behind the cameras and the screen share: pictures of
// a known colour from a test source and from the X screen arrive as packed
// I420 at the asked size and rate; a camera that cannot open and a missing
// source say so; no picture arrives after Stop.
#include "medley/videocapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "medley/mediaframe.h"
#include "support/xscreen.h"

namespace {

using medley::CaptureSource;
using medley::VideoCapture;

struct Yuv {
    int y, u, v;
};

// Studio-range BT.601, as videoconvert makes I420 from RGB.
Yuv FromRgb(int r, int g, int b) {
    return {16 + (66 * r + 129 * g + 25 * b + 128) / 256, 128 + (-38 * r - 74 * g + 112 * b + 128) / 256,
            128 + (112 * r - 94 * g - 18 * b + 128) / 256};
}

// Collects the pictures a capture hands over.
struct Frames {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<uint8_t> last;
    int width = 0, height = 0, count = 0;
    size_t size = 0;
    std::chrono::steady_clock::time_point latest;

    VideoCapture::FrameHandler Handler() {
        return [this](const uint8_t* planes, size_t n, int w, int h) {
            std::lock_guard<std::mutex> guard(lock);
            last.assign(planes, planes + n);
            size = n;
            width = w;
            height = h;
            latest = std::chrono::steady_clock::now();
            ++count;
            arrived.notify_all();
        };
    }
    bool WaitFor(int n) {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return count >= n; });
    }
    Yuv At(int x, int yy) {
        std::lock_guard<std::mutex> guard(lock);
        const size_t luma = static_cast<size_t>(width) * height;
        const size_t chroma = static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
        const size_t c = static_cast<size_t>(yy / 2) * ((width + 1) / 2) + x / 2;
        return {last[static_cast<size_t>(yy) * width + x], last[luma + c], last[luma + chroma + c]};
    }
};

void ExpectNear(const Yuv& got, const Yuv& want, const char* where) {
    EXPECT_NEAR(got.y, want.y, 4) << where;
    EXPECT_NEAR(got.u, want.u, 4) << where;
    EXPECT_NEAR(got.v, want.v, 4) << where;
}

CaptureSource Solid(uint32_t argb) {
    return {"videotestsrc",
            {{"is-live", "true"}, {"pattern", "solid-color"}, {"foreground-color", std::to_string(argb)}}};
}

TEST(VideoCapture, TestSourceArrivesAsPackedI420AtTheAskedSizeAndRate) {
    // Red and green squares of 8 pixels, red at the top left. Odd sizes:
    // GStreamer pads each row to four bytes; the pictures handed on have none.
    struct Case {
        int w, h, fps;
    } cases[] = {{64, 48, 30}, {33, 17, 20}};
    const CaptureSource checkers{"videotestsrc", {{"is-live", "true"}, {"pattern", "checkers-8"}}};
    const Yuv red = FromRgb(255, 0, 0);
    const Yuv green = FromRgb(0, 255, 0);
    for (const Case& c : cases) {
        Frames frames;
        VideoCapture capture;
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(capture.Start(checkers, c.w, c.h, c.fps, frames.Handler(), &error)) << error;
        ASSERT_TRUE(frames.WaitFor(8));
        capture.Stop();
        EXPECT_EQ(frames.width, c.w);
        EXPECT_EQ(frames.height, c.h);
        EXPECT_EQ(frames.size, medley::I420Size(c.w, c.h));
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Yuv want = (x / 8 + y / 8) % 2 == 0 ? red : green;
                const Yuv got = frames.At(x, y);
                if (std::abs(got.y - want.y) > 4 || std::abs(got.u - want.u) > 4 || std::abs(got.v - want.v) > 4)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
        ExpectNear(frames.At(c.w - 1, c.h - 1), (((c.w - 1) / 8 + (c.h - 1) / 8) % 2 == 0) ? red : green,
                   "bottom right");
        // A live source never runs ahead of the clock: the eighth picture
        // comes no sooner than seven intervals of the asked rate (a stall
        // on a loaded machine can only make it later).
        const double seconds = std::chrono::duration<double>(frames.latest - started).count();
        EXPECT_GE(seconds, 0.9 * (frames.count - 1) / c.fps) << c.w << "x" << c.h;
    }
}

TEST(VideoCapture, SourcesThatCannotStartSaySo) {
    const CaptureSource cases[] = {
        medley::CameraSource("/nonexistent/video7"),  // the camera path, with no such device
        {"nosuchvideosource", {}},
    };
    for (const CaptureSource& source : cases) {
        Frames frames;
        VideoCapture capture;
        std::string error;
        EXPECT_FALSE(capture.Start(source, 64, 48, 15, frames.Handler(), &error)) << source.factory;
        EXPECT_FALSE(error.empty()) << source.factory;
        EXPECT_FALSE(capture.Running());
    }
}

TEST(VideoCapture, ASourceThatEndsAfterItStartedIsToldOnce) {
    // A camera has no end: one that ends (unplugged) went away.
    Frames frames;
    VideoCapture capture;
    std::mutex lock;
    std::condition_variable told;
    std::vector<std::string> reasons;
    capture.SetErrorHandler([&](const std::string& why) {
        std::lock_guard<std::mutex> guard(lock);
        reasons.push_back(why);
        told.notify_all();
    });
    std::string error;
    ASSERT_TRUE(capture.Start({"videotestsrc", {{"is-live", "true"}, {"num-buffers", "3"}}}, 32, 32, 30,
                              frames.Handler(), &error))
        << error;
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(told.wait_for(guard, std::chrono::seconds(10), [&] { return !reasons.empty(); }));
        EXPECT_FALSE(reasons.front().empty());
    }
    // Started again, it is told again; once per start.
    ASSERT_TRUE(capture.Start({"videotestsrc", {{"is-live", "true"}, {"num-buffers", "3"}}}, 32, 32, 30,
                              frames.Handler(), &error))
        << error;
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(told.wait_for(guard, std::chrono::seconds(10), [&] { return reasons.size() >= 2; }));
    EXPECT_EQ(2u, reasons.size());
}

TEST(VideoCapture, NothingArrivesAfterStop) {
    Frames frames;
    VideoCapture capture;
    std::string error;
    ASSERT_TRUE(capture.Start(Solid(0xff00ff00u), 32, 32, 60, frames.Handler(), &error)) << error;
    ASSERT_TRUE(frames.WaitFor(2));
    capture.Stop();
    int stopped;
    {
        std::lock_guard<std::mutex> guard(frames.lock);
        stopped = frames.count;
    }
    // Another capture running for a few pictures is the clock.
    Frames clock;
    ASSERT_TRUE(capture.Start(Solid(0xff000000u), 8, 8, 60, clock.Handler(), &error)) << error;
    ASSERT_TRUE(clock.WaitFor(5));
    std::lock_guard<std::mutex> guard(frames.lock);
    EXPECT_EQ(frames.count, stopped);
}

// A screen of known colours: a blue root window with a green rectangle.
TEST(VideoCapture, ScreenRectangleHoldsTheScreensPixels) {
    const testsupport::PaintedScreen screen(0x0000FF, 0x00FF00, 40, 50, 30, 20);
    if (!screen.Painted()) GTEST_SKIP() << "no true-colour X display";
    Frames frames;
    VideoCapture capture;
    std::string error;
    // Screen rectangle [20, 100) x [30, 80): the green one sits at (20, 20) in it.
    ASSERT_TRUE(capture.Start(medley::ScreenSource("", 20, 30, 100, 80), 80, 50, 10, frames.Handler(), &error))
        << error;
    ASSERT_TRUE(frames.WaitFor(2));
    capture.Stop();
    EXPECT_EQ(frames.width, 80);
    EXPECT_EQ(frames.height, 50);
    const Yuv blue = FromRgb(0, 0, 255);
    const Yuv green = FromRgb(0, 255, 0);
    ExpectNear(frames.At(2, 2), blue, "outside the rectangle");
    ExpectNear(frames.At(78, 48), blue, "bottom right corner");
    ExpectNear(frames.At(22, 22), green, "inside near its corner");
    ExpectNear(frames.At(46, 36), green, "inside near its far corner");
    ExpectNear(frames.At(54, 36), blue, "right of it");
}

}  // namespace
