// Stand-in media-file grabber: opens any existing file; a file whose extension
// names an audio format has audio only, any other has video and audio.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CMediaGraber : public IMediaGraber, public IMediaGraberAudio, public IMediaGraberVideo, public CMedleyComponent {
public:
    CMediaGraber(IUnknown* outer, IUnknown* host);
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT OpenFile(const char16_t* path, WMEDIAINFO* info) override;
    HRESULT CloseFile() override;
    // Both faces share Enable; the log says which one was asked.
    HRESULT Enable(BOOL enable) override;
    HRESULT SetProperty(DWORD id, const void* value, DWORD length) override;
    HRESULT GetParam(Video_CapEnc_Param* param) override;
    HRESULT SetParam(const Video_CapEnc_Param* param) override;

private:
    bool m_open = false;
    Video_CapEnc_Param m_param;
};

}  // namespace medley
