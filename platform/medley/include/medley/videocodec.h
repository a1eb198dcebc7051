// The host's video codecs: one encoder and one decoder interface over the
// codec plug-ins (codecs/: Kvhwpress's hardware H.264, Kvpixpipe's MPEG-4)
// and, where no plug-in offers H.264, GStreamer's x264enc and avdec_h264.
//
// Pictures are planar I420 without row padding (I420Size bytes). An encoder
// gives one compressed frame per picture: an H.264 access unit in Annex B
// byte-stream form, or one MPEG-4 Part 2 frame.
//
// Threads: one encoder or decoder is driven from one thread at a time;
// RequestKeyFrame and SetBitrate may be called from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "medley/mediaframe.h"

namespace medley {

// The settings' `VideoEncoder` words.
constexpr int kVideoEncoderMpeg4 = 2;
constexpr int kVideoEncoderH264 = 3;

struct VideoEncodeSettings;
// Frames from one key frame to the next.
int KeyFrameIntervalOf(const VideoEncodeSettings& settings);

struct VideoEncodeSettings {
    int encoder = kVideoEncoderH264;  // the settings' word; anything but 2 is H.264
    int width = 0;
    int height = 0;
    int frameRate = 15;
    int bitrate = 360000;      // bit/s
    int keyFrameInterval = 0;  // frames; 0: every two seconds
    int mode = 2;              // 1 a locked rate, 2 a quality that varies under the rate
    int quality = 80;          // 0 to 100: what mode 2 aims at under the rate
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // Encodes one picture of the open size; false when it failed. *out holds
    // the compressed frame (empty when the encoder gave nothing for it) and
    // *key whether it decodes on its own.
    bool Encode(const uint8_t* i420, size_t size, std::vector<uint8_t>* out, bool* key);
    // The next picture becomes a key frame.
    void RequestKeyFrame() { m_keyWanted = true; }
    // A new target rate (bit/s) from the next picture on.
    void SetBitrate(int bitrate) { m_bitrate = bitrate > 1000 ? bitrate : 1000; }
    int bitrate() const { return m_bitrate; }
    uint32_t fourcc() const { return m_fourcc; }
    const std::string& name() const { return m_name; }
    const VideoEncodeSettings& settings() const { return m_settings; }

protected:
    VideoEncoder(const VideoEncodeSettings& settings, uint32_t fourcc, std::string name)
        : m_settings(settings), m_fourcc(fourcc), m_name(std::move(name)), m_bitrate(settings.bitrate) {}
    virtual bool EncodeOne(const uint8_t* i420, size_t size, bool forceKey, int bitrate, std::vector<uint8_t>* out,
                           bool* key) = 0;

private:
    VideoEncodeSettings m_settings;
    uint32_t m_fourcc;
    std::string m_name;
    std::atomic<int> m_bitrate;
    std::atomic<bool> m_keyWanted{false};
    int m_sinceKey = 0;
    bool m_started = false;
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // Decodes one compressed frame of the stream's coded size into *i420;
    // false when nothing could be shown from it (a broken or lost frame, or
    // no key frame yet): the caller then asks the sender for a key frame.
    virtual bool Decode(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>* i420) = 0;
    const std::string& name() const { return m_name; }

protected:
    explicit VideoDecoder(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

// The folder of the codec plug-ins: $VELMORA_CODEC_DIR, else "codecs" beside
// this library.
std::string CodecPluginDir();

// The encoder the settings ask for: H.264 from a plug-in whose hardware
// probe offers it, else the host's own; MPEG-4 from Kvpixpipe. Null with
// *error set when none opens.
std::unique_ptr<VideoEncoder> CreateVideoEncoder(const VideoEncodeSettings& settings, std::string* error);
// The host's own H.264 encoder (GStreamer), whatever the plug-ins offer.
std::unique_ptr<VideoEncoder> CreateSoftwareH264Encoder(const VideoEncodeSettings& settings, std::string* error);
// A decoder for fourcc (kFourCCH264 or kFourCCMP4V), or null.
std::unique_ptr<VideoDecoder> CreateVideoDecoder(uint32_t fourcc, std::string* error);

// Peak signal-to-noise ratio of two I420 pictures of one size, in dB (99
// for equal pictures).
double I420Psnr(const uint8_t* a, const uint8_t* b, size_t size);

}  // namespace medley
