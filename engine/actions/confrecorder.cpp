#include "actions/confrecorder.h"

CConfRecorder::~CConfRecorder() = default;

int CConfRecorder::Init(IConfDataContainer* container) {
    if (!container) return 0;
    m_pContainer = container;
    return 1;
}

void CConfRecorder::Release() {
    StopRecord();
    m_pContainer = nullptr;
    m_streams.clear();
}

void CConfRecorder::StopRecord() { m_recording = false; }

void CConfRecorder::OnRecvMedia(DWORD userId, int kind, int index, int start, int) {
    if (start)
        m_streams.insert({userId, kind, index});
    else
        m_streams.erase({userId, kind, index});
}
