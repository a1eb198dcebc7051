// The hardware codecs end to end, where the hardware is: 30 pictures per
// codec through Kvhwpress, then through the decoder of Kvhwunpack, each
// decoded picture drawn and compared with its source. Without the hardware
// every case skips with the probe's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codectestutil.h"
#include "hwprobe.h"
#include "inteldecoder.h"
#include "medley/codecmodule.h"
#include "scriptedmfx.h"
#include "velmora_test_paths.h"

namespace {

// Runs an encode, decode and draw round trip and judges it by luma PSNR. The encoder is a plug-in
// loaded through CodecModule, while the decoder is opened directly with a factory that supplies
// the test's own presenter. Encoded units are gathered in a vector first and decoded afterwards;
// each draw then appends one figure that the test reads once decoding ends. The source pictures
// are shared by pointer between the test and the presenter, so they must outlive the decoder.
constexpr int kW = 320, kH = 240, kFrames = 30;

// Draws into a picture of its own and measures luma against the sources.
struct MeasuringPresenter : codectest::RecordingPresenter {
    const std::vector<std::vector<uint8_t>>* sources = nullptr;
    std::vector<double> psnr;
    mfxStatus Draw(const mfxFrameSurface1& s, const RECT& source, const RECT& target, const RECT& present) override {
        RecordingPresenter::Draw(s, source, target, present);
        // The count of figures so far selects the source, so the nth draw is compared with the nth
        // picture; drawing must follow source order without gaps.
        const size_t k = psnr.size();
        if (!sources || k >= sources->size() || !s.Data.Y) return MFX_ERR_NULL_PTR;
        // The pitch arrives as two 16-bit halves: high 1 and low 0 mean 65536 bytes a row.
        const size_t pitch = (static_cast<size_t>(s.Data.PitchHigh) << 16) | s.Data.PitchLow;
        // Rows are packed to drop pitch and crop. With a pitch of 384 and no crop, row 2 is read
        // at offset 768 and stored at 640.
        std::vector<uint8_t> y(static_cast<size_t>(kW) * kH);
        for (int r = 0; r < kH; ++r)
            std::copy_n(s.Data.Y + (s.Info.CropY + r) * pitch + s.Info.CropX, kW, y.begin() + r * kW);
        psnr.push_back(codectest::Psnr(y.data(), (*sources)[k].data(), y.size()));
        return MFX_ERR_NONE;
    }
};

class HwCodecsOnTheHardware : public testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        const int count = hwcodec::ProbeHardware();
        // Ends the capture and keeps the probe's text, which becomes the skip message.
        const std::string line = testing::internal::GetCapturedStderr();
        if (count == 0) GTEST_SKIP() << line;
    }
};

TEST_P(HwCodecsOnTheHardware, ThirtyPicturesEncodeDecodeAndDrawAtThirtyDecibels) {
    const uint32_t index = GetParam();
    medley::CodecModule enc;
    ASSERT_TRUE(enc.Load(testpaths::BinDir("/codecs/Kvhwpress.so"))) << enc.error();
    ASSERT_EQ(2, enc.count());
    const VCodecTable& t = enc.table(static_cast<int>(index));
    BITMAPINFOHEADER f = codectest::Format(kW, kH, codectest::kI420, 12);
    VEncParams p{};
    p.rateControl = 1;
    p.frameRate = 30;
    p.quality = 80;
    p.bitrate = 2000000;
    VCodecHandle h = t._DllEncOpen(&p, &f);
    ASSERT_NE(nullptr, h);
    std::vector<std::vector<uint8_t>> sources, units;
    std::vector<uint8_t> out(f.biSizeImage);
    for (int i = 0; i < kFrames; ++i) {
        sources.push_back(codectest::MovingI420(kW, kH, i));
        // The key frame flag works both ways: set here to ask for one at picture 0, then read back
        // after the call.
        VCodecFrame fr{sources.back().data(), static_cast<int32_t>(f.biSizeImage), out.data(), 0, i == 0};
        if (t._DllEncode(h, &fr)) {
            if (units.empty()) {
                EXPECT_TRUE(fr.keyFrame) << "the stream starts at a key frame";
            }
            units.emplace_back(out.begin(), out.begin() + fr.outputLength);
        }
    }
    t._DllEncClose(h);
    // A zero return yields no unit, so up to four pictures may be missing: at least 26 of 30 must
    // come out.
    ASSERT_GE(units.size(), static_cast<size_t>(kFrames - 4));

    MeasuringPresenter* presenter = nullptr;
    VCodecHandle d = hwcodec::OpenDecoder(index == 0 ? MFX_CODEC_AVC : MFX_CODEC_HEVC, reinterpret_cast<HWND>(0x1), &f,
                                          hwcodec::MakeMfxSession, [&] {
                                              auto m = std::make_unique<MeasuringPresenter>();
                                              m->client = RECT{0, 0, kW, kH};
                                              m->sources = &sources;
                                              // The decoder receives ownership; this raw pointer
                                              // just lets the test read the results.
                                              presenter = m.get();
                                              return m;
                                          });
    ASSERT_NE(nullptr, d);
    const VCodecTable& dt = index == 0 ? hwcodec::H264DecoderTable() : hwcodec::HevcDecoderTable();
    RECT dest{0, 0, kW, kH};
    dt._DllDecSetDestRect(d, &dest);
    dt._DllDecSetRenderMode(d, 1);
    // Far too small for a picture, since the result is expected through the presenter.
    std::vector<uint8_t> unused(16);
    for (auto& u : units) {
        VCodecFrame fr{u.data(), static_cast<int32_t>(u.size()), unused.data(), 0, false};
        EXPECT_EQ(1, dt._DllDecode(d, &fr, 0));
    }
    ASSERT_NE(nullptr, presenter);
    // Without a figure the loop below would pass having compared nothing.
    ASSERT_FALSE(presenter->psnr.empty());
    for (double db : presenter->psnr) {
        EXPECT_GE(db, 30.0);
    }
    // Closed last because the presenter belongs to the decoder and is read above.
    dt._DllDecClose(d);
}

INSTANTIATE_TEST_SUITE_P(Codecs, HwCodecsOnTheHardware, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return i.param == 0 ? "H264" : "HEVC"; });

}  // namespace
