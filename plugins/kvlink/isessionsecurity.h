// The payload cipher of a session. One shared object per security kind serves
// every session of the process, so implementations keep no state between calls.
#pragma once

#include "platform/wintypes.h"

class ISessionSecurity {
public:
    virtual ~ISessionSecurity() = default;

    // Security kind: 0 none, 1 XOR, 2 AES-128 ECB.
    virtual BYTE GetType() const = 0;

    // Transform `inLen` bytes of `in` into `out` (room `outLen`). On success
    // *outUsed is the number of bytes written; the none and XOR kinds also set
    // *inUsed to `inLen`. Either count pointer may be null.
    virtual bool Encrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const = 0;
    virtual bool Decrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const = 0;
};
