// The capture record a camera opens with: built from its stored video
// parameters and limited by the client configuration. The core's container,
// the meeting's camera check and the video settings page all open cameras
// with it, so a camera gets the same record whoever starts it.
#pragma once

#include "config/configrecords.h"
#include "medley/videocapencparam.h"

class CVideoCaptureParam {
public:
    // The record filled from `video` in the device's word order, the fixed 80
    // after the quality, and nothing limited.
    static Video_CapEnc_Param Build(const VideoParam& video);
    // Bit rate at most MaxVideoBitrate x 1000; a capture frame rate above
    // MaxFrameRate becomes MaxFrameRate, the encode frame rate and key-frame
    // interval scaled with it (truncated); encoder mode 1, else 2. A limit of
    // 0 limits to 0. Width and height are left to the caller.
    static void Limit(Video_CapEnc_Param& param, const OldClientConfig& client);
    // Build, then Limit.
    static Video_CapEnc_Param Limited(const VideoParam& video, const OldClientConfig& client);
};
