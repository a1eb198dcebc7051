/*
 * Implements a reference-counted message buffer whose capacity is fixed at creation. Storage comes
 * from the pool or the heap and may be larger than the capacity, so both sizes are kept: the
 * capacity limits the data, and the storage size tells the pool what it gets back. The data length
 * never exceeds the capacity, and a refused call leaves length and contents unchanged.
 */
#include "msgbuffer.h"

#include <cstring>
#include <new>

namespace nexel32 {

CMsgBuffer* CMsgBuffer::Create(DWORD capacity, std::shared_ptr<CMsgBufferPool> pool) {
    // At least one byte so that the data pointer is never null.
    size_t size = capacity > 0 ? capacity : 1;
    std::unique_ptr<BYTE[]> data;
    if (pool)
        data = pool->Get(capacity, &size);
    else
        data.reset(new (std::nothrow) BYTE[size]);
    if (!data) return nullptr;
    CMsgBuffer* buffer = new (std::nothrow) CMsgBuffer(std::move(data), size, capacity, pool);
    return buffer;
}

CMsgBuffer::CMsgBuffer(std::unique_ptr<BYTE[]> data, size_t storageSize, DWORD capacity,
                       std::shared_ptr<CMsgBufferPool> pool)
    : m_pool(std::move(pool)), m_data(std::move(data)), m_storageSize(storageSize), m_capacity(capacity) {}

CMsgBuffer::~CMsgBuffer() {
    // The shared pointer keeps the pool alive until this hand-back; without a pool the storage is
    // simply freed.
    if (m_pool) m_pool->Put(std::move(m_data), m_storageSize);
}

HRESULT CMsgBuffer::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CMsgBuffer::AddRef() { return ++m_ref; }

ULONG CMsgBuffer::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

HRESULT CMsgBuffer::SetDataLength(DWORD length) {
    if (length > m_capacity) return E_INVALIDARG;
    m_length = length;
    return S_OK;
}

HRESULT CMsgBuffer::Write(const void* data, DWORD length) {
    if (length > m_capacity) return E_OUTOFMEMORY;
    if (length > 0 && data == nullptr) return E_POINTER;
    // memmove, since the source may lie inside this buffer.
    if (length > 0) std::memmove(m_data.get(), data, length);
    m_length = length;
    return S_OK;
}

HRESULT CMsgBuffer::Append(const void* data, DWORD length) {
    // The subtraction cannot wrap, as m_length <= m_capacity, while m_length + length could. With
    // capacity 100 and length 90, 11 more bytes are refused.
    if (length > m_capacity - m_length) return E_OUTOFMEMORY;
    if (length > 0 && data == nullptr) return E_POINTER;
    if (length > 0) std::memmove(m_data.get() + m_length, data, length);
    m_length += length;
    return S_OK;
}

}  // namespace nexel32
