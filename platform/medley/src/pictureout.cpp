/*
 * Turns capture parameters into bounded encoder settings, and sends each captured picture either
 * coded or, when the encoder reports an error, raw as I420.
 */
#include "pictureout.h"

#include <chrono>

namespace medley {

VideoEncodeSettings EncodeSettingsOf(const Video_CapEnc_Param& param) {
    VideoEncodeSettings s;
    s.encoder = param.Encoder == static_cast<DWORD>(kVideoEncoderMpeg4) ? kVideoEncoderMpeg4 : kVideoEncoderH264;
    s.mode = param.EncoderMode == 1 ? 1 : 2;
    // The encoding rate wins over the capture rate: 0 and 25 give 25, 0 and 0 give 15, and 90 is
    // cut to 60.
    const DWORD fps = param.EncodeFrameRate ? param.EncodeFrameRate : param.CaptureFrameRate;
    s.frameRate = fps == 0 ? 15 : fps > 60 ? 60 : static_cast<int>(fps);
    s.bitrate = param.Bitrate == 0 ? 360000 : param.Bitrate > 20000000 ? 20000000 : static_cast<int>(param.Bitrate);
    // Quality 0 leaves the default of VideoEncodeSettings in place.
    if (param.Quality > 0) s.quality = param.Quality > 100 ? 100 : static_cast<int>(param.Quality);
    s.keyFrameInterval = param.KeyFrameInterval > 100000 ? 100000 : static_cast<int>(param.KeyFrameInterval);
    return s;
}

void SendPicture(VideoSendPath& path, const IMedleyFrameSource::Sink& sink, MediaFrameHead head, const uint8_t* planes,
                 size_t size, int w, int h) {
    if (!sink) return;
    const auto ms = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    EncodedPicture coded;
    // The coded size goes into the head, since it can differ from w and h.
    if (path.Take(planes, size, w, h, ms, &coded)) {
        head.width = static_cast<uint16_t>(coded.width);
        head.height = static_cast<uint16_t>(coded.height);
        head.fourcc = coded.fourcc;
        head.flags = coded.key ? kMediaFlagKeyFrame : 0;
        sink(EncodeMediaFrame(head, coded.data.data(), coded.data.size()));
        return;
    }
    if (path.error().empty()) return;  // left out: not due, or unchanged
    // Raw fallback: path has an error, so the planes go out as they came, without the key-frame
    // flag.
    head.width = static_cast<uint16_t>(w);
    head.height = static_cast<uint16_t>(h);
    head.fourcc = kFourCCI420;
    head.flags = 0;
    sink(EncodeMediaFrame(head, planes, size));
}

}  // namespace medley
