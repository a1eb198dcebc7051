/*
 * Wraps the decoding pipeline in two function tables, one per codec, for callers that hold just a
 * handle. Opening builds a pipeline and passes its ownership to the handle; the decode and render
 * calls cast the handle back, and closing deletes it. The tables differ in their info and open
 * functions and share the rest. Decoded pictures are drawn in the window, not copied to the
 * caller.
 */
#include "inteldecoder.h"

#include <cstdio>
#include <cstring>

#include "codectrace.h"

namespace hwcodec {

namespace {

void FillInfo(VCodecInfo* info, int32_t codecId, const char* name) {
    if (!info) return;
    // Clears the fields not set below and leaves zeros behind the copied name.
    std::memset(info, 0, sizeof(*info));
    info->kind = 1;
    info->codecId = codecId;
    info->provider = 3;
    info->hardware = 1;
    info->render = 1;
    info->canEncode = 0;
    info->canDecode = 1;
    for (size_t i = 0; name[i] && i < 63; ++i) info->name[i] = static_cast<char16_t>(name[i]);
}

void WINAPI H264GetInfo(VCodecInfo* info) { FillInfo(info, kVCodecIdH264, "Intel H264 Decoder"); }
void WINAPI HevcGetInfo(VCodecInfo* info) { FillInfo(info, kVCodecIdHevc, "Intel H265 Decoder"); }

VCodecHandle WINAPI H264DecOpen(HWND window, BITMAPINFOHEADER* format) {
    // The empty presenter factory makes the pipeline fall back to its own window presenter.
    return OpenDecoder(MFX_CODEC_AVC, window, format, MakeMfxSession, {});
}
VCodecHandle WINAPI HevcDecOpen(HWND window, BITMAPINFOHEADER* format) {
    return OpenDecoder(MFX_CODEC_HEVC, window, format, MakeMfxSession, {});
}

// An unchecked cast: the handle must come from OpenDecoder and must not have been closed yet.
CDecodingPipeline* Pipeline(VCodecHandle handle) { return static_cast<CDecodingPipeline*>(handle); }

int32_t WINAPI HwDecode(VCodecHandle handle, VCodecFrame* frame, int32_t) {
    // The output pointer is required but not written through.
    if (!handle || !frame || !frame->data || !frame->output) return 0;
    // A negative length counts as no input.
    const size_t length = frame->dataLength > 0 ? static_cast<size_t>(frame->dataLength) : 0;
    // Pictures go to the window; the call succeeds once its input is in
    // the decoder.
    if (Pipeline(handle)->DecodeStep(frame->data, length) != MFX_ERR_NONE) return 0;
    // A caller that passes 0 here gets no size back.
    if (frame->outputLength != 0) frame->outputLength = Pipeline(handle)->pictureBytes();
    return 1;
}

void WINAPI HwDecClose(VCodecHandle handle) {
    if (!handle) return;
    CDecodingPipeline* p = Pipeline(handle);
    p->Close();
    delete p;  // the handle owns its pipeline until this slot
}

void WINAPI HwDecEnableRender(VCodecHandle handle, int32_t enable) {
    if (handle) Pipeline(handle)->EnableRender(enable != 0);
}

void WINAPI HwDecSetRenderMode(VCodecHandle handle, int32_t mode) {
    // The rectangles are recomputed at once, and the device keeps the mode for later refits.
    if (handle && Pipeline(handle)->device()) Pipeline(handle)->device()->SetRenderMode(mode);
}

void WINAPI HwDecReserved(VCodecHandle, int32_t) {}

void WINAPI HwDecSetDestRect(VCodecHandle handle, RECT* rect) {
    // SetDestRect copies the rectangle, so the caller's own is not needed after the call.
    if (handle && rect && Pipeline(handle)->device()) Pipeline(handle)->device()->SetDestRect(*rect);
}

VCodecTable MakeTable(PFN_DllGetInfo info, PFN_DllDecOpen open) {
    // Zeroed first, so slots not assigned below stay null.
    VCodecTable t{};
    t._DllGetInfo = info;
    t._DllDecOpen = open;
    t._DllDecode = HwDecode;
    t._DllDecClose = HwDecClose;
    t._DllDecEnableRender = HwDecEnableRender;
    t._DllDecSetRenderMode = HwDecSetRenderMode;
    t._DllDecReserved = HwDecReserved;
    t._DllDecSetDestRect = HwDecSetDestRect;
    return t;
}

}  // namespace

VCodecHandle OpenDecoder(mfxU32 codecId, HWND window, const BITMAPINFOHEADER* format, MfxSessionFactory factory,
                         PresenterFactory presenter) {
    if (!format) return nullptr;
    CodecTrace("_DllDecOpen,width = %d,height = %d,compression = %u,bitcount = %d.\n",
               static_cast<int>(format->biWidth), static_cast<int>(format->biHeight),
               static_cast<unsigned>(format->biCompression), static_cast<int>(format->biBitCount));
    auto pipeline = std::make_unique<CDecodingPipeline>(std::move(factory), std::move(presenter));
    if (pipeline->Init(window, codecId, *format) < MFX_ERR_NONE) {
        // The unique_ptr then destroys the failed pipeline on return.
        pipeline->Close();
        return nullptr;
    }
    // Ownership moves to the caller's handle; HwDecClose deletes the pipeline.
    return pipeline.release();
}

const VCodecTable& H264DecoderTable() {
    // Built once at the first call, even with several threads, and valid until the program ends.
    static const VCodecTable table = MakeTable(H264GetInfo, H264DecOpen);
    return table;
}

const VCodecTable& HevcDecoderTable() {
    static const VCodecTable table = MakeTable(HevcGetInfo, HevcDecOpen);
    return table;
}

}  // namespace hwcodec
