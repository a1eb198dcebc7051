// The host's message buffers: a fixed capacity chosen at allocation, a data
// length within it, and a 16-bit tag for the owner's use. Reference counted.
#pragma once

#include "platform/wintypes.h"

// {122CF2D6-086D-4E0A-AB0A-C5DDBADB40B9}
constexpr IID IID_IWMsgBufferAllocator = {0x122CF2D6, 0x086D, 0x4E0A, {0xAB, 0x0A, 0xC5, 0xDD, 0xBA, 0xDB, 0x40, 0xB9}};

struct IWMsgBuffer : public IUnknown {
    virtual WORD GetTag() = 0;
    virtual void SetTag(WORD tag) = 0;
    virtual DWORD GetDataLength() = 0;
    // E_INVALIDARG when length exceeds the capacity.
    virtual HRESULT SetDataLength(DWORD length) = 0;
    virtual DWORD GetCapacity() = 0;
    virtual BYTE* GetData() = 0;
    // Copies length bytes to the start; the data length becomes length.
    // E_OUTOFMEMORY when they do not fit.
    virtual HRESULT Write(const void* data, DWORD length) = 0;
    // Appends after the data; E_OUTOFMEMORY when it would exceed the capacity.
    virtual HRESULT Append(const void* data, DWORD length) = 0;

protected:
    ~IWMsgBuffer() = default;
};

// The file-transfer plug-ins know the host's buffer by this name.
using IDataBuffer = IWMsgBuffer;

struct IWMsgBufferAllocator : public IUnknown {
    // A new buffer with one reference and data length 0, or null.
    virtual IWMsgBuffer* AllocBuffer(DWORD capacity) = 0;

protected:
    ~IWMsgBufferAllocator() = default;
};
