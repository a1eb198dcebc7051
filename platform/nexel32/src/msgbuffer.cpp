#include "msgbuffer.h"

#include <cstring>
#include <new>

namespace nexel32 {

CMsgBuffer* CMsgBuffer::Create(DWORD capacity) {
    // At least one byte so that the data pointer is never null.
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[capacity > 0 ? capacity : 1]);
    if (!data) return nullptr;
    return new (std::nothrow) CMsgBuffer(std::move(data), capacity);
}

CMsgBuffer::CMsgBuffer(std::unique_ptr<BYTE[]> data, DWORD capacity) : data_(std::move(data)), capacity_(capacity) {}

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
