/*
 * Answers media-file calls without decoding anything: OpenFile succeeds when the file can be
 * opened for reading, and judges the streams by the extension alone. The parameters that SetParam
 * replaces and GetParam returns also supply the picture size OpenFile reports, so a SetParam
 * before OpenFile changes that answer. Enable and SetProperty only leave a line in the call log.
 */
#include "mediagraber.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace medley {

namespace {
bool IsAudioOnly(std::string path) {
    // Works on the by-value copy, so the caller's path keeps its case. The unsigned char parameter
    // matters for UTF-8 bytes above 127, which std::tolower must not get as negative values.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* ext : {".wav", ".mp3", ".wma", ".aac", ".m4a", ".ogg"}) {
        const size_t n = std::strlen(ext);
        // The length test comes first because size() - n would wrap for a path shorter than the
        // extension.
        if (path.size() >= n && path.compare(path.size() - n, n, ext) == 0) return true;
    }
    return false;
}
}  // namespace

CMediaGraber::CMediaGraber(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"MediaGraber", outer, host) {
    m_param = Video_CapEnc_Param();  // value-initialised: all words 0
    m_param.Width = 640;
    m_param.Height = 480;
    m_param.CaptureFrameRate = 15;
}

HRESULT CMediaGraber::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IMediaGraber) return GetInterface(static_cast<IMediaGraber*>(this), out);
    if (out && iid == IID_IMediaGraberAudio) return GetInterface(static_cast<IMediaGraberAudio*>(this), out);
    if (out && iid == IID_IMediaGraberVideo) return GetInterface(static_cast<IMediaGraberVideo*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CMediaGraber::OpenFile(const char16_t* path, WMEDIAINFO* info) {
    if (!path || !info) return E_POINTER;
    const std::string file = Narrow(path);
    Log("OpenFile('%s')", file.c_str());
    // Cleared before the open, so a failed open leaves the caller a zeroed record.
    std::memset(info, 0, sizeof *info);
    std::ifstream in(file, std::ios::binary);
    if (!in) return E_FAIL;
    info->HasAudio = TRUE;
    info->HasVideo = IsAudioOnly(file) ? FALSE : TRUE;
    if (info->HasVideo) {
        info->Width = m_param.Width;
        info->Height = m_param.Height;
    }
    m_open = true;
    return S_OK;
}

HRESULT CMediaGraber::CloseFile() {
    Log("CloseFile()");
    m_open = false;
    return S_OK;
}

HRESULT CMediaGraber::Enable(BOOL enable) { return LogOk("Enable(%d)", enable); }

HRESULT CMediaGraber::SetProperty(DWORD id, const void* value, DWORD length) {
    if (!value || length != 4) return E_INVALIDARG;
    DWORD v = 0;
    // Copied bytewise because value need not be aligned for a DWORD.
    std::memcpy(&v, value, 4);
    return LogOk("SetProperty(%u,%u)", id, v);
}

HRESULT CMediaGraber::GetParam(Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    *param = m_param;
    return S_OK;
}

HRESULT CMediaGraber::SetParam(const Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    Log("SetParam(%u,%u,%u,%u)", param->Encoder, param->Bitrate, param->EncodeFrameRate, param->KeyFrameInterval);
    m_param = *param;
    return S_OK;
}

}  // namespace medley
