// Stand-in video device: lists medley::CameraCount() test-pattern cameras and
// records captures, parameter changes and overlays. Its render interface is
// the local preview renderer.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CVideoDevice : public IVideoDevice, public IVideoRenderManager, public CMedleyComponent {
public:
    CVideoDevice(IUnknown* outer, IUnknown* host);
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    int GetCaptureDevCount() override;
    HRESULT StartCapture(const Video_CapEnc_Param* param) override;
    HRESULT StopCapture() override;
    HRESULT ChangeCaptureParam(const Video_CapEnc_Param* param) override;
    int GetSubDevCount(int captureIndex) override;
    HRESULT SetOverlay(int kind, const char16_t* text, DWORD color, DWORD size, DWORD reserved, int hAnchor,
                       int vAnchor) override;
    HRESULT EnableCapture(BOOL enable) override;
    BOOL GetCaptureDevName(int index, char16_t* name) override;
    HRESULT GetCaptureParam(Video_CapEnc_Param* param) override;
    BOOL GetSubDevName(int captureIndex, int input, char16_t* name) override;
    BOOL IsAvailable() override;
    int GetStreamID() override;
    DWORD GetRenderedCount() override;

private:
    bool ValidParam(const Video_CapEnc_Param* param) const;

    const int m_count;
    bool m_running = false;
    Video_CapEnc_Param m_param = Video_CapEnc_Param();
};

}  // namespace medley
