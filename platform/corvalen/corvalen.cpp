// Corvalen stand-in: MPEG-4 Visual (ISO/IEC 14496-2) Simple Profile over xvidcore.
#include "corvalen/corvalen.h"

#include <xvid.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "corvalen/volheader.h"

#define CORVALEN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kI420 = MakeFourCC('I', '4', '2', '0');
constexpr DWORD kIYUV = MakeFourCC('I', 'Y', 'U', 'V');
constexpr int kMaxSide = 4096;
// xvidcore's bitstream reader loads whole words: the input is copied into a
// buffer with this much zeroed room behind it.
constexpr int kInputPadding = 32;

void InitXvid() {
    static const bool done = [] {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
        return true;
    }();
    (void)done;
}

bool UsableSize(const BITMAPINFOHEADER* f) {
    if (!f) return false;
    const LONG w = f->biWidth;
    const LONG h = f->biHeight < 0 ? -f->biHeight : f->biHeight;
    return w >= 2 && h >= 2 && w <= kMaxSide && h <= kMaxSide && w % 2 == 0 && h % 2 == 0 &&
           (f->biCompression == kI420 || f->biCompression == kIYUV);
}

int PictureBytes(int w, int h) { return w * h * 3 / 2; }

// Quality 0..100 to a fixed quantiser 31..2.
int QuantFromQuality(int quality) {
    quality = std::clamp(quality, 0, 100);
    return std::clamp(2 + (100 - quality) * 29 / 100, 2, 31);
}

struct Encoder {
    void* xvid = nullptr;
    int width = 0;
    int height = 0;
    int quant = 0;  // 0: the rate control plug-in chooses
    xvid_plugin_single_t single{};
    xvid_enc_plugin_t plugin{};
    std::vector<uint8_t> out;
};

struct Decoder {
    void* xvid = nullptr;
    int width = 0;
    int height = 0;
    bool sizeMatches = false;  // the stream's last VOL announced the open size
    std::vector<uint8_t> in;
};

void WINAPI GetInfo(VCodecInfo* info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    info->codecId = kVCodecIdMpeg4;
    info->provider = 2;
    info->canEncode = 1;
    info->canDecode = 1;
    const char* name = "Corvalen MPEG-4";
    for (int i = 0; name[i] && i < 63; ++i) info->name[i] = static_cast<char16_t>(name[i]);
}

VCodecHandle WINAPI EncOpen(VEncParams* params, BITMAPINFOHEADER* format) {
    if (!params || !UsableSize(format)) return nullptr;
    InitXvid();
    auto enc = std::make_unique<Encoder>();
    enc->width = format->biWidth;
    enc->height = format->biHeight < 0 ? -format->biHeight : format->biHeight;
    const int fps = params->frameRate >= 1 ? params->frameRate : 15;

    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.profile = XVID_PROFILE_S_L6;
    create.width = enc->width;
    create.height = enc->height;
    create.max_bframes = 0;
    create.fincr = 1;
    create.fbase = fps;
    create.max_key_interval = params->keyFrameInterval > 0 ? params->keyFrameInterval : 300;
    if (params->rateControl == kRateControlBitrate) {
        if (params->bitrate <= 0) return nullptr;
        enc->single.version = XVID_VERSION;
        enc->single.bitrate = params->bitrate;
        // xvidcore's defaults (react over 16, average over 100 frames, a
        // buffer of 100) pay each key frame back over several seconds: with
        // a key frame every two seconds the stream ran 10 % (at 360 kbit/s)
        // to 40 % (at 200 kbit/s) above its rate. Paying back within half a
        // second keeps it within a few percent.
        enc->single.reaction_delay_factor = 4;
        enc->single.averaging_period = std::max(1, fps / 2);
        enc->single.buffer = std::max(1, fps / 2);
        enc->plugin.func = xvid_plugin_single;
        enc->plugin.param = &enc->single;
        create.plugins = &enc->plugin;
        create.num_plugins = 1;
    } else {
        enc->quant = QuantFromQuality(params->quality);
    }
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || !create.handle) return nullptr;
    enc->xvid = create.handle;
    // Room for the worst picture the encoder can write.
    enc->out.resize(static_cast<size_t>(enc->width) * enc->height * 4 + 65536);
    return enc.release();
}

int32_t WINAPI Encode(VCodecHandle handle, VCodecFrame* frame) {
    auto* enc = static_cast<Encoder*>(handle);
    if (!enc || !frame || !frame->data || !frame->output) return 0;
    if (frame->dataLength < PictureBytes(enc->width, enc->height)) return 0;
    const int capacity = frame->outputLength;
    xvid_enc_frame_t f{};
    f.version = XVID_VERSION;
    f.input.csp = XVID_CSP_PLANAR;
    f.input.plane[0] = frame->data;
    f.input.plane[1] = frame->data + enc->width * enc->height;
    f.input.plane[2] = frame->data + enc->width * enc->height + (enc->width / 2) * (enc->height / 2);
    f.input.stride[0] = enc->width;
    f.input.stride[1] = enc->width / 2;
    f.input.stride[2] = enc->width / 2;
    f.vol_flags = 0;  // Simple Profile: no quarter-pel, no GMC
    f.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
    f.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_HALFPELREFINE8;
    f.type = frame->keyFrame ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
    f.quant = enc->quant;
    f.bitstream = enc->out.data();
    f.length = static_cast<int>(enc->out.size());
    const int bytes = xvid_encore(enc->xvid, XVID_ENC_ENCODE, &f, nullptr);
    frame->outputLength = 0;
    frame->keyFrame = false;
    if (bytes <= 0 || bytes > capacity) return 0;
    std::memcpy(frame->output, enc->out.data(), static_cast<size_t>(bytes));
    frame->outputLength = bytes;
    frame->keyFrame = (f.out_flags & XVID_KEYFRAME) != 0;
    return 1;
}

int32_t WINAPI EncReset(VCodecHandle, int32_t, VEncParams*) { return 1; }

void WINAPI EncClose(VCodecHandle handle) {
    auto* enc = static_cast<Encoder*>(handle);
    if (!enc) return;
    if (enc->xvid) xvid_encore(enc->xvid, XVID_ENC_DESTROY, nullptr, nullptr);
    delete enc;
}

VCodecHandle WINAPI DecOpen(BITMAPINFOHEADER* format) {
    if (!UsableSize(format)) return nullptr;
    InitXvid();
    auto dec = std::make_unique<Decoder>();
    dec->width = format->biWidth;
    dec->height = format->biHeight < 0 ? -format->biHeight : format->biHeight;
    // Created at the open size: xvidcore then keeps its pictures at that size
    // and passes over a VOL header announcing another one (left to itself it
    // would size its pictures to any announced size, up to 8191 x 8191, for
    // every such header). It reports each VOL header of the open size.
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = dec->width;
    create.height = dec->height;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0 || !create.handle) return nullptr;
    dec->xvid = create.handle;
    return dec.release();
}

// Decodes one compressed frame into output (I420, the open size). A stream
// that announces another picture size gives 0 until it announces the open
// size again; outputLength is the capacity on entry.
int32_t WINAPI Decode(VCodecHandle handle, VCodecFrame* frame) {
    auto* dec = static_cast<Decoder*>(handle);
    if (!dec || !frame || !frame->data || frame->dataLength <= 0 || !frame->output) return 0;
    const int picture = PictureBytes(dec->width, dec->height);
    if (frame->outputLength < picture) return 0;
    // A VOL header of another size: the stream gives 0 until a VOL header
    // announces the open size again (xvidcore reports that one).
    if (!corvalen::VolSizesMatch(frame->data, static_cast<size_t>(frame->dataLength), dec->width, dec->height)) {
        dec->sizeMatches = false;
        return 0;
    }
    // One padded buffer per decoder, grown to the largest frame and reused.
    const size_t length = static_cast<size_t>(frame->dataLength);
    if (dec->in.size() < length + kInputPadding) dec->in.resize(length + kInputPadding);
    std::memcpy(dec->in.data(), frame->data, length);
    std::memset(dec->in.data() + length, 0, kInputPadding);
    uint8_t* p = dec->in.data();
    int left = frame->dataLength;
    bool wrote = false;
    while (left > 0) {
        xvid_dec_frame_t f{};
        f.version = XVID_VERSION;
        f.general = XVID_LOWDELAY;
        f.bitstream = p;
        f.length = left;
        if (dec->sizeMatches) {
            f.output.csp = XVID_CSP_I420;
            f.output.plane[0] = frame->output;
            f.output.stride[0] = dec->width;
        } else {
            f.output.csp = XVID_CSP_NULL;
        }
        xvid_dec_stats_t stats{};
        stats.version = XVID_VERSION;
        const int used = xvid_decore(dec->xvid, XVID_DEC_DECODE, &f, &stats);
        if (used < 0) return 0;
        if (stats.type == XVID_TYPE_VOL) {
            dec->sizeMatches = stats.data.vol.width == dec->width && stats.data.vol.height == dec->height;
        } else if (stats.type > 0) {
            wrote = dec->sizeMatches;
            break;
        }
        if (used == 0) break;
        p += used;
        left -= used;
    }
    if (!wrote) return 0;
    frame->outputLength = picture;
    return 1;
}

void WINAPI DecClose(VCodecHandle handle) {
    auto* dec = static_cast<Decoder*>(handle);
    if (!dec) return;
    if (dec->xvid) xvid_decore(dec->xvid, XVID_DEC_DESTROY, nullptr, nullptr);
    delete dec;
}

}  // namespace

CORVALEN_EXPORT int32_t KvVCodec(CorvalenTable* table) {
    if (!table) return E_POINTER;
    table->getInfo = GetInfo;
    table->encOpen = EncOpen;
    table->encode = Encode;
    table->encReset = EncReset;
    table->encClose = EncClose;
    table->decOpen = DecOpen;
    table->decode = Decode;
    table->decClose = DecClose;
    return 0;
}
