// CConfRecorder: the meeting recorder embedded in the container. This build
// keeps the streams being received, so that recording can pick them up, and
// does not record. UI thread.
#pragma once

#include <set>
#include <tuple>

#include "actions/iconfrecorder.h"

class IConfDataContainer;

class CConfRecorder : public IConfRecorder {
public:
    CConfRecorder() = default;
    virtual ~CConfRecorder();

    // 0 for a null container.
    int Init(IConfDataContainer* container);
    void Release();

    void StopRecord() override;
    void OnRecvMedia(DWORD userId, int kind, int index, int start, int reserved) override;

    // (user, kind, index) of every stream received now.
    const std::set<std::tuple<DWORD, int, int>>& ReceivedStreams() const { return m_streams; }
    bool IsRecording() const { return m_recording; }

private:
    IConfDataContainer* m_pContainer = nullptr;
    bool m_recording = false;
    std::set<std::tuple<DWORD, int, int>> m_streams;
};
