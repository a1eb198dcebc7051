/*
 * Creates message buffers that share this object's storage pool, so the memory of a freed buffer
 * can serve a later one.
 */
#include "msgbufferallocator.h"

#include "msgbuffer.h"

namespace nexel32 {

HRESULT CMsgBufferAllocator::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IWMsgBufferAllocator) {
        *out = static_cast<IWMsgBufferAllocator*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CMsgBufferAllocator::AddRef() { return ++m_ref; }

ULONG CMsgBufferAllocator::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

// The caller owns the one reference; null means there was no memory.
IWMsgBuffer* CMsgBufferAllocator::AllocBuffer(DWORD capacity) { return CMsgBuffer::Create(capacity, m_pool); }

}  // namespace nexel32
