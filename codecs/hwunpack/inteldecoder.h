// The decoder tables of Kvhwunpack: H.264 (index 0) and HEVC (index 1),
// slots 0 and 5 to 11; slots 6 to 11 are shared and the handle is the
// decoding pipeline.
#pragma once

#include "codecs/vcodec.h"
#include "pipelinedecode.h"

namespace hwcodec {

const VCodecTable& H264DecoderTable();
const VCodecTable& HevcDecoderTable();

// Opens a decoder as slot 5 does, with the given session and presenter
// factories; null on failure.
VCodecHandle OpenDecoder(mfxU32 codecId, HWND window, const BITMAPINFOHEADER* format, MfxSessionFactory factory,
                         PresenterFactory presenter);

}  // namespace hwcodec
