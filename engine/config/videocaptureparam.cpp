/*
 * Turns stored camera parameters into a capture record and narrows it to the client's limits.
 * Build fills the record, Limit changes it in place, and Limited runs them in that order.
 */
#include "config/videocaptureparam.h"

#include <algorithm>
#include <cstdint>

Video_CapEnc_Param CVideoCaptureParam::Build(const VideoParam& video) {
    Video_CapEnc_Param p{};
    p.CaptureIndex = video.VideoCapture;
    p.Width = video.VideoWidth;
    p.Height = video.VideoHeight;
    p.CaptureFrameRate = video.FrameRate;
    p.VideoInput = video.VideoInput;
    p.VideoStandard = video.VideoStandand;
    p.Denoise = video.Denoise;
    p.VFlip = video.VSlip;
    p.Encoder = video.VideoEncoder;
    p.EncoderMode = video.EncoderMode;
    // Capture and encode rates start from the same stored value; Limit scales them separately.
    p.EncodeFrameRate = video.FrameRate;
    p.Quality = video.VBRQuality;
    p.Word80 = 80;
    p.Bitrate = video.Bitrate;
    p.KeyFrameInterval = video.KeyFrameInterval;
    return p;
}

void CVideoCaptureParam::Limit(Video_CapEnc_Param& p, const OldClientConfig& client) {
    // In 64 bits: a limit above 4294967 kbit/s would wrap to a few bit/s.
    const uint64_t maxBitrate = uint64_t(client.MaxVideoBitrate) * 1000u;
    p.Bitrate = static_cast<DWORD>(std::min<uint64_t>(p.Bitrate, maxBitrate));
    if (p.CaptureFrameRate > client.MaxFrameRate) {
        // Whole numbers, multiplied first: 122 x 7 / 14 is 61, where a
        // floating ratio can land just below and truncate to 60.
        const DWORD oldEncode = p.EncodeFrameRate;
        // Must come before the capture rate is replaced, since it divides by the old one. The test
        // above guarantees that this is at least 1.
        p.EncodeFrameRate = static_cast<DWORD>(uint64_t(oldEncode) * client.MaxFrameRate / p.CaptureFrameRate);
        p.CaptureFrameRate = client.MaxFrameRate;
        // The interval follows the already truncated encode rate. Capture 30, encode 25 and limit
        // 10 give encode 250 / 30 = 8, and an interval of 50 becomes 50 x 8 / 25 = 16.
        if (oldEncode != 0)
            p.KeyFrameInterval = static_cast<DWORD>(uint64_t(p.KeyFrameInterval) * p.EncodeFrameRate / oldEncode);
    }
    p.EncoderMode = p.EncoderMode == 1 ? 1 : 2;
}

Video_CapEnc_Param CVideoCaptureParam::Limited(const VideoParam& video, const OldClientConfig& client) {
    Video_CapEnc_Param p = Build(video);
    Limit(p, client);
    return p;
}
