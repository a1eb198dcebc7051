// A participant's audio channel and video channels, as the room messages carry
// them.
#pragma once

#include <string>

#include "platform/wintypes.h"

struct AudioChannel {
    DWORD Reserved1 = 0;
    int Operation = 0;  // 1 add, 2 modify
    BYTE MediaID = 0;
    BYTE State = 0;
    BYTE HasAudio = 0;  // 1 once an "Audio" element was read completely
    BYTE Spare = 0;
    DWORD Reserved2 = 0;
    std::u16string Name;
};

struct VideoChannel {
    DWORD DevIndex = 0;  // capture device index
    int Operation = 0;   // 1 add, 2 modify
    BYTE MediaID = 0;
    BYTE State = 0;      // 2: open and sending
    BYTE Present = 0;    // 1 in channels announced by 6608
    BYTE Receiving = 0;  // non-zero while the local client receives this channel
    std::u16string Name;
};
