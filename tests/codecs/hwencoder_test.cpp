// The hardware encoder without the hardware: its settings as a pure
// function, the picture copy into surfaces, and the per-picture loop
// against a scripted Media SDK session.
#include <gtest/gtest.h>
#include <libyuv.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "codectestutil.h"
#include "encodersettings.h"
#include "hwprobe.h"
#include "intelencoder.h"
#include "picturecopy.h"
#include "pipelineencode.h"
#include "scriptedmfx.h"

namespace {

using codectest::Params;
using codectest::ScriptedFactory;
using codectest::ScriptedMfx;
using codectest::Sp;

TEST(HwEncoderSettings, VideoParamsFieldByField) {
    struct Row {
        const char* name;
        int32_t codec;
        VEncParams params;
        mfxU16 rc, qp, kbps, gop;
        mfxU32 rateN;
        mfxU16 idr, width, height, profile, level, async;
    };
    const int32_t avc = kVCodecIdH264, hevc = kVCodecIdHevc;
    // The columns follow a few rules. The QP is 51 - quality / 2 with quality held to 0..100, so
    // 80 gives 11. The bitrate is divided by 1000 with the rest dropped, 999999 giving 999, and is
    // held to 65535. With no key interval given the GOP is two seconds of pictures, so 15 a second
    // gives 30. HEVC gets method 1 even when 0 or 2 is asked for.
    const Row rows[] = {
        {"avc quality 100", avc, Params(0, 25, 100, 2000000), 3, 1, 0, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"avc quality 80", avc, Params(0, 25, 80, 2000000), 3, 11, 0, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"avc quality 0", avc, Params(0, 25, 0, 2000000), 3, 51, 0, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"avc quality 150 held at 100", avc, Params(0, 25, 150, 0), 3, 1, 0, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"avc quality -20 held at 0", avc, Params(0, 25, -20, 0), 3, 51, 0, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"avc constant bitrate", avc, Params(1, 30, 80, 1500000), 1, 0, 1500, 60, 30, 0, 1280, 720, 100, 40, 2},
        {"avc adaptive", avc, Params(2, 15, 80, 999999), 4, 0, 999, 30, 15, 0, 1280, 720, 100, 40, 2},
        {"avc other rate control", avc, Params(3, 25, 80, 500000), 0, 0, 500, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"avc bitrate above 16 bits", avc, Params(1, 25, 80, 70000000), 1, 0, 65535, 50, 25, 0, 1280, 720, 100, 40, 2},
        {"hevc constant quality asked", hevc, Params(0, 25, 100, 2000000), 1, 0, 2000, 50, 25, 1, 1280, 736, 1, 50, 4},
        {"hevc adaptive asked", hevc, Params(2, 25, 80, 800000), 1, 0, 800, 50, 25, 1, 1280, 736, 1, 50, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // 1278x718 is a multiple of neither step: AVC rounds up to multiples of 16, giving
        // 1280x720, and HEVC to multiples of 32, giving 1280x736. The crop checked below stays at
        // the true size, so the padding is not part of the picture.
        const BITMAPINFOHEADER f = codectest::Format(1278, 718, codectest::kI420, 12);
        mfxVideoParam p{};
        // The settings output is optional: with nullptr only the SDK parameters are filled.
        ASSERT_TRUE(hwcodec::MakeEncoderParams(r.codec, r.params, f, nullptr, &p));
        EXPECT_EQ(r.codec == avc ? MFX_CODEC_AVC : MFX_CODEC_HEVC, p.mfx.CodecId);
        EXPECT_EQ(r.rc, p.mfx.RateControlMethod);
        // The SDK keeps the QPs and the rates in the same fields.
        if (r.rc == MFX_RATECONTROL_CQP) {
            EXPECT_EQ(r.qp, p.mfx.QPI);
            EXPECT_EQ(r.qp, p.mfx.QPP);
            EXPECT_EQ(r.qp, p.mfx.QPB);
        } else {
            EXPECT_EQ(r.kbps, p.mfx.TargetKbps);
            // InitialDelayInKB and MaxKbps share storage with QPI and QPB, so zero can be asked of
            // them only outside constant QP.
            EXPECT_EQ(0, p.mfx.InitialDelayInKB);
            EXPECT_EQ(0, p.mfx.MaxKbps);
        }
        EXPECT_EQ(r.gop, p.mfx.GopPicSize);
        EXPECT_EQ(1, p.mfx.GopRefDist);
        EXPECT_EQ(r.idr, p.mfx.IdrInterval);
        EXPECT_EQ(r.rateN, p.mfx.FrameInfo.FrameRateExtN);
        EXPECT_EQ(1u, p.mfx.FrameInfo.FrameRateExtD);
        EXPECT_EQ(r.width, p.mfx.FrameInfo.Width);
        EXPECT_EQ(r.height, p.mfx.FrameInfo.Height);
        EXPECT_EQ(0, p.mfx.FrameInfo.CropX);
        EXPECT_EQ(0, p.mfx.FrameInfo.CropY);
        EXPECT_EQ(1278, p.mfx.FrameInfo.CropW);
        EXPECT_EQ(718, p.mfx.FrameInfo.CropH);
        EXPECT_EQ(r.profile, p.mfx.CodecProfile);
        EXPECT_EQ(r.level, p.mfx.CodecLevel);
        EXPECT_EQ(r.async, p.AsyncDepth);
        EXPECT_EQ(4, p.mfx.TargetUsage);
        EXPECT_EQ(2, p.IOPattern);
        EXPECT_EQ(MFX_FOURCC_NV12, p.mfx.FrameInfo.FourCC);
        EXPECT_EQ(1, p.mfx.FrameInfo.ChromaFormat);
        EXPECT_EQ(1, p.mfx.FrameInfo.PicStruct);
        EXPECT_EQ(0, p.mfx.NumSlice);
        EXPECT_EQ(0, p.mfx.EncodedOrder);
    }
}

TEST(HwEncoderSettings, InputFormatsAndSizesTheOpenTakesOrRefuses) {
    struct Row {
        int32_t codec;
        LONG width, height;
        DWORD compression;
        bool taken;
        mfxU32 color;
        bool vFirst;
    };
    const DWORD i420 = codectest::kI420, yv12 = MakeFourCC('Y', 'V', '1', '2'), nv12 = MakeFourCC('N', 'V', '1', '2');
    // A size must still fit 16 bits after rounding up: 65535 becomes 65536 in steps of 16 and is
    // refused, while 65520 is already a multiple and is taken. In HEVC's steps of 32, 65505
    // becomes 65536 and 65504 stays. I420 and YV12 share one color value and are told apart by
    // vFirst alone.
    const Row rows[] = {
        {kVCodecIdH264, 640, 480, i420, true, MFX_FOURCC_YV12, false},
        {kVCodecIdH264, 640, 480, yv12, true, MFX_FOURCC_YV12, true},
        {kVCodecIdHevc, 640, 480, nv12, true, MFX_FOURCC_NV12, false},
        {kVCodecIdH264, 640, 480, kBiRgb, false, 0, false},
        {kVCodecIdH264, 640, 480, MakeFourCC('Y', 'U', 'Y', '2'), false, 0, false},
        {kVCodecIdMpeg4, 640, 480, i420, false, 0, false},
        {kVCodecIdH264, 0, 480, i420, false, 0, false},
        {kVCodecIdH264, 640, -480, i420, false, 0, false},
        {kVCodecIdH264, 65536, 480, i420, false, 0, false},
        {kVCodecIdH264, 640, 70000, i420, false, 0, false},
        // The aligned size must fit the SDK's 16-bit fields too.
        {kVCodecIdH264, 65535, 480, i420, false, 0, false},
        {kVCodecIdH264, 65520, 480, i420, true, MFX_FOURCC_YV12, false},
        {kVCodecIdHevc, 65505, 480, i420, false, 0, false},
        {kVCodecIdHevc, 640, 65504, i420, true, MFX_FOURCC_YV12, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.codec) + " " + std::to_string(r.width) + "x" + std::to_string(r.height) + " " +
                     std::to_string(r.compression));
        // Format multiplies the sides into biSizeImage, so the header is first made with a
        // positive width and a height of 2, and the row's zero, negative or oversized sides are
        // put in afterwards. biSizeImage then does not match the sides, and the expected results
        // do not depend on it.
        const BITMAPINFOHEADER f = codectest::Format(r.width > 0 ? r.width : 2, 2, r.compression, 12);
        BITMAPINFOHEADER g = f;
        g.biWidth = r.width;
        g.biHeight = r.height;
        hwcodec::EncoderSettings s;
        mfxVideoParam p{};
        ASSERT_EQ(r.taken, hwcodec::MakeEncoderParams(r.codec, Params(1, 25, 80, 1000000), g, &s, &p));
        // Nothing is expected of the contents of s and p after a refusal, so such a row ends here.
        if (!r.taken) continue;
        EXPECT_EQ(r.color, s.colorFormat);
        EXPECT_EQ(r.vFirst, s.chromaVFirst);
        EXPECT_GE(p.mfx.FrameInfo.Width, p.mfx.FrameInfo.CropW);
        EXPECT_GE(p.mfx.FrameInfo.Height, p.mfx.FrameInfo.CropH);
    }
}

// A surface over its own bytes (filled with 0xEE), pitch larger than the
// picture and a crop offset.
struct TestSurface {
    std::vector<uint8_t> bytes;
    mfxFrameSurface1 s{};
    // The pointers in s lead into bytes, so a copy of a TestSurface would still point at the
    // storage of the first; use it in place. Pitch is in bytes, and the crop rectangle has to lie
    // inside width and height.
    TestSurface(mfxU32 fourcc, mfxU16 width, mfxU16 height, mfxU16 pitch, mfxU16 cx, mfxU16 cy, mfxU16 cw, mfxU16 ch) {
        // Luma takes pitch * height bytes and chroma half as much again, in both layouts and with
        // the padding counted.
        bytes.assign(static_cast<size_t>(pitch) * height * 3 / 2, 0xEE);
        s.Info.FourCC = fourcc;
        s.Info.Width = width;
        s.Info.Height = height;
        s.Info.CropX = cx;
        s.Info.CropY = cy;
        s.Info.CropW = cw;
        s.Info.CropH = ch;
        s.Data.PitchLow = pitch;
        s.Data.Y = bytes.data();
        uint8_t* chroma = bytes.data() + static_cast<size_t>(pitch) * height;
        if (fourcc == MFX_FOURCC_YV12) {
            // YV12 puts the V plane first. U follows after a plane of half the pitch by half the
            // height: with pitch 8 and height 4 that is 4 * 2 = 8 bytes further on.
            s.Data.V = chroma;
            s.Data.U = chroma + static_cast<size_t>(pitch / 2) * (height / 2);
        } else {
            s.Data.UV = chroma;
        }
    }
    uint8_t* y() { return bytes.data(); }
    uint8_t* chroma() { return bytes.data() + static_cast<size_t>(s.Data.PitchLow) * s.Info.Height; }
};

TEST(HwPictureCopy, KnownBytesLandInTheirPlaces) {
    // 4x2: luma 10..17, first chroma plane 51 52, second 61 62 (interleaved
    // for NV12 input: 51 61 52 62).
    const std::vector<uint8_t> planar = {10, 11, 12, 13, 14, 15, 16, 17, 0x51, 0x52, 0x61, 0x62};
    const std::vector<uint8_t> nv12in = {10, 11, 12, 13, 14, 15, 16, 17, 0x51, 0x61, 0x52, 0x62};
    struct Case {
        const char* name;
        const std::vector<uint8_t>* picture;
        mfxU32 input;
        bool vFirst;
        std::vector<uint8_t> uvRow;  // NV12 surface: chroma row 1, columns 2..5
    };
    const Case cases[] = {
        {"I420: U at the even bytes, V at the odd", &planar, MFX_FOURCC_YV12, false, {0x51, 0x61, 0x52, 0x62}},
        {"YV12: V plane first", &planar, MFX_FOURCC_YV12, true, {0x61, 0x51, 0x62, 0x52}},
        {"NV12 by rows", &nv12in, MFX_FOURCC_NV12, false, {0x51, 0x61, 0x52, 0x62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSurface t(MFX_FOURCC_NV12, 8, 4, 8, 2, 2, 4, 2);
        ASSERT_EQ(MFX_ERR_NONE, hwcodec::CopyPictureToSurface(c.picture->data(), c.input, c.vFirst, &t.s));
        // The surface is 8x4 with pitch 8, so it has 32 luma and 16 chroma bytes. The crop starts
        // at column 2, row 2, which puts luma in rows 2 and 3 and chroma one row down, at 32 + 8 +
        // 2 = 42 to 45. The whole buffer is compared, so a write into the padding fails as well.
        std::vector<uint8_t> want(48, 0xEE);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) want[(2 + r) * 8 + 2 + k] = static_cast<uint8_t>(10 + r * 4 + k);
        for (int k = 0; k < 4; ++k) want[32 + 8 + 2 + k] = c.uvRow[k];
        EXPECT_EQ(want, t.bytes);
    }
    // Into a YV12 surface: each plane where it belongs, at half pitch.
    for (bool vFirst : {false, true}) {
        TestSurface t(MFX_FOURCC_YV12, 8, 4, 8, 2, 2, 4, 2);
        ASSERT_EQ(MFX_ERR_NONE, hwcodec::CopyPictureToSurface(planar.data(), MFX_FOURCC_YV12, vFirst, &t.s));
        // Chroma planes are 4 wide (half pitch) and 2 high; crop row 1, column 1.
        EXPECT_EQ(vFirst ? 0x61 : 0x51, t.s.Data.U[4 + 1]);
        EXPECT_EQ(vFirst ? 0x62 : 0x52, t.s.Data.U[4 + 2]);
        EXPECT_EQ(vFirst ? 0x51 : 0x61, t.s.Data.V[4 + 1]);
        EXPECT_EQ(vFirst ? 0x52 : 0x62, t.s.Data.V[4 + 2]);
        // Column 3 lies right of the two-wide chroma crop, and V[0] lies above and left of it;
        // both must keep the filler.
        EXPECT_EQ(0xEE, t.s.Data.U[4 + 3]);
        EXPECT_EQ(0xEE, t.s.Data.V[0]);
        // Row 2, column 4 is the third pixel of the crop's first row, after 10 and 11.
        EXPECT_EQ(12, t.y()[2 * 8 + 4]);
    }
}

TEST(HwPictureCopy, Nv12ResultEqualsLibyuvOnTheSameInput) {
    struct Size {
        mfxU16 w, h, pitch, width, height, cx, cy;
    };
    // The 6x4 picture has a chroma width of 3, so an odd number of UV pairs is covered too.
    const Size sizes[] = {{4, 2, 8, 8, 4, 2, 2}, {6, 4, 16, 16, 8, 4, 2}, {640, 480, 704, 672, 496, 16, 8}};
    for (const Size& z : sizes) {
        SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
        std::vector<uint8_t> pic = codectest::MovingI420(z.w, z.h, 3);
        TestSurface ours(MFX_FOURCC_NV12, z.width, z.height, z.pitch, z.cx, z.cy, z.w, z.h);
        TestSurface theirs(MFX_FOURCC_NV12, z.width, z.height, z.pitch, z.cx, z.cy, z.w, z.h);
        ASSERT_EQ(MFX_ERR_NONE, hwcodec::CopyPictureToSurface(pic.data(), MFX_FOURCC_YV12, false, &ours.s));
        const uint8_t* y = pic.data();
        const uint8_t* u = y + z.w * z.h;
        const uint8_t* v = u + (z.w / 2) * (z.h / 2);
        // libyuv knows no crop, so the start is worked out by hand. The chroma row is halved but
        // the column is not, since a UV pair takes two bytes for two pixels: a cx of 16 is byte
        // 16, the start of pair 8.
        ASSERT_EQ(0, libyuv::I420ToNV12(y, z.w, u, z.w / 2, v, z.w / 2, theirs.y() + z.cy * z.pitch + z.cx, z.pitch,
                                        theirs.chroma() + (z.cy / 2) * z.pitch + z.cx, z.pitch, z.w, z.h));
        // Both surfaces began with the same filler, so this also shows that the bytes outside the
        // crop are untouched.
        EXPECT_EQ(theirs.bytes, ours.bytes);
    }
}

TEST(HwPictureCopy, RefusedCombinationsGiveUnsupported) {
    // Large enough for the widest row, 4098x2 at 12 bits a pixel or 12294 bytes, so no case reads
    // past the picture.
    std::vector<uint8_t> pic(4098 * 2 * 3 / 2, 1);
    struct Case {
        const char* name;
        mfxU32 surface;
        mfxU16 cropW;
        mfxU32 input;
        mfxStatus want;
    };
    // The limit is on planar input woven into NV12: 4096 / 2 = 2048 chroma samples a row pass and
    // 2049 do not. NV12 input is copied by rows and has no such limit at 4098. It is not split
    // into planes either, so a YV12 surface refuses it.
    const Case cases[] = {
        {"half width 2048 fits", MFX_FOURCC_NV12, 4096, MFX_FOURCC_YV12, MFX_ERR_NONE},
        {"half width 2049", MFX_FOURCC_NV12, 4098, MFX_FOURCC_YV12, MFX_ERR_UNSUPPORTED},
        {"NV12 input, wide", MFX_FOURCC_NV12, 4098, MFX_FOURCC_NV12, MFX_ERR_NONE},
        {"another surface FourCC", MFX_FOURCC_RGB4, 64, MFX_FOURCC_YV12, MFX_ERR_UNSUPPORTED},
        {"NV12 input into YV12", MFX_FOURCC_YV12, 64, MFX_FOURCC_NV12, MFX_ERR_UNSUPPORTED},
        {"another input", MFX_FOURCC_NV12, 64, MFX_FOURCC_YUY2, MFX_ERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSurface t(c.surface, 4160, 2, 4160, 0, 0, c.cropW, 2);
        EXPECT_EQ(c.want, hwcodec::CopyPictureToSurface(pic.data(), c.input, false, &t.s));
    }
}

// The pipeline on a 16x16 I420 H.264 encoder whose session a script runs;
// sleeps are recorded, not slept.
struct EncoderRig {
    ScriptedFactory factory;
    std::vector<mfxU32> sleeps;
    std::unique_ptr<hwcodec::CEncodingPipeline> pipeline;
    std::vector<uint8_t> picture = codectest::MovingI420(16, 16, 1);
    std::vector<uint8_t> out = std::vector<uint8_t>(4096, 0);
    int32_t length = -1;
    bool key = false;

    mfxStatus Init(std::function<void(ScriptedMfx&)> setup, int32_t codec = kVCodecIdH264) {
        factory.setup = std::move(setup);
        // The sleep callback holds this, so the rig must stay where it is after Init.
        pipeline =
            std::make_unique<hwcodec::CEncodingPipeline>(factory.make(), [this](mfxU32 ms) { sleeps.push_back(ms); });
        hwcodec::EncoderSettings s;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function has to return a status.
        EXPECT_TRUE(hwcodec::FillEncoderSettings(codec, Params(1, 25, 80, 1000000),
                                                 codectest::Format(16, 16, codectest::kI420, 12), &s));
        return pipeline->Init(s);
    }
    mfxStatus Run() {
        // The length starts at -1, so a call that delivers nothing can be told from one that does.
        // Unit then gives an empty string and not the bytes left in out by an earlier call.
        length = -1;
        key = false;
        return pipeline->Run(picture.data(), picture.size(), out.data(), out.size(), &length, &key);
    }
    std::string Unit() const { return length > 0 ? std::string(out.begin(), out.begin() + length) : std::string(); }
};

// Writes text as the access unit of the call and hands out sync point n.
mfxStatus Emit(mfxBitstream* bs, mfxSyncPoint* sp, const std::string& text, uintptr_t n, bool key = false) {
    // Written after the unread bytes and not at the start of the buffer, so a unit can be put
    // together over several submissions; the growth test relies on this. The text has to fit in
    // what is left of the buffer.
    std::memcpy(bs->Data + bs->DataOffset + bs->DataLength, text.data(), text.size());
    bs->DataLength += static_cast<mfxU32>(text.size());
    // The frame type is the one sign of a key picture that the script gives, so the pipeline has
    // to derive its key flag from these bits.
    bs->FrameType = key ? MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF | MFX_FRAMETYPE_IDR : MFX_FRAMETYPE_P;
    *sp = Sp(n);
    return MFX_ERR_NONE;
}

TEST(HwEncodeLoop, BufferedPicturesComeOutOnePerLaterCall) {
    EncoderRig rig;
    int call = 0;
    ASSERT_EQ(MFX_ERR_NONE, rig.Init([&](ScriptedMfx& s) {
        s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) -> mfxStatus {
            ++call;
            // MFX_ERR_MORE_DATA means the picture was taken but has no output yet. The test
            // expects MFX_ERR_MORE_BITSTREAM to end the same way: MFX_ERR_NOT_FOUND for that call
            // and no second submission. The third call is the first to deliver, and the only one
            // marked as key.
            if (call == 1) return MFX_ERR_MORE_DATA;
            if (call == 2) return MFX_ERR_MORE_BITSTREAM;
            return Emit(bs, sp, "AU" + std::to_string(call), static_cast<uintptr_t>(call), call == 3);
        };
    }));
    struct Want {
        mfxStatus sts;
        const char* unit;
        bool key;
    };
    const Want wants[] = {{MFX_ERR_NOT_FOUND, "", false},
                          {MFX_ERR_NOT_FOUND, "", false},
                          {MFX_ERR_NONE, "AU3", true},
                          {MFX_ERR_NONE, "AU4", false},
                          {MFX_ERR_NONE, "AU5", false}};
    for (const Want& w : wants) {
        EXPECT_EQ(w.sts, rig.Run());
        EXPECT_EQ(w.unit, rig.Unit());
        EXPECT_EQ(w.key, rig.key);
    }
    EXPECT_EQ(5, call) << "one submission per picture";
}

TEST(HwEncodeLoop, NotEnoughBufferGrowsTheBitstreamKeepingUnreadBytes) {
    struct Case {
        mfxU16 bufferKB;
        mfxStatus want;
    };
    // The task bitstreams start at 16 x 16 x 4 = 1024 bytes.
    for (const Case c : {Case{2, MFX_ERR_NONE}, Case{1, MFX_ERR_UNSUPPORTED}}) {
        EncoderRig rig;
        int call = 0;
        std::vector<mfxU32> seenMax;
        ASSERT_EQ(MFX_ERR_NONE, rig.Init([&](ScriptedMfx& s) {
            s.encodeGetVideoParam = [&](mfxVideoParam* p) {
                // The size counts 1000 bytes to the KB. 2 asks for 2000, more than the 1024 at the
                // start, and the picture is submitted again. 1 asks for 1000, which is no growth,
                // so the call ends with MFX_ERR_UNSUPPORTED.
                p->mfx.BufferSizeInKB = c.bufferKB;
                return MFX_ERR_NONE;
            };
            s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) -> mfxStatus {
                seenMax.push_back(bs->MaxLength);
                if (++call == 1) {
                    // Three unread bytes lie at offset 7 when more room is asked for. Growing has
                    // to move them to the front and set the offset to 0, or the second submission
                    // below fails; "de" then lands behind them and the unit is "abcde".
                    bs->DataOffset = 7;
                    bs->DataLength = 0;
                    std::memcpy(bs->Data + 7, "abc", 3);
                    bs->DataLength = 3;
                    return MFX_ERR_NOT_ENOUGH_BUFFER;
                }
                if (bs->DataOffset != 0) return MFX_ERR_UNKNOWN;
                return Emit(bs, sp, "de", 1);
            };
        }));
        EXPECT_EQ(c.want, rig.Run());
        if (c.want == MFX_ERR_NONE) {
            EXPECT_EQ("abcde", rig.Unit());
            EXPECT_EQ((std::vector<mfxU32>{1024, 2000}), seenMax);
        } else {
            EXPECT_EQ(1, call) << "no second submission into a buffer that did not grow";
        }
    }
}

TEST(HwEncodeLoop, BusyDeviceRetriesAfterOneMillisecondAndWarningsStopSubmitting) {
    EncoderRig rig;
    int call = 0;
    ASSERT_EQ(MFX_ERR_NONE, rig.Init([&](ScriptedMfx& s) {
        s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) -> mfxStatus {
            ++call;
            // One Run gets through both busy statuses, waiting a millisecond after each and
            // submitting the picture again, so calls 1 to 3 belong to the first Run.
            if (call <= 2) return MFX_WRN_DEVICE_BUSY;
            if (call == 3) return Emit(bs, sp, "one", 1);
            // The unit is written and the sync point set, yet the status returned is a warning.
            // The unit must still be delivered, and the picture must not be submitted again, or
            // the count would go past 4.
            Emit(bs, sp, "two", 2);
            return MFX_WRN_INCOMPATIBLE_VIDEO_PARAM;  // a warning with a picture
        };
    }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFX_ERR_NONE, rig.Run());
    EXPECT_EQ("one", rig.Unit());
    EXPECT_EQ((std::vector<mfxU32>{1, 1}), rig.sleeps);
    EXPECT_EQ(MFX_ERR_NONE, rig.Run());
    EXPECT_EQ("two", rig.Unit());
    EXPECT_EQ("Encoder got some warnings,status code is 5.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(4, call);
}

TEST(HwEncodeLoop, DueTaskAdvancesRoundRobinAndAWaitThatRunsOutFailsOnlyItsCall) {
    EncoderRig rig;
    int call = 0, syncs = 0;
    std::vector<mfxU32> waits;
    std::vector<uintptr_t> synced;
    ASSERT_EQ(MFX_ERR_NONE, rig.Init([&](ScriptedMfx& s) {
        s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) {
            ++call;
            return Emit(bs, sp, "AU" + std::to_string(call), static_cast<uintptr_t>(call));
        };
        s.sync = [&](mfxSyncPoint p, mfxU32 wait) {
            waits.push_back(wait);
            synced.push_back(reinterpret_cast<uintptr_t>(p));
            // Only the first wait runs out. AU1 keeps its task, and the second Run submits AU2 to
            // the other task and waits for AU1 again, hence the sync points 1, 1, 2, 3, 4. From
            // then on the output stays one picture behind the input.
            return ++syncs == 1 ? MFX_WRN_IN_EXECUTION : MFX_ERR_NONE;
        };
    }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFX_WRN_IN_EXECUTION, rig.Run()) << "the first picture is late";
    // A wait that runs out must leave the caller's length as Run preset it.
    EXPECT_EQ(-1, rig.length);
    const char* units[] = {"AU1", "AU2", "AU3", "AU4"};
    for (const char* u : units) {
        EXPECT_EQ(MFX_ERR_NONE, rig.Run());
        EXPECT_EQ(u, rig.Unit());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ((std::vector<uintptr_t>{1, 1, 2, 3, 4}), synced);
    for (mfxU32 w : waits) {
        EXPECT_LE(w, 10000u) << "a wait of seconds, not minutes";
    }
    // One task for each step of the async depth, which is 2 for AVC.
    EXPECT_EQ(2u, rig.pipeline->tasks().size());
}

TEST(HwEncodeLoop, WhenEveryTaskWaitsTheDueOneIsDeliveredFirst) {
    EncoderRig rig;
    int call = 0, syncs = 0;
    ASSERT_EQ(MFX_ERR_NONE, rig.Init([&](ScriptedMfx& s) {
        s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) {
            ++call;
            return Emit(bs, sp, "AU" + std::to_string(call), static_cast<uintptr_t>(call));
        };
        // The first two waits run out, so after two calls both tasks hold a picture. The third Run
        // has to deliver AU1 and free its task before it can submit a picture of its own. Five
        // runs thus make five submissions, and two units are still held in the tasks at the end.
        s.sync = [&](mfxSyncPoint, mfxU32) { return ++syncs <= 2 ? MFX_WRN_IN_EXECUTION : MFX_ERR_NONE; };
    }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFX_WRN_IN_EXECUTION, rig.Run());
    EXPECT_EQ(MFX_WRN_IN_EXECUTION, rig.Run());
    for (const char* u : {"AU1", "AU2", "AU3"}) {
        EXPECT_EQ(MFX_ERR_NONE, rig.Run());
        EXPECT_EQ(u, rig.Unit());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(5, call) << "no picture is dropped";
}

TEST(HwEncodeLoop, AFailedPictureFreesItsTask) {
    EncoderRig rig;
    int call = 0;
    ASSERT_EQ(MFX_ERR_NONE, rig.Init([&](ScriptedMfx& s) {
        s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) {
            ++call;
            return Emit(bs, sp, "AU" + std::to_string(call), static_cast<uintptr_t>(call));
        };
        // Sync point 1 fails each time it is waited for. If the failed task kept its picture, a
        // later Run would come back to the same point and fail again; AU2, AU3 and AU4 coming out
        // in turn show that it was given up.
        s.sync = [&](mfxSyncPoint p, mfxU32) { return p == Sp(1) ? MFX_ERR_DEVICE_FAILED : MFX_ERR_NONE; };
    }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFX_ERR_DEVICE_FAILED, rig.Run());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Sync operation got unexpected result, and status code is -17.\n", out);
    for (const char* u : {"AU2", "AU3", "AU4"}) {
        EXPECT_EQ(MFX_ERR_NONE, rig.Run());
        EXPECT_EQ(u, rig.Unit());
    }
}

TEST(HwEncodeLoop, NoFreeSurfaceGivesUpAfterTwentySecondsOfTenMillisecondWaits) {
    EncoderRig rig;
    ASSERT_EQ(MFX_ERR_NONE, rig.Init({}));
    // A locked surface counts as in use, so locking the whole pool leaves Run with nothing to copy
    // the picture into.
    for (mfxFrameSurface1& s : rig.pipeline->surfaces()) s.Data.Locked = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFX_ERR_MEMORY_ALLOC, rig.Run());
    EXPECT_EQ("ERROR: No free surfaces in pool (during long period)\n", testing::internal::GetCapturedStderr());
    ASSERT_FALSE(rig.sleeps.empty());
    for (mfxU32 ms : rig.sleeps) {
        EXPECT_EQ(10u, ms);
    }
    const mfxU32 total = std::accumulate(rig.sleeps.begin(), rig.sleeps.end(), 0u);
    // In steps of 10 the total can only be 20010 or 20020, which is 2001 or 2002 waits: the loop
    // gives up when twenty seconds have been passed, not when they are reached.
    EXPECT_GT(total, 20000u);
    EXPECT_LE(total, 20020u);
    // Only the last surface is freed, so the search has to go through to the end of the pool, and
    // the earlier failure must not have spoiled the pipeline.
    rig.pipeline->surfaces().back().Data.Locked = 0;
    EXPECT_EQ(MFX_ERR_NOT_FOUND, rig.Run()) << "the last surface serves; the script keeps the picture";
}

TEST(HwEncodeLoop, SessionPluginAndSurfaceStepsOfTheBuild) {
    struct Case {
        const char* name;
        int32_t codec;
        mfxVersion version;
        bool firstInitFails;
        bool pluginFails;
        mfxU16 suggested;
        mfxStatus want;
        std::vector<mfxIMPL> impls;
        bool plugin;
    };
    // mfxVersion lists the minor number first, so {{35, 1}} is 1.35 and {{7, 1}} is 1.7, one short
    // of the 1.8 from which the plug-in is loaded. The last row offers one surface, fewer than
    // AVC's async depth of 2, and Init must fail instead of running with a short pool.
    const Case cases[] = {
        {"avc on any adapter", kVCodecIdH264, {{35, 1}}, false, false, 4, MFX_ERR_NONE, {4}, false},
        {"avc on the default adapter", kVCodecIdH264, {{35, 1}}, true, false, 4, MFX_ERR_NONE, {4, 2}, false},
        {"hevc loads its plug-in", kVCodecIdHevc, {{8, 1}}, false, false, 4, MFX_ERR_NONE, {4}, true},
        {"hevc before 1.8 loads none", kVCodecIdHevc, {{7, 1}}, false, false, 4, MFX_ERR_NONE, {4}, false},
        {"hevc plug-in missing", kVCodecIdHevc, {{35, 1}}, false, true, 4, MFX_ERR_UNSUPPORTED, {4}, true},
        {"fewer surfaces than depth", kVCodecIdH264, {{35, 1}}, false, false, 1, MFX_ERR_MEMORY_ALLOC, {4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderRig rig;
        testing::internal::CaptureStderr();
        const mfxStatus sts = rig.Init(
            [&](ScriptedMfx& s) {
                s.version = c.version;
                s.suggestedSurfaces = c.suggested;
                // Only implementation 4 is refused, so Init has to go on to 2, and initImpls below
                // shows both tries in that order.
                if (c.firstInitFails) s.init = [](mfxIMPL i) { return i == 4 ? MFX_ERR_UNSUPPORTED : MFX_ERR_NONE; };
                // The script fails with MFX_ERR_NOT_FOUND, which Init must turn into
                // MFX_ERR_UNSUPPORTED. The row still has plugin set, because the attempt is logged
                // as a call.
                if (c.pluginFails) s.loadPlugin = [] { return MFX_ERR_NOT_FOUND; };
            },
            c.codec);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.want, sts);
        EXPECT_EQ(c.impls, rig.factory.last->initImpls);
        const auto& calls = rig.factory.last->calls;
        EXPECT_EQ(c.plugin, std::find(calls.begin(), calls.end(), "LoadPlugin") != calls.end());
        if (c.pluginFails) {
            // Position 0 makes this the first line written, ahead of the pipeline's own error line
            // checked below.
            EXPECT_EQ(0u,
                      out.find("Default plugin cannot be loaded (possibly you have to define plugin explicitly)\n"));
        }
        if (c.want != MFX_ERR_NONE) {
            EXPECT_NE(std::string::npos, out.find("\tpipeline_encode\t")) << out;
        }
    }
}

// The codec object: the output bound, a failed and a good reset, and the
// open refusing other input before any session.
TEST(HwEncoderCodec, OutputIsBoundedAndAFailedResetIsMendedByAGoodOne) {
    ScriptedFactory factory;
    bool initFails = false;
    std::string next = "first";
    factory.setup = [&](ScriptedMfx& s) {
        // initFails is read at each call, so the test can make a later Reset fail or work without
        // changing the script.
        s.encodeInit = [&](mfxVideoParam*) { return initFails ? MFX_ERR_INVALID_VIDEO_PARAM : MFX_ERR_NONE; };
        s.encodeFrame = [&](mfxFrameSurface1*, mfxBitstream* bs, mfxSyncPoint* sp) { return Emit(bs, sp, next, 9); };
    };
    hwcodec::CIntelVideoEncodeH264 codec(factory.make(), [](mfxU32) {});
    const BITMAPINFOHEADER f = codectest::Format(16, 16, codectest::kI420, 12);  // 384 bytes
    testing::internal::CaptureStderr();
    ASSERT_TRUE(codec.Open(f, Params(1, 25, 80, 1000000)));
    std::vector<uint8_t> pic = codectest::MovingI420(16, 16, 0);
    // The buffer is 64 bytes longer than a picture and filled with a pattern, so a write past the
    // bound can be seen.
    std::vector<uint8_t> out(f.biSizeImage + 64, 0xA5);
    auto encode = [&]() {
        VCodecFrame fr{pic.data(), static_cast<int32_t>(pic.size()), out.data(), 0, false};
        const int32_t r = codec.Encode(&fr);
        // Success gives the unit's length. On failure r is 0 and the result is -1, which cannot be
        // mistaken for a length.
        return r ? fr.outputLength : -r - 1;
    };
    EXPECT_EQ(5, encode());
    // At 385 bytes this is one over the bound. The task's 1024-byte bitstream still takes it, so
    // the refusal has to come at the copy to the caller, and nothing may be copied in part. The
    // loop below starts at 5 because the first five bytes hold "first".
    next = std::string(f.biSizeImage + 1, 'x');
    EXPECT_EQ(-1, encode()) << "a unit larger than a picture is not copied";
    for (size_t i = 5; i < out.size(); ++i) {
        ASSERT_EQ(0xA5, out[i]) << i;
    }
    // Exactly 384 bytes, so the bound itself is still allowed.
    next = std::string(f.biSizeImage, 'y');
    EXPECT_EQ(static_cast<int32_t>(f.biSizeImage), encode());
    next = "after";
    VCodecFrame shortPicture{pic.data(), 100, out.data(), 0, false};
    EXPECT_EQ(0, codec.Encode(&shortPicture)) << "a picture shorter than the format is not read";

    initFails = true;
    // After a failed reset there is no working encoder, so encoding has to fail on each call and
    // not fall back on the old settings. The codec keeps its format, and a later Reset can
    // therefore bring it back without another Open.
    EXPECT_EQ(0, codec.Reset(Params(1, 30, 80, 2000000)));
    EXPECT_EQ(-1, encode());
    EXPECT_EQ(-1, encode());
    initFails = false;
    EXPECT_EQ(1, codec.Reset(Params(1, 30, 80, 2000000)));
    EXPECT_EQ(5, encode());
    testing::internal::GetCapturedStderr();
    codec.Close();
}

TEST(HwEncoderCodec, OtherInputIsRefusedBeforeAnySession) {
    ScriptedFactory factory;
    int sessions = 0;
    factory.setup = [&](ScriptedMfx&) { ++sessions; };
    for (DWORD csp : {kBiRgb, kBiBitfields, MakeFourCC('Y', 'U', 'Y', '2')}) {
        hwcodec::CIntelVideoEncodeH265 codec(factory.make());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(codec.Open(codectest::Format(64, 64, csp, 16), Params(1, 25, 80, 1000000)));
        // The refusal writes no diagnostics, unlike a failure while the pipeline is being built.
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_EQ(0, codec.Reset(Params(1, 25, 80, 1000000))) << "never opened";
    }
    EXPECT_EQ(0, sessions);
}

}  // namespace

namespace {

TEST(HwProbe, HardwareAnyThenHardwareAndTheSessionIsClosed) {
    struct Case {
        const char* name;
        mfxStatus any, hardware;
        int count;
        std::vector<mfxIMPL> impls;
        const char* line;
    };
    // 4 asks for any adapter and 2 for the default one. Partial acceleration from 4 is not enough
    // and 2 is tried next, but the same warning from 2 is accepted. The count is 2 when either try
    // is usable and 0 when neither is.
    const Case cases[] = {
        {"any adapter", MFX_ERR_NONE, MFX_ERR_NONE, 2, {4}, "We'll be able to Intel Hardware Accelerator.\n"},
        {"partial acceleration tries again",
         MFX_WRN_PARTIAL_ACCELERATION,
         MFX_ERR_NONE,
         2,
         {4, 2},
         "We'll be able to Intel Hardware Accelerator.\n"},
        {"the default adapter",
         MFX_ERR_UNSUPPORTED,
         MFX_ERR_NONE,
         2,
         {4, 2},
         "We'll be able to Intel Hardware Accelerator.\n"},
        {"a warning is usable",
         MFX_ERR_UNSUPPORTED,
         MFX_WRN_PARTIAL_ACCELERATION,
         2,
         {4, 2},
         "We'll be able to Intel Hardware Accelerator.\n"},
        {"none", MFX_ERR_UNSUPPORTED, MFX_ERR_UNSUPPORTED, 0, {4, 2}, "Hardware accelerator is not usable.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFactory factory;
        std::vector<mfxIMPL> impls;
        int closes = 0;
        factory.setup = [&](ScriptedMfx& s) {
            s.init = [&](mfxIMPL i) {
                impls.push_back(i);
                return i == 4 ? c.any : c.hardware;
            };
            // The close is expected once even when both inits fail, and before ProbeHardware
            // returns, since closes is read right after the call.
            s.closed = [&] { ++closes; };
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.count, hwcodec::ProbeHardware(factory.make()));
        EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
        EXPECT_EQ(c.impls, impls);
        EXPECT_EQ(1, closes) << "the session is closed";
    }
}

}  // namespace
