// The host's video on the wire: kbit/s of the compressed pictures and the
// PSNR of the decoded picture against the one sent, with the CPU it took,
// for the camera (a moving scene, 640x480 at 15 frames/s, 360 kbit/s), a
// still 1920x1080 screen and a window dragged across one (10 frames/s).
// Each case runs ten seconds of video through the sending road and a
// decoder; the label says the goal and whether it was met.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "medley/videocodec.h"
#include "medley/videosendpath.h"
#include "videocodec/movingpicture.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum class Source { Camera, StillScreen, MovingWindow };

struct Result {
    double kbps = 0;
    double psnr = 99;  // the worst decoded picture
    double cpuPercent = 0;
    int sent = 0;
};

// seconds of video; the figures count from warmUp seconds on (a still
// screen's first key frame is paid once per share, not per second).
Result Run(Source source, const medley::VideoEncodeSettings& settings, int w, int h, int seconds, int warmUp = 0) {
    medley::VideoSendPath path;
    path.Configure(settings);
    path.SetUnchangedEvery(source != Source::Camera ? 3 : 0);
    std::string error;
    std::unique_ptr<medley::VideoDecoder> decoder;
    Result r;
    size_t bytes = 0;
    std::vector<uint8_t> shown;
    medley::EncodedPicture out;
    const int pictures = seconds * settings.frameRate;
    double cpu = 0;
    for (int n = 0; n < pictures; ++n) {
        const auto picture = source == Source::Camera ? videotest::MovingScene(w, h, n)
                                                      : videotest::Desktop(w, h, n, source == Source::MovingWindow);
        const double start = CpuSeconds();
        const bool sent =
            path.Take(picture.data(), picture.size(), w, h, static_cast<uint32_t>(n * 1000 / settings.frameRate), &out);
        bool decoded = false;
        if (sent) {
            if (!decoder) decoder = medley::CreateVideoDecoder(out.fourcc, &error);
            decoded = decoder && decoder->Decode(out.data.data(), out.data.size(), out.width, out.height, &shown);
        }
        if (n < warmUp * settings.frameRate) continue;
        cpu += CpuSeconds() - start;
        if (!sent) continue;
        ++r.sent;
        bytes += out.data.size();
        if (decoded && shown.size() == picture.size())
            r.psnr = std::min(r.psnr, medley::I420Psnr(picture.data(), shown.data(), picture.size()));
        else
            r.psnr = 0;
    }
    r.kbps = bytes * 8.0 / (seconds - warmUp) / 1000.0;
    r.cpuPercent = cpu / (seconds - warmUp) * 100.0;
    return r;
}

void Report(benchmark::State& state, const Result& r, const std::string& goal, bool met) {
    state.counters["kbit/s"] = r.kbps;
    state.counters["PSNR_dB"] = r.psnr;
    state.counters["CPU_%core"] = r.cpuPercent;
    state.counters["pictures"] = r.sent;
    state.SetLabel(goal + (met ? ": met" : ": NOT met"));
}

medley::VideoEncodeSettings Settings(int encoder, int mode, int fps, int bitrate, int keyInterval) {
    medley::VideoEncodeSettings s;
    s.encoder = encoder;
    s.mode = mode;
    s.frameRate = fps;
    s.bitrate = bitrate;
    s.keyFrameInterval = keyInterval;
    return s;
}

// The settings' camera: 15 frames/s, 360 kbit/s, a key frame every 30.
void BM_Camera640x480(benchmark::State& state) {
    const int encoder = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    Result r;
    for (auto _ : state) r = Run(Source::Camera, Settings(encoder, mode, 15, 360000, 30), 640, 480, 10);
    const bool met = r.kbps <= 396 && r.psnr >= 32;
    Report(state, r, "goal <= 396 kbit/s at PSNR >= 32 dB", met);
}
BENCHMARK(BM_Camera640x480)
    ->ArgNames({"codec", "mode"})
    ->Args({medley::kVideoEncoderH264, 1})
    ->Args({medley::kVideoEncoderH264, 2})
    ->Args({medley::kVideoEncoderMpeg4, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A shared screen as the screen host sends it: 10 frames/s under 1 Mbit/s,
// a quality that varies under the cap, two in three unchanged pictures
// left out.
void BM_Screen1920x1080(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    Result r;
    // A still screen is measured after its first five seconds, which hold
    // the share's first key frame and the coder's refinement of it.
    for (auto _ : state)
        r = Run(moving ? Source::MovingWindow : Source::StillScreen,
                Settings(medley::kVideoEncoderH264, 2, 10, 1000000, 300), 1920, 1080, moving ? 10 : 15, moving ? 0 : 5);
    if (moving)
        Report(state, r, "goal < 1500 kbit/s", r.kbps < 1500);
    else
        Report(state, r, "goal < 100 kbit/s (after the first 5 s)", r.kbps < 100);
}
BENCHMARK(BM_Screen1920x1080)->ArgNames({"moving"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
