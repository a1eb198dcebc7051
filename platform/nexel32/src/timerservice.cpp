/*
 * Answers interface queries and counts references for the timer service object, which starts with
 * one reference and deletes itself when the last one is released.
 */
#include "timerservice.h"

namespace nexel32 {

HRESULT CTimerService::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IWTimerService) {
        *out = static_cast<IWTimerService*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CTimerService::AddRef() { return ++m_ref; }

ULONG CTimerService::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

}  // namespace nexel32
