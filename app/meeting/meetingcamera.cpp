/*
 * Tries a camera by starting and stopping one capture with the configured, limited parameters, and
 * reports whether the start succeeded.
 */
#include "meeting/meetingcamera.h"

#include <algorithm>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "config/videocaptureparam.h"
#include "medley/mediainterfaces.h"

Video_CapEnc_Param MeetingCamera::captureParam(const VideoParam& video, const OldClientConfig& client) {
    return CVideoCaptureParam::Limited(video, client);
}

bool MeetingCamera::check(IConfDataContainer* container, int index) {
    if (!container) return false;
    IConfConfig* config = container->GetConfig();
    IVideoDevice* device = container->GetVideoDevice(index);
    if (!config || !device) return false;
    VideoParam video;
    // The clamp keeps the cast from wrapping: index 300 reads record 255, where a bare cast would
    // give 44.
    config->ReadVideoParam(video, static_cast<uint8_t>(std::max(0, std::min(index, 255))));
    OldClientConfig client;
    config->ReadClientConfig(client);
    const Video_CapEnc_Param param = captureParam(video, client);
    const HRESULT hr = device->StartCapture(&param);
    // Runs after a failed start too; the result rests on StartCapture alone.
    device->StopCapture();
    return hr == S_OK;
}

bool MeetingCamera::isAvailable(IVideoDevice* device) { return device && device->GetCaptureDevCount() > 0; }
