// IIPConfig: the host's view of the addresses by which this machine can be
// reached.
#pragma once

#include "platform/wintypes.h"

// {09399B94-A7E9-4659-AA64-40BB81CDA637}
constexpr IID IID_IIPConfig = {0x09399B94, 0xA7E9, 0x4659, {0xAA, 0x64, 0x40, 0xBB, 0x81, 0xCD, 0xA6, 0x37}};

struct IIPConfig : public IUnknown {
    // Writes "addr[:port];addr[:port];..." (zero-terminated, whole entries only)
    // into buffer. E_POINTER for a null buffer, E_INVALIDARG for size 0.
    virtual HRESULT GetIPList(char* buffer, DWORD size) = 0;

protected:
    ~IIPConfig() = default;
};
