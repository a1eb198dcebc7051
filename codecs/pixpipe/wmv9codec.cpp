/*
 * Encodes and decodes Windows Media Video through media objects from a replaceable factory, and
 * defines the frame layout in between. An encoder's settings go from FillSettings, through the
 * quality controller in adaptive mode, to Build, which configures the media object; each
 * compressed picture is then wrapped by FrameOutput. Key frames carry the encoder's private data:
 * ParseFrame splits them, and the decoder makes its media object at the first key frame and again
 * when the private data changes. The factory is shared by the whole process and must be set before
 * an encoder opens.
 */
#include "wmv9codec.h"

#include <cstdio>
#include <cstring>

#include "codectrace.h"
#include "mpeg4codec.h"

namespace WMV9Codec {

namespace {

using pixpipe::CQualityController;

constexpr DWORD kWMV1 = MakeFourCC('W', 'M', 'V', '1');
constexpr DWORD kWMV2 = MakeFourCC('W', 'M', 'V', '2');
constexpr DWORD kWMV3 = MakeFourCC('W', 'M', 'V', '3');
constexpr DWORD kMSS1 = MakeFourCC('M', 'S', 'S', '1');
constexpr DWORD kMSS2 = MakeFourCC('M', 'S', 'S', '2');
constexpr HRESULT kErrInputNotAccepted = static_cast<HRESULT>(0xC0046051u);
constexpr HRESULT kErrInterlaced = static_cast<HRESULT>(0xC0046080u);
constexpr HRESULT kErrProfile = static_cast<HRESULT>(0xC0046081u);
constexpr HRESULT kErrOutputSize = static_cast<HRESULT>(0xC0046083u);
constexpr HRESULT kErrOutputBlock = static_cast<HRESULT>(0xC0046084u);
constexpr HRESULT kErrOutputMatch = static_cast<HRESULT>(0xC0046085u);

// Refuses everything. With it in place encoder opens fail at once, while a decoder opens and fails
// at its first key frame.
HRESULT SystemFactory(MediaObjectKind, std::unique_ptr<IWmvMediaObject>*) { return REGDB_E_CLASSNOTREG; }
MediaObjectFactory g_factory = SystemFactory;

// Subtype and bits per pixel of a colour code; false for an unknown code.
bool CodeInfo(int32_t code, DWORD* subtype, int* bits) {
    // An RGB subtype of 0 equals the biCompression value of plain RGB, so Build can use the
    // subtype as biCompression too.
    switch (code) {
        case kColorIYUV:
            *subtype = MakeFourCC('I', 'Y', 'U', 'V'), *bits = 12;
            return true;
        case kColorI420:
            *subtype = MakeFourCC('I', '4', '2', '0'), *bits = 12;
            return true;
        case kColorYV12:
            *subtype = MakeFourCC('Y', 'V', '1', '2'), *bits = 12;
            return true;
        case kColorYUY2:
            *subtype = MakeFourCC('Y', 'U', 'Y', '2'), *bits = 16;
            return true;
        case kColorYUYV:
            *subtype = MakeFourCC('Y', 'U', 'Y', 'V'), *bits = 16;
            return true;
        case kColorUYVY:
            *subtype = MakeFourCC('U', 'Y', 'V', 'Y'), *bits = 16;
            return true;
        case kColorYVU9:
            *subtype = MakeFourCC('Y', 'V', 'U', '9'), *bits = 9;
            return true;
        case kColorRGB8:
            *subtype = 0, *bits = 8;
            return true;
        case kColorRGB555:
            *subtype = 0, *bits = 16;
            return true;
        case kColorRGB565:
            *subtype = 0, *bits = 16;
            return true;
        case kColorRGB24:
            *subtype = 0, *bits = 24;
            return true;
        case kColorRGB32:
            *subtype = 0, *bits = 32;
            return true;
        default:
            return false;
    }
}

// True is stored as -1, the COM VARIANT_TRUE value, with every bit set.
PropValue Bool(bool v) { return {PropValue::Type::Bool, v ? -1 : 0, {}}; }
PropValue I4(int32_t v) { return {PropValue::Type::I4, v, {}}; }
PropValue Bstr(const char* s) {
    PropValue p{PropValue::Type::Bstr, 0, {}};
    for (; *s; ++s) p.bstr.push_back(static_cast<char16_t>(*s));
    return p;
}

// One media object with settings fixed at Build; a new quality takes a new instance. Encode uses
// m_dmo without a test, so it may only be called after Build has returned true.
class TWMVEncodec {
public:
    // Builds the media object from settings; false (and nothing held) on failure.
    bool Build(const WMV9Settings& settings) {
        if (m_dmo) return false;
        m_settings = settings;
        ApplyDefaults(&m_settings);
        DWORD subtype = 0;
        int bits = 0;
        if (!CodeInfo(m_settings.colorCode, &subtype, &bits)) {
            CodecTrace("Unknown input colorspace %d.\n", m_settings.colorCode);
            return false;
        }
        VideoMediaType in;
        in.subtype = subtype;
        in.header.biSize = sizeof(BITMAPINFOHEADER);
        in.header.biWidth = m_settings.width;
        in.header.biHeight = m_settings.height;
        in.header.biPlanes = 1;
        in.header.biBitCount = static_cast<WORD>(bits);
        in.header.biCompression = subtype;
        // Rows are padded to 4 bytes: 322 pixels at 24 bits take 966 bytes and become 968.
        const int64_t stride = ((static_cast<int64_t>(m_settings.width) * bits + 31) / 32) * 4;
        in.header.biSizeImage = static_cast<DWORD>(stride * m_settings.height);
        in.bitrate = static_cast<int64_t>(in.header.biSizeImage * m_settings.frameRate * 8);
        // In units of 100 nanoseconds: 15 frames per second give 666666. The frame rate must not
        // be zero here; FillSettings keeps it at 1 or more.
        in.frameDuration = static_cast<int64_t>(10000000 / m_settings.frameRate);
        if (m_settings.interlaced && (m_settings.colorCode == kColorIYUV || m_settings.colorCode == kColorI420))
            return false;
        const bool screen = m_settings.outputSubtype == kMSS1 || m_settings.outputSubtype == kMSS2;
        // Every failure after this point resets m_dmo, so a failed Build leaves the instance empty
        // and able to be built again.
        HRESULT hr = g_factory(screen ? MediaObjectKind::ScreenEncoder : MediaObjectKind::WmvEncoder, &m_dmo);
        if (FAILED(hr) || !m_dmo) {
            CodecTrace("Create encoder instance failed,hr = 0x%08x.\n",
                       static_cast<unsigned>(FAILED(hr) ? hr : E_FAIL));
            m_dmo.reset();
            return false;
        }
        hr = WriteProperties();
        if (FAILED(hr)) {
            CodecTrace("SetVideoParams failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            m_dmo.reset();
            return false;
        }
        if (FAILED(hr = m_dmo->SetInputType(in))) {
            CodecTrace("SetInputType failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            m_dmo.reset();
            return false;
        }
        VideoMediaType out = in;
        const DWORD o = m_settings.outputSubtype;
        // A subtype outside the five known ones falls back to WMV1; settings made by FillSettings
        // ask for WMV3.
        out.subtype = (o == kWMV1 || o == kWMV2 || o == kWMV3 || o == kMSS1 || o == kMSS2) ? o : kWMV1;
        out.header.biCompression = out.subtype;
        out.header.biBitCount = 24;
        out.bitrate = m_settings.bitrate;
        // The order matters: the private data is read under a partial output type and then becomes
        // part of the complete one set below.
        if (FAILED(hr = m_dmo->SetPartialOutputType(out)) || FAILED(hr = m_dmo->GetPrivateData(&m_privateData))) {
            CodecTrace("MakeVideoOutputType failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            m_dmo.reset();
            return false;
        }
        out.extra = m_privateData;
        if (FAILED(hr = m_dmo->SetOutputType(out))) {
            CodecTrace("SetOutputType failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            m_dmo.reset();
            return false;
        }
        uint32_t inSize = 0, outSize = 0;
        if (FAILED(hr = m_dmo->GetInputSizeInfo(&inSize))) {
            CodecTrace("GetInputSizeInfo failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            m_dmo.reset();
            return false;
        }
        hr = m_dmo->GetOutputSizeInfo(&outSize);
        if (hr != S_OK) {
            CodecTrace("GetOutputSizeInfo failed,hr = 0x%08x.\n",
                       static_cast<unsigned>(FAILED(hr) ? hr : kErrOutputSize));
            m_dmo.reset();
            return false;
        }
        CodecTrace("Video Input Size = %d,Output Size = %d.\n", static_cast<int>(inSize), static_cast<int>(outSize));
        m_dmo->Discontinuity();
        // Sides are rounded up to whole 16-pixel blocks: 100x50 becomes 112x64, three bytes per
        // pixel make 21504, and the floor lifts that to 32768.
        const int64_t w16 = (m_settings.width + 15) / 16 * 16, h16 = (m_settings.height + 15) / 16 * 16;
        int64_t size = w16 * h16 * 3;
        if (size < 32513) size = 32768;
        m_output.assign(static_cast<size_t>(size), 0);
        return true;
    }

    // 1 key frame, 2 other frame, 0 nothing or failure.
    int Encode(VCodecFrame* frame, const BITMAPINFOHEADER& format) {
        // outputLength is cleared first so that the early return reports nothing written. keyFrame
        // works both ways: it asks for a key frame on entry and tells whether one came out on
        // return.
        frame->outputLength = 0;
        const HRESULT accept = m_dmo->AcceptsInput();
        HRESULT hr = accept == S_OK
                         ? m_dmo->ProcessInput(frame->data, static_cast<uint32_t>(frame->dataLength), frame->keyFrame)
                         : kErrInputNotAccepted;
        uint32_t length = 0;
        bool sync = false;
        if (SUCCEEDED(hr))
            hr = m_dmo->ProcessOutput(m_output.data(), static_cast<uint32_t>(m_output.size()), &length, &sync);
        if (FAILED(hr)) {
            CodecTrace("PullData failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            frame->keyFrame = false;
            return 0;
        }
        // Keeps FrameOutput from reading past m_output should the object report more than it was
        // given room for.
        if (length > m_output.size()) length = static_cast<uint32_t>(m_output.size());
        uint32_t written = 0;
        // The result is 0 when the object gave no data for this picture (length 0) or the wrapped
        // frame does not fit biSizeImage; written is then 0 as well.
        const int result = frame->output ? FrameOutput(m_privateData, m_output.data(), length, sync, frame->output,
                                                       format.biSizeImage, &written)
                                         : 0;
        frame->outputLength = static_cast<int32_t>(written);
        frame->keyFrame = result == 1;
        return result;
    }

    const WMV9Settings& settings() const { return m_settings; }

private:
    HRESULT WriteProperties() { return WriteEncoderProperties(*m_dmo, m_settings); }

    WMV9Settings m_settings;
    std::unique_ptr<IWmvMediaObject> m_dmo;
    std::vector<uint8_t> m_privateData;
    std::vector<uint8_t> m_output;
};

// Holds a media object that exists only after a key frame. m_privateData records what the object
// was made with, so a key frame that repeats it reuses the object and its state.
class TWMVDecodec {
public:
    TWMVDecodec(int32_t width, int32_t height, int32_t colorCode)
        : m_width(width), m_height(height), m_colorCode(colorCode) {}

    // 1 key frame, 2 other frame, 0 failure.
    int Decode(VCodecFrame* frame, uint32_t capacity) {
        FrameView view;
        const int kind = ParseFrame(frame->data, static_cast<uint32_t>(frame->dataLength), &view);
        if (kind == 0) {
            CodecTrace("Decode WMV Frame Failed,Invalid Frame.\n");
            return 0;
        }
        if (kind == 1) {
            // With no object, same is false even for equal private data, so a key frame after a
            // failed creation tries again. The zero length test keeps memcmp away from empty
            // pointers.
            const bool same = m_dmo && view.privateLength == m_privateData.size() &&
                              (view.privateLength == 0 ||
                               std::memcmp(view.privateData, m_privateData.data(), view.privateLength) == 0);
            if (!same) {
                CodecTrace("PrivateData == 0,So Set Private Data,Length = %d.\n", static_cast<int>(view.privateLength));
                m_dmo.reset();
                // Copied because view points into the caller's frame, while later comparisons need
                // the bytes after this call.
                m_privateData.assign(view.privateData, view.privateData + view.privateLength);
                CodecTrace("WMV Decoder,Set Private Data,Length = %d.\n", static_cast<int>(view.privateLength));
                if (!CreateDmo()) return 0;
            }
        }
        // Without an object, as with a delta frame before the first key frame, the E_POINTER
        // branch turns the call into an ordinary failure.
        HRESULT hr = m_dmo ? m_dmo->ProcessInput(view.picture, view.pictureLength, kind == 1) : E_POINTER;
        if (FAILED(hr)) {
            CodecTrace("WMV Decoder: Feed Data Failed,hr = %x.\n", static_cast<unsigned>(hr));
            return 0;
        }
        uint32_t length = 0;
        bool sync = false;
        hr = m_dmo->ProcessOutput(frame->output, capacity, &length, &sync);
        if (FAILED(hr)) {
            CodecTrace("WMV Decoder: Pull Data Failed,hr = %d.\n", static_cast<int>(hr));
            return 0;
        }
        frame->outputLength = static_cast<int32_t>(length > capacity ? capacity : length);
        return kind;
    }

    bool hasMediaObject() const { return m_dmo != nullptr; }

private:
    bool CreateDmo() {
        VideoMediaType in;
        in.subtype = kWMV3;
        in.header.biSize = static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + m_privateData.size());
        in.header.biWidth = m_width;
        in.header.biHeight = m_height;
        in.header.biPlanes = 1;
        in.header.biBitCount = 24;
        in.header.biCompression = kWMV3;
        in.header.biSizeImage = static_cast<DWORD>(static_cast<int64_t>(m_width) * m_height * 3 / 2);
        in.extra = m_privateData;
        HRESULT hr = g_factory(MediaObjectKind::WmvDecoder, &m_dmo);
        if (FAILED(hr) || !m_dmo) {
            // Each later key frame tries the creation again, so without the flag this message
            // would repeat with every one of them.
            if (!m_createFailureWritten)
                CodecTrace("Create WMVDecMedia Object Failed,hr = %d.\n", static_cast<int>(FAILED(hr) ? hr : E_FAIL));
            m_createFailureWritten = true;
            m_dmo.reset();
            return false;
        }
        // The input type goes first, since the output type is then chosen from the list the object
        // offers.
        hr = m_dmo->SetInputType(in);
        if (SUCCEEDED(hr)) hr = ChooseOutputType();
        uint32_t size = 0;
        if (SUCCEEDED(hr)) hr = m_dmo->GetInputSizeInfo(&size);
        if (SUCCEEDED(hr)) {
            hr = m_dmo->GetOutputSizeInfo(&size);
            // S_FALSE passes SUCCEEDED, so it is turned into an error here to reach the failure
            // branch.
            if (hr == S_FALSE) hr = kErrOutputSize;
        }
        if (FAILED(hr)) {
            CodecTrace("Set Video Types Failed,hr = %d.\n", static_cast<int>(hr));
            m_dmo.reset();
            return false;
        }
        CodecTrace("Initialize WMV VideoDecoder Success.\n");
        return true;
    }

    // Walks the types the object offers and sets the first whose compression and bit count both
    // match, passing it back whole. Both 16-bit RGB codes look for a bit-field type. The walk ends
    // with the first result other than S_OK, which counts as no match.
    HRESULT ChooseOutputType() {
        DWORD compression = 0;
        int bits = 0;
        switch (m_colorCode) {
            case kColorRGB8:
                bits = 8;
                break;
            case kColorRGB24:
                bits = 24;
                break;
            case kColorRGB32:
                bits = 32;
                break;
            case kColorRGB555:
            case kColorRGB565:
                compression = kBiBitfields, bits = 16;
                break;
            default:
                if (!CodeInfo(m_colorCode, &compression, &bits)) return kErrOutputMatch;
        }
        for (uint32_t i = 0;; ++i) {
            VideoMediaType t;
            const HRESULT hr = m_dmo->GetOutputType(i, &t);
            if (hr != S_OK) return kErrOutputMatch;
            if (t.header.biSize < sizeof(BITMAPINFOHEADER)) return kErrOutputBlock;
            if (t.header.biCompression == compression && t.header.biBitCount == bits) return m_dmo->SetOutputType(t);
        }
    }

    int32_t m_width, m_height, m_colorCode;
    std::unique_ptr<IWmvMediaObject> m_dmo;
    std::vector<uint8_t> m_privateData;
    bool m_createFailureWritten = false;
};

// Joins one TWMVEncodec with an optional quality controller. Once open, m_settings describes the
// codec in m_codec, so its vbrQuality is the quality now in use.
class CVideoEncoderWMV9 {
public:
    virtual ~CVideoEncoderWMV9() = default;

    bool Open(const VEncParams& params, const BITMAPINFOHEADER& format) {
        m_format = format;
        m_params = params;
        if (!FillSettings(format, params, &m_settings)) return false;
        if (params.rateControl == kRateControlAdaptive) {
            m_controller = std::make_unique<CQualityController>();
            if (!m_controller->Init(pixpipe::kWmv9QualityTable, format.biWidth, format.biHeight, params.bitrate,
                                    params.frameRate))
                return false;
            // Replaces the quality from params before Build sees it. 640x480 at 30 frames per
            // second with a target of 1024000 normalises to 128000, quality 70.
            m_settings.vbrQuality = m_controller->quality();
            CodecTrace("Init WMV9 Encoder ABRQuality,Quality = %d.\n", m_settings.vbrQuality);
        }
        // Built in a local first, so m_codec is either null or a codec whose Build succeeded,
        // which TWMVEncodec's Encode relies on.
        auto codec = std::make_unique<TWMVEncodec>();
        if (!codec->Build(m_settings)) return false;
        m_codec = std::move(codec);
        return true;
    }

    int Encode(VCodecFrame* frame) {
        if (!m_codec) return 0;
        int result = 0;
        // More than twice the target has been spent in this window, so the picture is skipped:
        // with a target of 256000 bits, once more than 64000 bytes are out.
        if (m_controller && m_controller->over2()) {
            frame->outputLength = 0;
            frame->keyFrame = false;
        } else {
            result = m_codec->Encode(frame, m_format);
        }
        if (m_controller) {
            int changed = 0;
            // Skipped and failed pictures count as 0 bytes; without them the window would not end
            // and over2 would stay set.
            m_controller->OnFrame(static_cast<uint32_t>(frame->outputLength), changed);
            // A new normalised bitrate can still give the same quality, for instance past either
            // end of the table, and then no rebuild is needed.
            if (changed && m_controller->quality() != m_settings.vbrQuality) Rebuild(m_controller->quality());
        }
        return result == 1 || result == 2 ? 1 : 0;
    }

    const WMV9Settings& settings() const { return m_settings; }

private:
    // A new media object for the new quality; a failed build keeps the old one.
    void Rebuild(int32_t quality) {
        WMV9Settings next = m_settings;
        next.vbrQuality = quality;
        auto codec = std::make_unique<TWMVEncodec>();
        if (codec->Build(next)) {
            // m_settings changes only together with the codec, so after a failed build the
            // comparison in Encode still sees the old quality and a later change can try again.
            m_codec = std::move(codec);
            m_settings = next;
            CodecTrace("Adjust WMV9 Encoder ABRQuality Success,Quality = %d.\n", quality);
        } else {
            CodecTrace("Adjust WMV9 Encoder ABRQuality Failed,Quality = %d.\n", quality);
        }
    }

    BITMAPINFOHEADER m_format{};
    VEncParams m_params{};
    WMV9Settings m_settings;
    std::unique_ptr<CQualityController> m_controller;
    std::unique_ptr<TWMVEncodec> m_codec;
};

struct WMV9Decoder {
    std::unique_ptr<TWMVDecodec> codec;
    BITMAPINFOHEADER format{};
};

void WINAPI GetInfo(VCodecInfo* info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    info->kind = 8;
    info->codecId = kVCodecIdWmv9;
    info->provider = 1;
    info->canEncode = 1;
    info->canDecode = 1;
    const char* name = "External WMV9 DMO Codec";
    for (int i = 0; name[i]; ++i) info->name[i] = static_cast<char16_t>(name[i]);
}

VCodecHandle WINAPI EncOpen(VEncParams* params, BITMAPINFOHEADER* format) {
    if (format)
        CodecTrace("_DllEncOpen8,widht = %d,height = %d,compression = %u,bitcount = %d.\n", format->biWidth,
                   format->biHeight, format->biCompression, format->biBitCount);
    if (!params || !format) return nullptr;
    auto enc = std::make_unique<CVideoEncoderWMV9>();
    if (!enc->Open(*params, *format)) return nullptr;
    return enc.release();
}

int32_t WINAPI Encode(VCodecHandle handle, VCodecFrame* frame) {
    if (!handle || !frame) return 0;
    return static_cast<CVideoEncoderWMV9*>(handle)->Encode(frame);
}

void WINAPI EncClose(VCodecHandle handle) { delete static_cast<CVideoEncoderWMV9*>(handle); }

VCodecHandle WINAPI DecOpen(HWND, BITMAPINFOHEADER* format) {
    if (!format) return nullptr;
    CodecTrace("_DllDecOpen,widht = %d,height = %d,compression = %u,bitcount = %d.\n", format->biWidth,
               format->biHeight, format->biCompression, format->biBitCount);
    if (format->biWidth == 0 || format->biHeight == 0) {
        CodecTrace("CVideoDecoderWMV9::StartDecompress mbiout.biout.width=%d, mbiout_biout.height=%d\n",
                   format->biWidth, format->biHeight);
        return nullptr;
    }
    const int32_t code = DecoderColorCode(*format);
    if (code == kColorNone) return nullptr;
    auto dec = std::make_unique<WMV9Decoder>();
    dec->format = *format;
    // No media object is made yet, so a missing system decoder shows up at the first key frame,
    // not here.
    dec->codec = std::make_unique<TWMVDecodec>(format->biWidth, format->biHeight, code);
    CodecTrace("Open WMV Decoder Success.\n");
    return dec.release();
}

int32_t WINAPI Decode(VCodecHandle handle, VCodecFrame* frame, int32_t) {
    auto* dec = static_cast<WMV9Decoder*>(handle);
    if (!dec || !frame || !dec->codec || !frame->data || !frame->output) return 0;
    // The capacity comes from the open format, not from frame->outputLength, which is only
    // written. Key and other frames both report 1.
    return dec->codec->Decode(frame, dec->format.biSizeImage) ? 1 : 0;
}

void WINAPI DecClose(VCodecHandle handle) { delete static_cast<WMV9Decoder*>(handle); }

}  // namespace

int32_t EncoderColorCode(const BITMAPINFOHEADER& f) {
    switch (f.biCompression) {
        case MakeFourCC('I', '4', '2', '0'):
            return kColorI420;
        case MakeFourCC('Y', 'V', '1', '2'):
            return kColorYV12;
        case MakeFourCC('Y', 'U', 'Y', '2'):
            return kColorYUY2;
        case MakeFourCC('Y', 'V', 'Y', 'U'):
            return kColorYVYU;
        case MakeFourCC('I', 'Y', 'U', 'V'):
            return kColorIYUV;
        case MakeFourCC('Y', 'U', 'Y', 'V'):
            return kColorYUYV;
        case MakeFourCC('U', 'Y', 'V', 'Y'):
            return kColorUYVY;
        case kBiRgb:
            return f.biBitCount == 16   ? kColorRGB555
                   : f.biBitCount == 24 ? kColorRGB24
                   : f.biBitCount == 32 ? kColorRGB32
                                        : kColorNone;
        default:
            return kColorNone;
    }
}

int32_t DecoderColorCode(const BITMAPINFOHEADER& f) {
    switch (f.biCompression) {
        case MakeFourCC('I', '4', '2', '0'):
            return kColorI420;
        case MakeFourCC('Y', 'V', '1', '2'):
            return kColorYV12;
        case MakeFourCC('Y', 'U', 'Y', '2'):
            return kColorYUY2;
        case MakeFourCC('Y', 'V', 'Y', 'U'):
            return kColorYVYU;
        case MakeFourCC('I', 'Y', 'U', 'V'):
            return kColorIYUV;
        case MakeFourCC('Y', 'U', 'Y', 'V'):
            return kColorYUYV;
        case kBiBitfields:
            return kColorRGB565;
        case kBiRgb:
            return f.biBitCount == 16   ? kColorRGB555
                   : f.biBitCount == 24 ? kColorRGB24
                   : f.biBitCount == 32 ? kColorRGB32
                                        : kColorNone;
        default:
            return kColorNone;
    }
}

// Starts from the defaults, so fields not set here keep them, and s is overwritten even when the
// answer is false. Quality and adaptive control give vbrMode 2, bitrate control gives 0; other
// rate controls are refused.
bool FillSettings(const BITMAPINFOHEADER& format, const VEncParams& params, WMV9Settings* s) {
    *s = WMV9Settings();
    s->colorCode = EncoderColorCode(format);
    if (s->colorCode == kColorNone) return false;
    if (params.rateControl == kRateControlQuality || params.rateControl == kRateControlAdaptive)
        s->vbrMode = 2;
    else if (params.rateControl == kRateControlBitrate)
        s->vbrMode = 0;
    else
        return false;
    if (format.biWidth <= 0 || format.biHeight == 0) return false;
    s->outputSubtype = kWMV3;
    s->width = format.biWidth;
    s->height = format.biHeight;
    // A rate below 1 becomes 15, which also keeps the division for keyDistanceMs away from zero.
    s->frameRate = params.frameRate < 1 ? 15.0 : params.frameRate;
    s->bitrate = params.bitrate;
    // Frames to milliseconds: an interval of 150 at 15 frames per second is 10000. An interval of
    // 0 gives 0, which ApplyDefaults later turns into 8000.
    s->keyDistanceMs =
        static_cast<int32_t>(static_cast<int64_t>(params.keyFrameInterval) * 1000 / static_cast<int64_t>(s->frameRate));
    s->crispness = params.crispness;
    s->vbrQuality = params.quality;
    return true;
}

// Zero or less counts as not set, so a caller cannot ask for quality 0; it becomes 80. Crispness
// is the exception: it is only floored at 0.
void ApplyDefaults(WMV9Settings* s) {
    if (s->bitrate <= 0) s->bitrate = 300000;
    if (s->keyDistanceMs <= 0) s->keyDistanceMs = 8000;
    if (s->crispness <= 0) s->crispness = 0;
    if (s->videoWindowMs <= 0) s->videoWindowMs = 5000;
    if (s->peakBitrate <= 0) s->peakBitrate = 900000;
    if (s->peakBufferMs <= 0) s->peakBufferMs = 5000;
    if (s->vbrQuality <= 0) s->vbrQuality = 80;
}

HRESULT WriteEncoderProperties(IWmvMediaObject& dmo, const WMV9Settings& s) {
    HRESULT hr = S_OK;
    // hr is captured by reference: after the first failure the later calls do nothing, and that
    // first code is what the function returns.
    auto w = [&](const char* name, const PropValue& v) {
        if (SUCCEEDED(hr)) hr = dmo.WriteProperty(name, v);
    };
    // Each mode writes just the values it uses: mode 0 is one pass at a bitrate, mode 2 one pass
    // at a quality. An unknown mode writes none of them, and the common properties still follow.
    switch (s.vbrMode) {
        case 0:
            w("_VBRENABLED", Bool(false)), w("_PASSESUSED", I4(1)), w("_RAVG", I4(s.bitrate));
            break;
        case 1:
            w("_VBRENABLED", Bool(false)), w("_PASSESUSED", I4(2));
            break;
        case 2:
            w("_VBRENABLED", Bool(true)), w("_PASSESUSED", I4(1)), w("_VBRQUALITY", I4(s.vbrQuality));
            break;
        case 3:
            w("_VBRENABLED", Bool(true)), w("_PASSESUSED", I4(2));
            break;
        case 4:
            w("_VBRENABLED", Bool(true)), w("_PASSESUSED", I4(2)), w("_RAVG", I4(s.bitrate));
            w("_RMAX", I4(s.peakBitrate)), w("_BMAX", I4(s.peakBufferMs));
            break;
        default:
            break;
    }
    w("_VIDEOWINDOW", I4(s.videoWindowMs));
    const DWORD o = s.outputSubtype;
    if (o == kWMV1 || o == kWMV2 || o == kWMV3) {
        static const char* const kProfiles[] = {"MP", "SP", "CP"};
        // Checked before profile indexes the three names. An earlier write error takes precedence
        // over kErrProfile. The screen subtypes skip this block.
        if (s.profile < 0 || s.profile > 2) return FAILED(hr) ? hr : kErrProfile;
        w("_DECODERCOMPLEXITYREQUESTED", Bstr(kProfiles[s.profile]));
        w("_INTERLACEDCODINGENABLED", Bool(s.interlaced != 0));
    }
    w("_COMPLEXITYEX", I4(s.complexity));
    w("_KEYDIST", I4(s.keyDistanceMs));
    w("_CRISP", I4(s.crispness));
    return hr;
}

void SetMediaObjectFactory(MediaObjectFactory factory) { g_factory = factory ? factory : SystemFactory; }

int FrameOutput(const std::vector<uint8_t>& privateData, const uint8_t* payload, uint32_t payloadLength, bool key,
                uint8_t* out, uint32_t capacity, uint32_t* written) {
    *written = 0;
    if (payloadLength == 0) return 0;
    const uint64_t n = privateData.size();
    // With 4 bytes of private data and 1000 of payload a key frame needs 5 + 4 + 1000 = 1009
    // bytes, a delta frame 1001. The sum is formed in 64 bits so that it does not wrap before the
    // test against capacity, and nothing is written to out when that test fails.
    const uint64_t need = key ? 5 + n + payloadLength : 1 + static_cast<uint64_t>(payloadLength);
    if (need > capacity) return 0;
    if (key) {
        out[0] = kKeyFrameTag;
        // The length is stored in little-endian order whatever the host: 300 becomes the bytes 44,
        // 1, 0, 0.
        for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(n >> (8 * i));
        if (n) std::memcpy(out + 5, privateData.data(), n);
        std::memcpy(out + 5 + n, payload, payloadLength);
    } else {
        out[0] = kDeltaFrameTag;
        std::memcpy(out + 1, payload, payloadLength);
    }
    *written = static_cast<uint32_t>(need);
    return key ? 1 : 2;
}

// The inverse of FrameOutput. The view points into data and is valid only as long as that buffer.
// Frames without at least one picture byte are refused, hence the minimum of 2 bytes for a delta
// frame and 6 for a key frame.
int ParseFrame(const uint8_t* data, uint32_t length, FrameView* view) {
    *view = FrameView();
    if (!data || length < 2) return 0;
    if (data[0] == kDeltaFrameTag) {
        view->picture = data + 1;
        view->pictureLength = length - 1;
        return 2;
    }
    if (data[0] != kKeyFrameTag || length < 6) return 0;
    const uint32_t n = static_cast<uint32_t>(data[1]) | (static_cast<uint32_t>(data[2]) << 8) |
                       (static_cast<uint32_t>(data[3]) << 16) | (static_cast<uint32_t>(data[4]) << 24);
    // length is at least 6 here, so the subtraction cannot wrap, whereas 5 + n could for a huge n.
    // With length 10, n may be at most 4, leaving one picture byte.
    if (n > length - 6) return 0;
    view->privateData = data + 5;
    view->privateLength = n;
    view->picture = data + 5 + n;
    view->pictureLength = length - 5 - n;
    return 1;
}

const VCodecTable& Wmv9CodecTable() {
    // The slots are positional. The reset entry is shared with the MPEG-4 table and, touching none
    // of its arguments, fits either kind of handle.
    static const VCodecTable table = {
        GetInfo, EncOpen, Encode, pixpipe::SoftEncReset, EncClose, DecOpen, Decode, DecClose, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr};
    return table;
}

}  // namespace WMV9Codec
