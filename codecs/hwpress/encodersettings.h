// The hardware encoders' settings: from the codec, the host's VEncParams
// and the raw picture format to the Media SDK's mfxVideoParam, as a pure
// function.
#pragma once

#include <mfx/mfxvideo.h>

#include "codecs/vcodec.h"

namespace hwcodec {

constexpr DWORD kFourccI420 = MakeFourCC('I', '4', '2', '0');
constexpr DWORD kFourccYV12 = MakeFourCC('Y', 'V', '1', '2');
constexpr DWORD kFourccNV12 = MakeFourCC('N', 'V', '1', '2');

// The encoders' input-parameter record, filled before every build.
struct EncoderSettings {
    mfxU16 targetUsage = 0;
    mfxU32 codecId = 0;         // MFX_CODEC_AVC or MFX_CODEC_HEVC
    mfxU32 colorFormat = 0;     // MFX_FOURCC_YV12 (I420 and YV12 input) or MFX_FOURCC_NV12
    bool chromaVFirst = false;  // YV12 input: the V plane comes before the U plane
    mfxU16 picStruct = 0;
    mfxU16 width = 0, height = 0, dstWidth = 0, dstHeight = 0;
    double frameRate = 0;
    mfxU16 bitrateKbps = 0;
    mfxU16 asyncDepth = 0;
    mfxU16 rateControlMethod = 0;
    mfxU16 qpI = 0, qpP = 0, qpB = 0;
};

// Fills settings for codecId (kVCodecIdH264 or kVCodecIdHevc); false when
// the codec, the colour space (I420, YV12, NV12) or the size (1 to 65535,
// and its aligned size within 16 bits) is refused.
bool FillEncoderSettings(int32_t codecId, const VEncParams& params, const BITMAPINFOHEADER& format,
                         EncoderSettings* settings);

// The encoder video parameters from the settings.
mfxVideoParam MakeEncoderVideoParam(const EncoderSettings& settings);

// Both at once; false as FillEncoderSettings.
bool MakeEncoderParams(int32_t codecId, const VEncParams& params, const BITMAPINFOHEADER& format,
                       EncoderSettings* settings, mfxVideoParam* videoParam);

}  // namespace hwcodec
