// IConfRecorder: the meeting recorder as the container hands it out
// (IConfDataContainer::GetRecorder). Operations in slot order. UI thread.
#pragma once

#include "platform/wintypes.h"

class IConfRecorder {
public:
    // 1 when a recording started.
    virtual int StartRecord() = 0;
    virtual void StopRecord() = 0;
    virtual void PauseRecord() = 0;
    virtual void RestoreRecord() = 0;
    // 0 stopped, 1 paused, 2 recording.
    virtual int GetRecordState() = 0;
    virtual void OnWndStateChanged() = 0;
    virtual void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text) = 0;
    // mediaType 1 audio, 2 video; mediaId the channel; start 1 when reception
    // began, 0 when it ended.
    virtual void OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start, DWORD param) = 0;
    // The file of the last started recording (empty before the first).
    virtual const char16_t* GetRecordFilePath() = 0;
    virtual DWORD GetRecordSeconds() = 0;

protected:
    ~IConfRecorder() = default;
};

// Declared for the container's accessor; nothing implements it.
class ILocalRecorder;
