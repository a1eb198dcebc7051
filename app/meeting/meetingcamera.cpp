#include "meeting/meetingcamera.h"

#include <algorithm>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "medley/mediainterfaces.h"

Video_CapEnc_Param MeetingCamera::captureParam(const VideoParam& video, const OldClientConfig& client) {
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
    p.EncodeFrameRate = video.FrameRate;
    p.Quality = video.VBRQuality;
    p.Word80 = 80;
    p.Bitrate = video.Bitrate;
    p.KeyFrameInterval = video.KeyFrameInterval;

    if (client.MaxVideoBitrate != 0) {
        const uint64_t cap = uint64_t(client.MaxVideoBitrate) * 1000u;
        p.Bitrate = static_cast<DWORD>(std::min<uint64_t>(p.Bitrate, cap));
    }
    if (client.MaxFrameRate != 0 && video.FrameRate > client.MaxFrameRate) {
        p.CaptureFrameRate = client.MaxFrameRate;
        p.EncodeFrameRate = client.MaxFrameRate;
        // Multiply first: 90 x 15 / 30 is 45, where 15 / 30 first would be 0.
        p.KeyFrameInterval =
            static_cast<DWORD>(uint64_t(video.KeyFrameInterval) * client.MaxFrameRate / video.FrameRate);
    }
    p.EncoderMode = video.EncoderMode == 1 ? 1 : 2;
    return p;
}

bool MeetingCamera::check(IConfDataContainer* container, int index) {
    if (!container) return false;
    IConfConfig* config = container->GetConfig();
    IVideoDevice* device = container->GetVideoDevice(index);
    if (!config || !device) return false;
    VideoParam video;
    config->ReadVideoParam(video, static_cast<uint8_t>(std::max(0, std::min(index, 255))));
    OldClientConfig client;
    config->ReadClientConfig(client);
    const Video_CapEnc_Param param = captureParam(video, client);
    const HRESULT hr = device->StartCapture(&param);
    device->StopCapture();
    return hr == S_OK;
}

bool MeetingCamera::isAvailable(IVideoDevice* device) { return device && device->GetCaptureDevCount() > 0; }
