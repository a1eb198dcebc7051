// IConfRecorder: the meeting recorder's face that the container calls.
#pragma once

#include "platform/wintypes.h"

class IConfRecorder {
public:
    virtual void StopRecord() = 0;
    // kind 1 audio, 2 video; start 1 when the stream starts, 0 when it ends.
    virtual void OnRecvMedia(DWORD userId, int kind, int index, int start, int reserved) = 0;

protected:
    ~IConfRecorder() = default;
};

class ILocalRecorder;
