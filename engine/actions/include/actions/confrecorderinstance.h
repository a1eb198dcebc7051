// CConfRecorderInstance: the base of the recorders that the recorder front
// drives. Operations in slot order; see CConfRecorder for the threads.
#pragma once

#include "platform/wintypes.h"

// Defines the calls that a concrete recorder must implement so that the front can drive it without
// knowing its type. Virtual functions take their slots in declaration order, so inserting or
// moving one shifts those after it.
class IConfDataContainer;
class CRecordStreamMgr;

class CConfRecorderInstance {
public:
    CConfRecorderInstance() = default;
    CConfRecorderInstance(const CConfRecorderInstance&) = default;
    CConfRecorderInstance& operator=(const CConfRecorderInstance&) = default;
    virtual ~CConfRecorderInstance();

    virtual void OnWndStateChanged() = 0;
    // Has no counterpart for the fifth argument, param, of the front's OnRecvMedia, so a recorder
    // does not receive that value through this call.
    virtual void OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start) = 0;
    virtual void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text) = 0;
    virtual int GetRecordState() = 0;
    virtual void StopRecord() = 0;
    virtual int StartRecord() = 0;
    virtual void PauseRecord() = 0;
    virtual void RestoreRecord() = 0;
    virtual DWORD GetRecordSeconds() = 0;
    virtual const char16_t* GetRecordFilePath() = 0;
    virtual void Release() = 0;
    virtual int Init(IConfDataContainer* container, CRecordStreamMgr* streams) = 0;
    virtual long OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) = 0;
};
