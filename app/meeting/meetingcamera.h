// MeetingCamera: the camera test run before the local video opens: the
// configured capture parameters, limited by the client configuration, are
// opened once on the camera's device and closed again.
//
// Thread: the UI thread.
#pragma once

#include "config/configrecords.h"
#include "medley/videocapencparam.h"

class IConfDataContainer;
struct IVideoDevice;

class MeetingCamera {
public:
    // The capture record for `video` under the limits of `client`
    // (CVideoCaptureParam::Limited).
    static Video_CapEnc_Param captureParam(const VideoParam& video, const OldClientConfig& client);
    // Opens and closes camera `index` with that record; false without a
    // container, configuration or device, or when the open fails.
    static bool check(IConfDataContainer* container, int index);
    // The device has a camera to capture from.
    static bool isAvailable(IVideoDevice* device);
};
