#include "ckvreelplay.h"

#include "kvlink/isessionmanager.h"

CKvreelplay::CKvreelplay(IUnknown* outer, IUnknown* host) : CFrameUnknown(u"Kvreelplay", outer, host) {}

CKvreelplay::~CKvreelplay() {
    if (m_sessions) m_sessions->Release();
    m_sessions = nullptr;
}

FRAMEWORKSDK::INonDelegatingUnknown* CKvreelplay::Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    if (!host) {
        if (hr) *hr = E_FAIL;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new CKvreelplay(outer, host);
}

HRESULT CKvreelplay::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IKvreelplay2) return GetInterface(static_cast<IKvreelplay2*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CKvreelplay::Init(IUnknown* sessions, ReelplayMarshal marshal) {
    if (!sessions) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    m_marshal = marshal;
    void* p = nullptr;
    const HRESULT hr = sessions->QueryInterface(IID_ISessionManager, &p);
    if (FAILED(hr)) return hr;
    if (m_sessions) m_sessions->Release();
    m_sessions = static_cast<ISessionManager*>(p);
    return S_OK;
}

int CKvreelplay::TakeIdForFailedStart() {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_nextId;
    return 0;
}

int CKvreelplay::CreateSender(const GUID* fileGuid, uint32_t, uint32_t, uint16_t, const char* serverAddress, uint8_t,
                              const char16_t*, const char16_t*, const GRAIN_NOTIFY* notify, const char16_t*) {
    if (!fileGuid || !serverAddress || !notify) return E_POINTER;
    return TakeIdForFailedStart();
}

int CKvreelplay::CreateReceiver(const GUID* fileGuid, uint32_t, uint32_t, uint16_t, const char* serverAddress,
                                const char16_t*, const char16_t*, uint32_t, const GRAIN_NOTIFY* notify,
                                const char16_t*) {
    if (!fileGuid || !serverAddress || !notify) return E_POINTER;
    return TakeIdForFailedStart();
}

int CKvreelplay::GetFileCount(int) { return 0; }

HRESULT CKvreelplay::GetFileInfo(int, int, TransferFileInfo* info) {
    if (!info) return E_POINTER;
    return E_FAIL;
}

HRESULT CKvreelplay::SetFocus(int, int, uint32_t, uint32_t) { return E_FAIL; }

HRESULT CKvreelplay::Destroy(int) { return 0; }

HRESULT CKvreelplay::GetProgress(int, uint32_t*, uint32_t*) { return E_FAIL; }

HRESULT CKvreelplay::GetName(int, char16_t*, int) { return E_FAIL; }

uint32_t CKvreelplay::GetStatus(int) { return 0; }
