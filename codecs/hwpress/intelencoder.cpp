/*
 * Exposes the H.264 and HEVC hardware encoders through tables of plain functions. An open call
 * creates a codec object and hands it out as the handle; encode and reset calls work on that
 * object through its base class, and the close call deletes it. The object keeps the format of the
 * open and owns one pipeline, which Reset discards and builds again from new parameters. Encode
 * needs a pipeline that was built successfully and otherwise returns 0.
 */
#include "intelencoder.h"

#include <cstdio>
#include <cstring>

#include "codectrace.h"

namespace hwcodec {

namespace {

// Clears the whole record first, which also supplies the name's terminating zero: the loop copies
// characters only, at most 63, widening each to 16 bits.
void FillInfo(VCodecInfo* info, int32_t kind, int32_t codecId, const char* name) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    info->kind = kind;
    info->codecId = codecId;
    info->provider = 3;
    info->hardware = 1;
    info->render = 0;
    info->canEncode = 1;
    info->canDecode = 0;
    for (size_t i = 0; name[i] && i < 63; ++i) info->name[i] = static_cast<char16_t>(name[i]);
}

void WINAPI H264GetInfo(VCodecInfo* info) { FillInfo(info, 6, kVCodecIdH264, "H264 Intel Codec"); }
void WINAPI HevcGetInfo(VCodecInfo* info) { FillInfo(info, 1, kVCodecIdHevc, "Intel HEVC Encoder"); }

// Ownership passes to the caller only at release(). On a failed open the object is closed and
// destroyed here, and the caller gets null with nothing to close.
template <typename Codec>
VCodecHandle OpenEncoder(VEncParams* params, BITMAPINFOHEADER* format) {
    if (format)
        CodecTrace("_DllEncOpen,width = %d,height = %d,compression = %u,bitcount = %d.\n",
                   static_cast<int>(format->biWidth), static_cast<int>(format->biHeight),
                   static_cast<unsigned>(format->biCompression), static_cast<int>(format->biBitCount));
    if (!params || !format) return nullptr;
    auto codec = std::make_unique<Codec>();
    if (!codec->Open(*format, *params)) {
        codec->Close();
        return nullptr;
    }
    return codec.release();
}

VCodecHandle WINAPI H264EncOpen(VEncParams* params, BITMAPINFOHEADER* format) {
    return OpenEncoder<CIntelVideoEncodeH264>(params, format);
}
VCodecHandle WINAPI HevcEncOpen(VEncParams* params, BITMAPINFOHEADER* format) {
    return OpenEncoder<CIntelVideoEncodeH265>(params, format);
}

int32_t WINAPI HwEncode(VCodecHandle handle, VCodecFrame* frame) {
    if (!handle || !frame) return 0;
    return static_cast<CIntelVideoEncode*>(handle)->Encode(frame);
}

// The second argument is ignored; only the new parameters matter.
int32_t WINAPI HwEncReset(VCodecHandle handle, int32_t, VEncParams* params) {
    if (!handle || !params) return 0;
    return static_cast<CIntelVideoEncode*>(handle)->Reset(*params);
}

void WINAPI HwEncClose(VCodecHandle handle) {
    if (!handle) return;
    auto* codec = static_cast<CIntelVideoEncode*>(handle);
    codec->Close();
    delete codec;  // the handle owns its codec object until this slot
}

// The tables differ only in the info and open functions. The other three reach the object through
// CIntelVideoEncode and so serve both codecs.
VCodecTable MakeTable(PFN_DllGetInfo info, PFN_DllEncOpen open) {
    VCodecTable t{};
    t._DllGetInfo = info;
    t._DllEncOpen = open;
    t._DllEncode = HwEncode;
    t._DllEncReset = HwEncReset;
    t._DllEncClose = HwEncClose;
    return t;
}

}  // namespace

CIntelVideoEncode::CIntelVideoEncode(int32_t codecId, MfxSessionFactory factory, CEncodingPipeline::Sleeper sleeper)
    : m_codecId(codecId), m_factory(std::move(factory)), m_sleep(std::move(sleeper)) {}

CIntelVideoEncode::~CIntelVideoEncode() { CIntelVideoEncode::Close(); }

// The new pipeline becomes a member only after Init succeeds, so m_pipeline is either null or
// initialised. Positive statuses from Init are warnings and are accepted.
bool CIntelVideoEncode::Build(const VEncParams& params) {
    EncoderSettings settings;
    if (!FillEncoderSettings(m_codecId, params, m_format, &settings)) return false;
    auto pipeline = std::make_unique<CEncodingPipeline>(m_factory, m_sleep);
    if (pipeline->Init(settings) < MFX_ERR_NONE) {
        pipeline->Close();
        return false;
    }
    m_pipeline = std::move(pipeline);
    return true;
}

bool CIntelVideoEncode::Open(const BITMAPINFOHEADER& format, const VEncParams& params) {
    const DWORD csp = format.biCompression;
    if (csp != kFourccI420 && csp != kFourccNV12 && csp != kFourccYV12) return false;
    m_format = format;
    // Set before the build, together with the format, so that Reset can try again even if this
    // first build fails.
    m_opened = true;
    return Build(params);
}

int32_t CIntelVideoEncode::Reset(const VEncParams& params) {
    // After a failed reset there is no pipeline, and a later reset must
    // still be able to bring the encoder back.
    if (!m_opened) return 0;
    // The old pipeline is released before the new one is built. If the build fails there is none
    // to fall back on, and Encode returns 0 until a later Reset succeeds. Close leaves m_format
    // and m_opened alone, which Build and the next Reset need.
    Close();
    return Build(params) ? 1 : 0;
}

int32_t CIntelVideoEncode::Encode(VCodecFrame* frame) {
    if (!m_pipeline || !frame || !frame->data || frame->dataLength <= 0) return 0;
    // The caller's buffer holds one picture of the open format at most.
    int32_t length = 0;
    bool key = false;
    const mfxStatus sts = m_pipeline->Run(frame->data, static_cast<size_t>(frame->dataLength), frame->output,
                                          m_format.biSizeImage, &length, &key);
    // Warnings count as no output here too. The frame's length and key flag are then left as the
    // caller set them.
    if (sts != MFX_ERR_NONE) return 0;
    frame->outputLength = length;
    frame->keyFrame = key;
    return 1;
}

// May be called repeatedly: the pointer is null afterwards, so the destructor's call after an
// explicit Close does nothing.
void CIntelVideoEncode::Close() {
    if (m_pipeline) m_pipeline->Close();
    m_pipeline.reset();
}

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference.
const VCodecTable& H264EncoderTable() {
    static const VCodecTable table = MakeTable(H264GetInfo, H264EncOpen);
    return table;
}

const VCodecTable& HevcEncoderTable() {
    static const VCodecTable table = MakeTable(HevcGetInfo, HevcEncOpen);
    return table;
}

}  // namespace hwcodec
