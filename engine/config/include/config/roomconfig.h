// The room's capabilities, received with the room login reply. The
// configuration narrows the client's allowances and limits to them.
#pragma once

#include <cstdint>

struct RoomConfig {
    uint8_t EnableWB = 0;     // "EnableWB"
    uint8_t EnableWeb = 0;    // "EnableWeb"
    uint8_t EnableApp = 0;    // "EnableApp"
    uint8_t EnableMedia = 0;  // "EnableMedia"
    uint8_t EnableChat = 0;   // "EnableChat"
    uint8_t EnableFile = 0;   // "EnableFile"
    uint8_t Spare[2] = {0, 0};
    int32_t EnableVote = 0;             // "EnableVote"
    uint8_t EnableAudio = 0;            // "EnableAudio"
    uint8_t EnableVideo = 0;            // "EnableVideo"
    uint8_t EnableMultiVideo = 0;       // "EnableMultiVideo"
    uint8_t EnableDualDisp = 0;         // "EnableDualDisp"
    uint8_t EnableAVMix = 0;            // "EnableAVMix"
    uint8_t WndMode = 0;                // "WndMode"
    int32_t AudioBrdCount = 0;          // "AudioBrdCount"
    int32_t VideoBrdCount = 0;          // "VideoBrdCount"
    int32_t VideoRcvCountChair = 0;     // "VideoRcvCountChair"
    int32_t VideoRcvCountAttender = 0;  // "VideoRcvCountAttender"
    int32_t VideoWidth = 0;             // "VideoWidth"
    int32_t VideoHeight = 0;            // "VideoHeight"
    int32_t VideoBitrate = 0;           // "VideoBitrate"
    int32_t VideoFrameRate = 0;         // "VideoFrameRate"
    int32_t MediaBitrate = 0;           // a copy of VideoBitrate
};
