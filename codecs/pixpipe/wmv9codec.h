// The WMV9 codec of Kvpixpipe (index 0): Windows Media Video 9 through the
// system's encoder and decoder media objects, with a one-byte frame header
// that carries the codec private data with every key frame:
//   key frame:   0x49 ('I'), N (uint32 LE), N bytes of private data, picture
//   other frame: 0x50 ('P'), picture
//
// Linux has no such media objects: the objects are made by a factory that
// fails with "class not registered" unless a test injects its own.
//
// Threads: an encoder is opened, used and closed on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/vcodec.h"
#include "qualitycontroller.h"

namespace WMV9Codec {

constexpr uint8_t kKeyFrameTag = 0x49;
constexpr uint8_t kDeltaFrameTag = 0x50;

// Colour-space codes of the media-object layer.
enum ColorCode : int32_t {
    kColorNone = 0,
    kColorIYUV = 1,
    kColorI420 = 2,
    kColorYV12 = 3,
    kColorYUY2 = 4,
    kColorYUYV = 5,
    kColorUYVY = 6,
    kColorYVYU = 7,  // known to the codec layer only
    kColorYVU9 = 8,
    kColorRGB8 = 9,
    kColorRGB555 = 10,
    kColorRGB565 = 11,
    kColorRGB24 = 12,
    kColorRGB32 = 13,
};
// The colour code of a format for the encoder or the decoder; kColorNone
// when the side does not take it.
int32_t EncoderColorCode(const BITMAPINFOHEADER& format);
int32_t DecoderColorCode(const BITMAPINFOHEADER& format);

// The encoder settings the codec layer fills.
struct WMV9Settings {
    DWORD outputSubtype = 0;  // FourCC: WMV3
    int32_t vbrMode = 0;
    int32_t profile = 0;  // decoder complexity: 0 "MP", 1 "SP", 2 "CP"
    int32_t complexity = 0;
    int32_t colorCode = 0;
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0;
    int32_t bitrate = 0;
    int32_t keyDistanceMs = 0;
    int32_t crispness = 0;
    int32_t videoWindowMs = 0;
    int32_t peakBitrate = 0;
    int32_t peakBufferMs = 0;
    int32_t vbrQuality = 0;
    int32_t interlaced = 0;
};
// Fills the settings from the open format and parameters; false for an
// unknown format or rate control.
bool FillSettings(const BITMAPINFOHEADER& format, const VEncParams& params, WMV9Settings* settings);
// The defaults of the encoder build for members that are not positive.
void ApplyDefaults(WMV9Settings* settings);

// One property value written to the encoder object.
struct PropValue {
    enum class Type { Bool, I4, Bstr } type = Type::I4;
    int32_t i4 = 0;
    std::u16string bstr;
};

// A video media type: the format block and what follows it (private data).
struct VideoMediaType {
    DWORD subtype = 0;  // FourCC, 0 for RGB
    BITMAPINFOHEADER header{};
    int64_t bitrate = 0;
    int64_t frameDuration = 0;  // 100 ns units
    std::vector<uint8_t> extra;
};

// The media-object interfaces the codec drives (IMediaObject, IPropertyBag
// and IWMCodecPrivateData on Windows).
struct IWmvMediaObject {
    virtual ~IWmvMediaObject() = default;
    virtual HRESULT WriteProperty(const std::string& name, const PropValue& value) = 0;
    virtual HRESULT SetInputType(const VideoMediaType& type) = 0;
    virtual HRESULT SetPartialOutputType(const VideoMediaType& type) = 0;
    virtual HRESULT GetPrivateData(std::vector<uint8_t>* data) = 0;
    virtual HRESULT GetOutputType(uint32_t index, VideoMediaType* type) = 0;  // S_FALSE past the last
    virtual HRESULT SetOutputType(const VideoMediaType& type) = 0;
    virtual HRESULT GetInputSizeInfo(uint32_t* size) = 0;
    virtual HRESULT GetOutputSizeInfo(uint32_t* size) = 0;
    virtual HRESULT AcceptsInput() = 0;  // S_OK when it takes input now
    virtual HRESULT ProcessInput(const uint8_t* data, uint32_t length, bool syncPoint) = 0;
    // Writes at most capacity bytes; length and syncPoint describe them.
    virtual HRESULT ProcessOutput(uint8_t* buffer, uint32_t capacity, uint32_t* length, bool* syncPoint) = 0;
    virtual HRESULT Discontinuity() = 0;
};

// Writes the encoder properties of settings in their order (VBR mode,
// video window, complexity profile, interlacing, complexity, key distance,
// crispness); the first failure ends it.
HRESULT WriteEncoderProperties(IWmvMediaObject& dmo, const WMV9Settings& settings);

enum class MediaObjectKind { WmvEncoder, ScreenEncoder, WmvDecoder };
using MediaObjectFactory = HRESULT (*)(MediaObjectKind kind, std::unique_ptr<IWmvMediaObject>* object);
// Replaces the factory (tests); null restores the system one, which has no
// objects on Linux.
void SetMediaObjectFactory(MediaObjectFactory factory);

// Frames a compressed picture into out (capacity bytes): 1 key frame, 2 other
// frame, 0 for an empty payload or too little room (nothing written).
int FrameOutput(const std::vector<uint8_t>& privateData, const uint8_t* payload, uint32_t payloadLength, bool key,
                uint8_t* out, uint32_t capacity, uint32_t* written);

// A framed frame read back: 1 key frame, 2 other frame, 0 malformed. A key
// frame needs N <= length - 6 (a picture of at least one byte).
struct FrameView {
    const uint8_t* privateData = nullptr;
    uint32_t privateLength = 0;
    const uint8_t* picture = nullptr;
    uint32_t pictureLength = 0;
};
int ParseFrame(const uint8_t* data, uint32_t length, FrameView* view);

// The codec table of index 0.
const VCodecTable& Wmv9CodecTable();

}  // namespace WMV9Codec
