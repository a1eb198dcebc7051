// Stand-in screen recorder: films nothing, but writes the file it is asked
// for (magic, start block, then every audio block written) so that callers
// can check what they handed over. Seconds are counted from the audio bytes.
#pragma once

#include <cstdio>

#include "medley/recorderinterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CScreenRecorder : public IScreenRecorder, public CMedleyComponent {
public:
    CScreenRecorder(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"ScreenRecorder", outer, host) {}
    ~CScreenRecorder() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT StartRecord(const BYTE* startBlock, const char16_t* path) override;
    HRESULT StopRecord() override;
    HRESULT PauseRecord(BOOL pause) override;
    HRESULT WriteAudio(const BYTE* data, DWORD length) override;
    DWORD GetRecordSeconds() override;

private:
    std::mutex m_lock;  // audio comes from the device's thread
    std::FILE* m_file = nullptr;
    bool m_paused = false;
    uint64_t m_audioBytes = 0;
    DWORD m_bytesPerSecond = 0;
};

}  // namespace medley
