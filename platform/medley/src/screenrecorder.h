// Screen recorder: films the screen region of the start block (the test
// pattern where there is no display) with the sound written to it into an
// MP4 file, or the sound alone into an MP3 file when the path ends in
// ".mp3". The call log keeps the start block's words.
#pragma once

#include <memory>

#include "medley/recorderinterfaces.h"
#include "medley/recordingfile.h"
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
    std::unique_ptr<RecordingFile> m_file;
};

}  // namespace medley
