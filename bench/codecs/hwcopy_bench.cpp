// The hardware encoder's copy of the host's I420 picture into its NV12
// system-memory surface, against libyuv's I420ToNV12 into the same surface
// (same pitch and crop offset), at 640x480, 1280x720 and 1920x1080. The
// comparison lines (median ms per frame and the ratio, goal <= 1.2x) are
// printed by this program's main with the others.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <vector>

#include "picturecopy.h"

namespace {

struct Surface {
    std::vector<uint8_t> bytes;
    mfxFrameSurface1 s{};
    Surface(int w, int h) {
        const int aw = (w + 15) & ~15, ah = (h + 15) & ~15, pitch = (aw + 31) & ~31;
        bytes.assign(static_cast<size_t>(pitch) * ah * 3 / 2, 0);
        s.Info.FourCC = MFX_FOURCC_NV12;
        s.Info.Width = static_cast<mfxU16>(aw);
        s.Info.Height = static_cast<mfxU16>(ah);
        s.Info.CropW = static_cast<mfxU16>(w);
        s.Info.CropH = static_cast<mfxU16>(h);
        s.Data.PitchLow = static_cast<mfxU16>(pitch);
        s.Data.Y = bytes.data();
        s.Data.UV = bytes.data() + static_cast<size_t>(pitch) * ah;
    }
};

std::vector<uint8_t> HwCopyPicture(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3 / 2);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 977);
    return p;
}

void BM_HwPictureCopy_Plugin(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Surface surface(w, h);
    const auto pic = HwCopyPicture(w, h);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hwcodec::CopyPictureToSurface(pic.data(), MFX_FOURCC_YV12, false, &surface.s));
        benchmark::ClobberMemory();
    }
}

void BM_HwPictureCopy_Libyuv(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Surface surface(w, h);
    const auto pic = HwCopyPicture(w, h);
    const uint8_t* y = pic.data();
    const uint8_t* u = y + static_cast<size_t>(w) * h;
    const uint8_t* v = u + static_cast<size_t>(w / 2) * (h / 2);
    const int pitch = surface.s.Data.PitchLow;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            libyuv::I420ToNV12(y, w, u, w / 2, v, w / 2, surface.s.Data.Y, pitch, surface.s.Data.UV, pitch, w, h));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_HwPictureCopy_Plugin)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(7);
BENCHMARK(BM_HwPictureCopy_Libyuv)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(7);
