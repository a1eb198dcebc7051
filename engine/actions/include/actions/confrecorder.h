// CConfRecorder: the meeting recorder front that the container embeds. It
// mirrors the streams the client receives, creates a standard recorder when
// recording starts, asks the media component to copy the received streams to
// it and forwards every call to the recorder.
//
// Threads: everything but OnMediaData runs on the UI thread; OnMediaData comes
// on the media component's threads and waits on the front's lock while a
// recorder is created, started, stopped or deleted.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "actions/confrecorderinstance.h"
#include "actions/iconfrecorder.h"
#include "actions/recordstreammgr.h"
#include "base/wlock.h"
#include "base/wthread.h"
#include "medley/mediainterfaces.h"

class IConfDataContainer;

class CConfRecorder : public GRAINLIB::WThread, public IMediaDataSink, public IConfRecorder {
public:
    CConfRecorder();
    ~CConfRecorder() override;

    // 0 for a null container, else 1.
    int Init(IConfDataContainer* container);
    // Stops a recording and forgets the container.
    void Release();

    // IConfRecorder
    int StartRecord() override;
    void StopRecord() override;
    void PauseRecord() override;
    void RestoreRecord() override;
    int GetRecordState() override;
    void OnWndStateChanged() override;
    void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text) override;
    void OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start, DWORD param) override;
    const char16_t* GetRecordFilePath() override { return m_recordFilePath.c_str(); }
    DWORD GetRecordSeconds() override;

    // IMediaDataSink; always 0.
    long OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) override;

    // A copy of the streams received now.
    std::list<MEDIASTREAM> ReceivedStreams();
    // The active recorder, null when none (for tests and the recording bar).
    CConfRecorderInstance* Instance() const { return m_pInstance.get(); }

private:
    GRAINLIB::WLock m_lock;  // guards m_pInstance
    IConfDataContainer* m_pContainer = nullptr;
    CRecordStreamMgr m_streamMgr;
    std::unique_ptr<CConfRecorderInstance> m_pInstance;
    std::u16string m_recordFilePath;
};
