// Security kind 0: the payload travels as it is.
#pragma once

#include "isessionsecurity.h"

class CSessionSecurityNone final : public ISessionSecurity {
public:
    BYTE GetType() const override;
    bool Encrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const override;
    bool Decrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const override;
};
