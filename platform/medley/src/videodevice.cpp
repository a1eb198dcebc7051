#include "videodevice.h"

#include <string>

namespace medley {

CVideoDevice::CVideoDevice(IUnknown* outer, IUnknown* host)
    : CMedleyComponent(u"VideoDevice", outer, host), m_count(CameraCount()) {}

HRESULT CVideoDevice::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IVideoDevice) return GetInterface(static_cast<IVideoDevice*>(this), out);
    if (out && iid == IID_IVideoRenderManager) return GetInterface(static_cast<IVideoRenderManager*>(this), out);
    return QueryCommon(iid, out);
}

int CVideoDevice::GetCaptureDevCount() { return m_count; }

bool CVideoDevice::ValidParam(const Video_CapEnc_Param* param) const {
    return param && static_cast<int>(param->CaptureIndex) < m_count && param->Width > 0 && param->Height > 0;
}

HRESULT CVideoDevice::StartCapture(const Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    Log("StartCapture(%u,%ux%u,%u fps,%u bit/s)", param->CaptureIndex, param->Width, param->Height,
        param->CaptureFrameRate, param->Bitrate);
    if (!ValidParam(param)) return E_INVALIDARG;
    if (!CamerasAvailable()) return E_FAIL;
    m_running = true;
    m_param = *param;
    return S_OK;
}

HRESULT CVideoDevice::StopCapture() {
    Log("StopCapture()");
    m_running = false;
    return S_OK;
}

HRESULT CVideoDevice::ChangeCaptureParam(const Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    Log("ChangeCaptureParam(%u,%ux%u,%u fps,%u bit/s)", param->CaptureIndex, param->Width, param->Height,
        param->CaptureFrameRate, param->Bitrate);
    if (!m_running) return E_UNEXPECTED;
    if (!ValidParam(param)) return E_INVALIDARG;
    m_param = *param;
    return S_OK;
}

int CVideoDevice::GetSubDevCount(int captureIndex) { return captureIndex >= 0 && captureIndex < m_count ? 1 : 0; }

HRESULT CVideoDevice::SetOverlay(int kind, const char16_t* text, DWORD color, DWORD size, DWORD reserved, int hAnchor,
                                 int vAnchor) {
    Log("SetOverlay(%d,%s,%u,%u,%u,%d,%d)", kind, text ? ("'" + Narrow(text) + "'").c_str() : "null", color, size,
        reserved, hAnchor, vAnchor);
    return S_OK;
}

HRESULT CVideoDevice::EnableCapture(BOOL enable) { return LogOk("EnableCapture(%d)", enable); }

BOOL CVideoDevice::GetCaptureDevName(int index, char16_t* name) {
    if (!name || index < 0 || index >= m_count) return FALSE;
    std::u16string text = u"Test Pattern Camera ";
    for (char c : std::to_string(index + 1)) text += static_cast<char16_t>(c);
    CopyName(text, name);
    return TRUE;
}

HRESULT CVideoDevice::GetCaptureParam(Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    *param = m_param;
    return S_OK;
}

BOOL CVideoDevice::GetSubDevName(int captureIndex, int input, char16_t* name) {
    if (!name || input < 0 || input >= GetSubDevCount(captureIndex)) return FALSE;
    std::u16string text = u"Input ";
    for (char c : std::to_string(input + 1)) text += static_cast<char16_t>(c);
    CopyName(text, name);
    return TRUE;
}

DWORD CVideoDevice::GetRenderedCount() { return 0; }

BOOL CVideoDevice::IsAvailable() { return m_count > 0 && CamerasAvailable() ? TRUE : FALSE; }

// One stream per component: the first capture index it serves, plus one so
// that 0 stays "no stream".
int CVideoDevice::GetStreamID() { return m_running ? static_cast<int>(m_param.CaptureIndex) + 1 : 0; }

}  // namespace medley
