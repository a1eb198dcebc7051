// Video_CapEnc_Param: what a video device or media grabber captures and how it
// encodes, seventeen 32-bit words. The capture part has no constructor: whoever
// fills the record sets all of its words or clears the whole record first.
#pragma once

#include "platform/wintypes.h"

struct Video_CapParam {
    DWORD CaptureIndex;
    DWORD Width;
    DWORD Height;
    DWORD CaptureFrameRate;
    DWORD VideoInput;
    DWORD VideoStandard;
    DWORD Denoise;
    DWORD VFlip;
};

struct Video_EncParam {
    DWORD Encoder = 0;
    DWORD EncoderMode = 0;
    DWORD EncodeFrameRate = 0;
    DWORD Quality = 0;
    DWORD Word80 = 0;   // the core always sets 80
    DWORD Bitrate = 0;  // bit/s
    DWORD KeyFrameInterval = 0;
    DWORD Reserved[2] = {0, 0};
};

struct Video_CapEnc_Param : Video_CapParam, Video_EncParam {};

static_assert(sizeof(Video_CapEnc_Param) == 17 * 4, "seventeen 32-bit words");
