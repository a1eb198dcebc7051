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
    : pool_(std::move(pool)), data_(std::move(data)), storageSize_(storageSize), capacity_(capacity) {}

CMsgBuffer::~CMsgBuffer() {
    if (pool_) pool_->Put(std::move(data_), storageSize_);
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

ULONG CMsgBuffer::AddRef() { return ++ref_; }

ULONG CMsgBuffer::Release() {
    ULONG n = --ref_;
    if (n == 0) delete this;
    return n;
}

HRESULT CMsgBuffer::SetDataLength(DWORD length) {
    if (length > capacity_) return E_INVALIDARG;
    length_ = length;
    return S_OK;
}

HRESULT CMsgBuffer::Write(const void* data, DWORD length) {
    if (length > capacity_) return E_OUTOFMEMORY;
    if (length > 0 && data == nullptr) return E_POINTER;
    if (length > 0) std::memmove(data_.get(), data, length);
    length_ = length;
    return S_OK;
}

HRESULT CMsgBuffer::Append(const void* data, DWORD length) {
    if (length > capacity_ - length_) return E_OUTOFMEMORY;
    if (length > 0 && data == nullptr) return E_POINTER;
    if (length > 0) std::memmove(data_.get() + length_, data, length);
    length_ += length;
    return S_OK;
}

}  // namespace nexel32
