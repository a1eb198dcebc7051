#include "multiavmp.h"

namespace medley {

CMultiAVMP::~CMultiAVMP() { DropSources(); }

HRESULT CMultiAVMP::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IMultiAVMP) return GetInterface(static_cast<IMultiAVMP*>(this), out);
    return QueryCommon(iid, out);
}

void CMultiAVMP::DropSources() {
    for (auto& row : m_devices)
        for (IUnknown*& device : row)
            if (device) {
                device->Release();
                device = nullptr;
            }
}

HRESULT CMultiAVMP::Init(IAudioDevice* audio, IVideoRenderManager* remoteRender, ISessionManager2* sessions) {
    Log("Init(%s,%s,%s)", audio ? "audio" : "null", remoteRender ? "render" : "null", sessions ? "sessions" : "null");
    if (!sessions) return E_POINTER;
    m_init = true;
    return S_OK;
}

HRESULT CMultiAVMP::SetMediaServer(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                                   const GRAIN_NOTIFY* notify) {
    Log("SetMediaServer(%08X,%u,%u,%u,'%s')", server.Data1, userId, checkCode, appId, addr ? addr : "");
    if (!m_init) return E_UNEXPECTED;
    // Logged in when there is a server to go to.
    const bool loggedIn = addr && *addr;
    if (notify) GrainNotify(*notify, loggedIn ? 1 : 0, 0);
    return loggedIn ? S_OK : E_INVALIDARG;
}

HRESULT CMultiAVMP::Stop() { return LogOk("Stop()"); }

HRESULT CMultiAVMP::AddStreamSource(DWORD kind, DWORD index, IUnknown* device) {
    Log("AddStreamSource(%u,%u)", kind, index);
    if (!m_init) return E_UNEXPECTED;
    if (!device) return E_POINTER;
    if (kind != MEDIA_KIND_AUDIO && kind != MEDIA_KIND_VIDEO) return E_INVALIDARG;
    if (index > 255) return E_INVALIDARG;
    IUnknown*& slot = m_devices[kind][index];
    device->AddRef();
    if (slot) slot->Release();
    slot = device;
    return S_OK;
}

HRESULT CMultiAVMP::RemoveStreamSource(DWORD kind, DWORD index) {
    Log("RemoveStreamSource(%u,%u)", kind, index);
    if (kind != MEDIA_KIND_AUDIO && kind != MEDIA_KIND_VIDEO) return E_INVALIDARG;
    if (index > 255 || !m_devices[kind][index]) return E_INVALIDARG;
    m_devices[kind][index]->Release();
    m_devices[kind][index] = nullptr;
    return S_OK;
}

HRESULT CMultiAVMP::Shutdown() {
    Log("Shutdown()");
    DropSources();
    m_init = false;
    return S_OK;
}

HRESULT CMultiAVMP::SetAutoAdjust(DWORD kind, DWORD index, DWORD value) {
    return LogOk("SetAutoAdjust(%u,%u,%u)", kind, index, value);
}

HRESULT CMultiAVMP::SetVideoLimits(DWORD index, const DWORD* limits) {
    if (!limits) return E_POINTER;
    return LogOk("SetVideoLimits(%u,%u,%u,%u,%u)", index, limits[0], limits[1], limits[2], limits[3]);
}

HRESULT CMultiAVMP::StartRecv(DWORD userId, DWORD kind, DWORD index, DWORD stream) {
    Log("StartRecv(%u,%u,%u,%u)", userId, kind, index, stream);
    return m_init ? S_OK : E_UNEXPECTED;
}

HRESULT CMultiAVMP::StopRecv(DWORD userId, DWORD kind, DWORD index) {
    return LogOk("StopRecv(%u,%u,%u)", userId, kind, index);
}

HRESULT CMultiAVMP::GetUnknownAudioUser(DWORD* record) {
    if (record) record[0] = 0;
    return E_FAIL;  // nothing arrives here
}

HRESULT CMultiAVMP::SetReusePort(DWORD reuse) { return LogOk("SetReusePort(%u)", reuse); }

HRESULT CMultiAVMP::SetMediaDataSink(DWORD userId, DWORD param, BYTE mediaType, BYTE mediaId, IMediaDataSink* sink) {
    return LogOk("SetMediaDataSink(%u,%u,%u,%u,%s)", userId, param, mediaType, mediaId, sink ? "sink" : "null");
}

}  // namespace medley
