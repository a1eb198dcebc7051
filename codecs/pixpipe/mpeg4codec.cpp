/*
 * Fills the MPEG-4 codec table with thin adapters over the entries of the Corvalen library.
 * BindMpeg4Library loads the library and has it fill one process-wide table; until then, encoder
 * and decoder opens return null. An encoder works on its own copy of that table, with a starting
 * quality from CQualityController in adaptive mode. A decoder asks the library for I420 only,
 * written to the caller's buffer when that is the wanted format, else to a private buffer that is
 * then converted.
 */
#include "mpeg4codec.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codectrace.h"
#include "imgconverter.h"
#include "qualitycontroller.h"

namespace pixpipe {

namespace {

constexpr DWORD kI420 = MakeFourCC('I', '4', '2', '0');

CorvalenTable g_table{};
void* g_library = nullptr;

struct Mpeg4Encoder {
    VCodecHandle library = nullptr;
    std::unique_ptr<CQualityController> controller;
    CorvalenTable table{};
    BITMAPINFOHEADER format{};
    VEncParams params{};
};

class CVideoDecoderXvid {
public:
    virtual ~CVideoDecoderXvid() { Close(); }

    virtual int Decode(VCodecFrame* frame) {
        if (!m_library || !frame || !m_table->decode) return 0;
        // The library gets a copy of the frame, so pointing its output at m_buffer leaves the
        // caller's output pointer alone; only outputLength is written back.
        VCodecFrame copy = *frame;
        if (m_converter) {
            copy.output = m_buffer.data();
            copy.outputLength = static_cast<int32_t>(m_buffer.size());
        }
        if (!m_table->decode(m_library, &copy)) return 0;
        if (!m_converter) {
            frame->outputLength = copy.outputLength;
            return 1;
        }
        // The caller's buffer holds biSizeImage bytes (its capacity).
        const int dstStride = m_format.biWidth * (m_format.biBitCount / 8);
        // On entry outputLength is the caller's capacity, on return the picture size. The library
        // has already decoded by now, so a buffer that is too small costs the caller this picture.
        if (frame->outputLength < static_cast<int32_t>(m_format.biSizeImage) || !frame->output) return 0;
        // The source stride is the I420 luma row, one byte per pixel. For the destination, 32 bits
        // give four bytes per pixel and a 12-bit planar format gives 12 / 8 = 1, again its luma
        // row.
        if (!m_converter->Convert(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), m_format.biWidth,
                                  frame->output, m_format.biSizeImage, dstStride))
            return 0;
        frame->outputLength = static_cast<int32_t>(m_format.biSizeImage);
        return 1;
    }

    // May run more than once: DecClose and a failed DecOpen call it before the destructor does,
    // and the cleared handle keeps the second call away from the library.
    virtual void Close() {
        if (m_library && m_table && m_table->decClose) m_table->decClose(m_library);
        m_library = nullptr;
        m_converter.reset();
        m_buffer.clear();
    }

    virtual bool Open(const BITMAPINFOHEADER* format) {
        m_format = *format;
        BITMAPINFOHEADER i420 = *format;
        if (format->biCompression != kI420) {
            i420.biCompression = kI420;
            i420.biBitCount = 12;
            // Twelve bits per pixel: 320 x 240 gives 115200 bytes. The product is formed in 64
            // bits before it is narrowed.
            i420.biSizeImage = static_cast<DWORD>(static_cast<int64_t>(format->biWidth) * format->biHeight * 12 / 8);
            m_converter.reset(GRAINImageFilter::CreateImgConverter());
            // The signs are tested one by one because two negative sides multiply to a positive
            // size. The whole step comes before decOpen, so a refused format leaves no library
            // handle to close.
            const bool ok = format->biWidth > 0 && format->biHeight > 0 && i420.biSizeImage > 0 &&
                            m_converter->Setup(&i420, format, false);
            if (!ok) {
                CodecTrace("Create decoder converter failed.\n");
                return false;
            }
            m_buffer.assign(i420.biSizeImage, 0);
        }
        m_table = &g_table;
        if (!m_table->decOpen) return false;
        m_library = m_table->decOpen(&i420);
        return m_library != nullptr;
    }

private:
    BITMAPINFOHEADER m_format{};
    std::unique_ptr<GRAINImageFilter::CImgConverterBase> m_converter;
    std::vector<uint8_t> m_buffer;
    CorvalenTable* m_table = nullptr;
    VCodecHandle m_library = nullptr;
};

void WINAPI GetInfo(VCodecInfo* info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    info->kind = 8;
    info->codecId = kVCodecIdMpeg4;
    info->provider = 2;
    info->canEncode = 1;
    info->canDecode = 1;
    const char* name = "External xvid Codec(corvalen)";
    for (int i = 0; name[i]; ++i) info->name[i] = static_cast<char16_t>(name[i]);
}

void WINAPI EncClose(VCodecHandle handle) {
    auto* enc = static_cast<Mpeg4Encoder*>(handle);
    if (!enc) return;
    if (enc->library && enc->table.encClose) enc->table.encClose(enc->library);
    if (enc->controller) enc->controller->Reset();
    delete enc;
}

VCodecHandle WINAPI EncOpen(VEncParams* params, BITMAPINFOHEADER* format) {
    if (format)
        CodecTrace("_DllEncOpenXvid,widht = %d,height = %d,compression = %u,bitcount = %d.\n", format->biWidth,
                   format->biHeight, format->biCompression, format->biBitCount);
    if (!params || !format) return nullptr;
    if (!g_table.encOpen) return nullptr;
    auto* enc = new Mpeg4Encoder();
    enc->format = *format;
    enc->params = *params;
    enc->table = g_table;
    if (params->rateControl == kRateControlAdaptive) {
        enc->controller = std::make_unique<CQualityController>();
        if (!enc->controller->Init(kMpeg4QualityTable, format->biWidth, format->biHeight, params->bitrate,
                                   params->frameRate)) {
            EncClose(enc);
            return nullptr;
        }
        // Must precede encOpen, which is given these parameters. At 320x240 and 15 frames per
        // second a target of 256000 normalises to itself, and the MPEG-4 table gives quality 80.
        enc->params.quality = enc->controller->quality();
        CodecTrace("Init Xvid Encoder ABRQuality,Quality = %d.\n", enc->params.quality);
    }
    enc->library = enc->table.encOpen(&enc->params, format);
    if (!enc->library) {
        EncClose(enc);
        return nullptr;
    }
    return enc;
}

// The library's encode entry with this encoder's handle; the frame's
// capacity is biSizeImage of the open format.
int32_t WINAPI Encode(VCodecHandle handle, VCodecFrame* frame) {
    auto* enc = static_cast<Mpeg4Encoder*>(handle);
    if (!enc || !frame || !enc->table.encode) return 0;
    frame->outputLength = static_cast<int32_t>(enc->format.biSizeImage);
    if (!enc->table.encode(enc->library, frame)) {
        frame->outputLength = 0;
        frame->keyFrame = false;
        return 0;
    }
    return 1;
}

VCodecHandle WINAPI DecOpen(HWND, BITMAPINFOHEADER* format) {
    if (!format) return nullptr;
    CodecTrace("_DllDecOpen,widht = %d,height = %d,compression = %u,bitcount = %d.\n", format->biWidth,
               format->biHeight, format->biCompression, format->biBitCount);
    auto* dec = new CVideoDecoderXvid();
    if (!dec->Open(format)) {
        dec->Close();
        delete dec;
        return nullptr;
    }
    return dec;
}

int32_t WINAPI Decode(VCodecHandle handle, VCodecFrame* frame, int32_t) {
    auto* dec = static_cast<CVideoDecoderXvid*>(handle);
    if (!dec || !frame) return 0;
    return dec->Decode(frame);
}

void WINAPI DecClose(VCodecHandle handle) {
    auto* dec = static_cast<CVideoDecoderXvid*>(handle);
    if (!dec) return;
    dec->Close();
    delete dec;
}

}  // namespace

CorvalenTable& Mpeg4LibraryTable() { return g_table; }

bool BindMpeg4Library(const char* folder) {
    if (!g_library) {
        const std::string path = std::string(folder) + "Corvalen.so";
        g_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!g_library) return false;
    }
    // Tested apart from the load, so a repeated call with the library already loaded asks for the
    // table again if an open entry is still empty. The result is true once the library is loaded,
    // filled table or not; the opens check their entries themselves.
    if (!g_table.encOpen || !g_table.decOpen) {
        auto fill = reinterpret_cast<PFN_KvVCodec>(dlsym(g_library, kCorvalenExport));
        if (fill) fill(&g_table);
    }
    return true;
}

// Clears the table along with the library, so a later open finds no entry and returns null instead
// of jumping into unloaded code.
void UnbindMpeg4Library() {
    if (g_library) dlclose(g_library);
    g_library = nullptr;
    g_table = CorvalenTable{};
}

int32_t WINAPI SoftEncReset(VCodecHandle, int32_t, VEncParams*) { return 1; }

const VCodecTable& Mpeg4CodecTable() {
    static const VCodecTable table = {GetInfo,  EncOpen, Encode,  SoftEncReset, EncClose, DecOpen, Decode,
                                      DecClose, nullptr, nullptr, nullptr,      nullptr,  nullptr, nullptr};
    return table;
}

}  // namespace pixpipe
