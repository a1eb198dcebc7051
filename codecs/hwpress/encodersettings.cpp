/*
 * Turns the host's encoding parameters and raw picture format into the Media SDK's encoder
 * parameters in two steps. FillEncoderSettings checks the codec, colour space and size and reduces
 * everything to an EncoderSettings record. MakeEncoderVideoParam then maps that record to an
 * mfxVideoParam without checks of its own, so it relies on a record whose sizes have passed the
 * first step. MakeEncoderParams runs both in that order. Nothing is kept between calls.
 */
#include "encodersettings.h"

#include <algorithm>

namespace hwcodec {

namespace {

constexpr int32_t kMaxSide = 65535;

// Rounds v up to a multiple of a: 1080 with 16 gives 1095 / 16 = 68, times 16 = 1088. The result
// must fit in 16 bits or the cast wraps, which the size check in FillEncoderSettings prevents.
mfxU16 AlignUp(int32_t v, int32_t a) { return static_cast<mfxU16>((v + a - 1) / a * a); }

int32_t Alignment(mfxU32 codec) { return codec == MFX_CODEC_HEVC ? 32 : 16; }

}  // namespace

bool FillEncoderSettings(int32_t codecId, const VEncParams& params, const BITMAPINFOHEADER& format,
                         EncoderSettings* settings) {
    if (!settings) return false;
    if (codecId != kVCodecIdH264 && codecId != kVCodecIdHevc) return false;
    const DWORD csp = format.biCompression;
    if (csp != kFourccI420 && csp != kFourccYV12 && csp != kFourccNV12) return false;
    const mfxU32 codec = codecId == kVCodecIdHevc ? MFX_CODEC_HEVC : MFX_CODEC_AVC;
    // The size limit depends on the alignment: the largest accepted side is 65520 for 16 and 65504
    // for 32. Both are multiples already, so rounding up cannot pass 65535. A negative height is
    // refused too.
    const int32_t align = Alignment(codec);
    // The sizes and their aligned values are 16-bit fields of the SDK.
    if (format.biWidth <= 0 || format.biHeight <= 0 || format.biWidth > kMaxSide - (align - 1) ||
        format.biHeight > kMaxSide - (align - 1))
        return false;

    EncoderSettings s;
    s.targetUsage = MFX_TARGETUSAGE_4;
    s.codecId = codec;
    // I420 and YV12 share one planar format value here; chromaVFirst alone tells them apart.
    s.colorFormat = csp == kFourccNV12 ? MFX_FOURCC_NV12 : MFX_FOURCC_YV12;
    s.chromaVFirst = csp == kFourccYV12;
    s.picStruct = MFX_PICSTRUCT_PROGRESSIVE;
    s.width = s.dstWidth = static_cast<mfxU16>(format.biWidth);
    s.height = s.dstHeight = static_cast<mfxU16>(format.biHeight);
    s.frameRate = params.frameRate;
    // The field holds 16 bits: a higher rate is held at its top.
    s.bitrateKbps = static_cast<mfxU16>(std::clamp(params.bitrate / 1000, 0, 65535));
    // Only H.264 takes its rate control and QPs from the host. HEVC is fixed to CBR and its QPs
    // stay 0.
    if (codec == MFX_CODEC_AVC) {
        s.asyncDepth = 2;
        switch (params.rateControl) {
            case 0:
                s.rateControlMethod = MFX_RATECONTROL_CQP;
                break;
            case 1:
                s.rateControlMethod = MFX_RATECONTROL_CBR;
                break;
            case 2:
                s.rateControlMethod = MFX_RATECONTROL_AVBR;
                break;
            default:
                s.rateControlMethod = 0;
                break;
        }
        // Quality outside 0..100 would give a QP outside the codec's range.
        const int32_t quality = std::clamp(params.quality, 0, 100);
        // Higher quality means a lower QP: 0 gives 51, 75 gives 51 - 37 = 14, and 100 gives 1.
        s.qpI = s.qpP = s.qpB = static_cast<mfxU16>(51 - quality * 50 / 100);
    } else {
        s.asyncDepth = 4;
        s.rateControlMethod = MFX_RATECONTROL_CBR;
    }
    *settings = s;
    return true;
}

mfxVideoParam MakeEncoderVideoParam(const EncoderSettings& s) {
    mfxVideoParam p{};
    p.AsyncDepth = s.asyncDepth;
    p.mfx.CodecId = s.codecId;
    if (s.codecId == MFX_CODEC_HEVC) {
        p.mfx.CodecProfile = MFX_PROFILE_HEVC_MAIN;
        p.mfx.CodecLevel = MFX_LEVEL_HEVC_5;
        p.mfx.IdrInterval = 1;
    } else {
        // High profile: the input is 4:2:0.
        p.mfx.CodecProfile = MFX_PROFILE_AVC_HIGH;
        p.mfx.CodecLevel = MFX_LEVEL_AVC_4;
        p.mfx.IdrInterval = 0;
    }
    p.mfx.TargetUsage = s.targetUsage;
    // A key picture about every two seconds: 25 pictures per second give 50. Clamping comes before
    // the cast because converting an out-of-range double to an integer is undefined.
    p.mfx.GopPicSize = static_cast<mfxU16>(std::clamp(s.frameRate * 2.0, 0.0, 65535.0));
    // A distance of 1 between reference pictures means no B pictures.
    p.mfx.GopRefDist = 1;
    p.mfx.RateControlMethod = s.rateControlMethod;
    // The QP fields share storage with the bitrate fields in the SDK's structure (QPP overlays
    // TargetKbps), so only one group may be written.
    if (s.rateControlMethod == MFX_RATECONTROL_CQP) {
        p.mfx.QPI = s.qpI;
        p.mfx.QPP = s.qpP;
        p.mfx.QPB = s.qpB;
    } else {
        p.mfx.TargetKbps = s.bitrateKbps;
    }
    p.mfx.NumSlice = 0;
    p.mfx.EncodedOrder = 0;
    mfxFrameInfo& fi = p.mfx.FrameInfo;
    // The encoder's surfaces are NV12 even when the input is planar; colorFormat in the settings
    // describes the input alone.
    fi.FourCC = MFX_FOURCC_NV12;
    fi.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
    fi.PicStruct = s.picStruct;
    // The surface size is aligned while the crop keeps the real picture: a height of 1080 gives
    // Height 1088 and CropH 1080.
    const int32_t align = Alignment(s.codecId);
    fi.Width = AlignUp(s.dstWidth, align);
    fi.Height = AlignUp(s.dstHeight, align);
    fi.CropX = 0;
    fi.CropY = 0;
    fi.CropW = s.dstWidth;
    fi.CropH = s.dstHeight;
    // The sample's conversion of an integer rate n: n/1.
    fi.FrameRateExtN = static_cast<mfxU32>(std::clamp(s.frameRate, 0.0, 4294967295.0));
    fi.FrameRateExtD = 1;
    p.IOPattern = MFX_IOPATTERN_IN_SYSTEM_MEMORY;
    return p;
}

// Either output may be null and is then skipped. On failure neither is written.
bool MakeEncoderParams(int32_t codecId, const VEncParams& params, const BITMAPINFOHEADER& format,
                       EncoderSettings* settings, mfxVideoParam* videoParam) {
    EncoderSettings s;
    if (!FillEncoderSettings(codecId, params, format, &s)) return false;
    if (settings) *settings = s;
    if (videoParam) *videoParam = MakeEncoderVideoParam(s);
    return true;
}

}  // namespace hwcodec
