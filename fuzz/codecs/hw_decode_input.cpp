// Compressed input of the hardware decoder: any bytes, in any chunking, into
// the decode step, with a scripted decoder that consumes, asks for more,
// fails or reports new parameters at points the input chooses. The input:
//   byte 0: the first bitstream size (16 << n%6) and the cap (first << 1+n/6%4)
//   byte 1: the stream header's size (1 to 256 bytes)
//   then chunks, each a one-byte length and that many bytes.
// The decoder's choices are read from the input again, from its start. The
// pipeline's bitstream must stay inside its buffer and under its cap.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/scriptedmfx.h"
#include "encodersettings.h"
#include "pipelinedecode.h"

namespace {

struct Choices {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return size ? data[at++ % size] : 0; }
};

void CheckBitstream(const mfxBitstream& bs, size_t cap) {
    if (bs.MaxLength > cap) __builtin_trap();
    if (static_cast<size_t>(bs.DataOffset) + bs.DataLength > bs.MaxLength) __builtin_trap();
    // Touch every unread byte: a range outside the buffer trips the sanitizer.
    volatile uint8_t sum = 0;
    for (mfxU32 i = 0; i < bs.DataLength; ++i) sum = static_cast<uint8_t>(sum + bs.Data[bs.DataOffset + i]);
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The pipeline's diagnostics would drown the fuzzer's own output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    hwcodec::DecodeLimits limits;
    limits.initialBuffer = size_t{16} << (data[0] % 6);
    limits.maxBuffer = limits.initialBuffer << (1 + (data[0] / 6) % 4);
    const size_t headerBytes = 1 + data[1];
    Choices choice{data, size};
    int quiet = 0;  // calls in a row that consumed nothing

    auto setup = [&](codectest::ScriptedMfx& s) {
        s.decodeHeader = [&](mfxBitstream* bs, mfxVideoParam* p) -> mfxStatus {
            CheckBitstream(*bs, limits.maxBuffer);
            // Skip some leading bytes as a decoder looking for a start code does.
            const mfxU32 skip = std::min<mfxU32>(bs->DataLength, choice.next() % 4);
            bs->DataOffset += skip;
            bs->DataLength -= skip;
            if (bs->DataLength < headerBytes) return MFX_ERR_MORE_DATA;
            bs->DataOffset += static_cast<mfxU32>(headerBytes);
            bs->DataLength -= static_cast<mfxU32>(headerBytes);
            const mfxU16 w = static_cast<mfxU16>(16 + 16 * (choice.next() % 4));
            const mfxU16 h = static_cast<mfxU16>(16 + 16 * (choice.next() % 4));
            p->mfx.FrameInfo.FourCC = MFX_FOURCC_NV12;
            p->mfx.FrameInfo.Width = w;
            p->mfx.FrameInfo.Height = h;
            p->mfx.FrameInfo.CropW = w;
            p->mfx.FrameInfo.CropH = h;
            return choice.next() % 16 == 0 ? MFX_ERR_UNSUPPORTED : MFX_ERR_NONE;
        };
        s.suggestedSurfaces = 3;
        s.decodeFrame = [&](mfxBitstream* bs, mfxFrameSurface1* work, mfxFrameSurface1** out,
                            mfxSyncPoint* sp) -> mfxStatus {
            CheckBitstream(*bs, limits.maxBuffer);
            if (!work || !work->Data.Y) __builtin_trap();
            const uint8_t op = choice.next();
            if (bs->DataLength == 0 || op % 8 == 0) {
                quiet = 0;
                return MFX_ERR_MORE_DATA;
            }
            if (++quiet > 6) {  // a decoder always moves on in the end
                quiet = 0;
                return MFX_ERR_MORE_DATA;
            }
            switch (op % 8) {
                case 2:
                    return MFX_ERR_MORE_SURFACE;
                case 3:
                    return MFX_WRN_DEVICE_BUSY;
                case 4:
                    return op & 0x80 ? MFX_ERR_INCOMPATIBLE_VIDEO_PARAM : MFX_ERR_UNKNOWN;
                default:
                    break;
            }
            const mfxU32 take = std::min<mfxU32>(bs->DataLength, 1u + (op >> 3));
            bs->DataOffset += take;
            bs->DataLength -= take;
            quiet = 0;
            if (op % 8 == 5) return MFX_ERR_MORE_DATA;
            work->Data.Locked = op % 8 == 6 ? 1 : 0;  // a picture the decoder still holds
            *out = work;
            *sp = codectest::Sp(1);
            return MFX_ERR_NONE;
        };
        s.sync = [&](mfxSyncPoint, mfxU32) -> mfxStatus {
            const uint8_t c = choice.next() % 8;
            return c == 0 ? MFX_ERR_DEVICE_FAILED : c == 1 ? MFX_WRN_IN_EXECUTION : MFX_ERR_NONE;
        };
    };
    codectest::ScriptedFactory factory;
    factory.setup = setup;
    codectest::RecordingPresenter* presenter = nullptr;
    hwcodec::CDecodingPipeline pipeline(
        factory.make(),
        [&] {
            auto p = std::make_unique<codectest::RecordingPresenter>();
            presenter = p.get();
            return p;
        },
        [](mfxU32) {}, limits);
    BITMAPINFOHEADER format{};
    format.biCompression = hwcodec::kFourccI420;
    format.biWidth = 64;
    format.biHeight = 64;
    if (pipeline.Init(reinterpret_cast<HWND>(0x1), MFX_CODEC_AVC, format) != MFX_ERR_NONE) __builtin_trap();
    pipeline.EnableRender(data[1] & 1);

    size_t at = 2;
    while (at < size) {
        const size_t len = std::min<size_t>(data[at], size - at - 1);
        ++at;
        std::vector<uint8_t> chunk(data + at, data + at + len);  // exactly sized
        at += len;
        if (presenter) presenter->client = RECT{0, 0, static_cast<LONG>(len % 3) * 320, 240};
        pipeline.DecodeStep(chunk.empty() ? nullptr : chunk.data(), chunk.size());
        // The script may leave a surface held; the next call frees it sometimes.
        if (len % 5 == 0)
            for (mfxFrameSurface1& s : pipeline.surfaces()) s.Data.Locked = 0;
        CheckBitstream(const_cast<hwcodec::BitstreamBuffer&>(pipeline.bitstream()).bs(), limits.maxBuffer);
    }
    pipeline.Close();
    return 0;
}
