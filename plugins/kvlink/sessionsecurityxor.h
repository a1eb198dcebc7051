// Security kind 1: every whole 32-bit word of the payload is XORed with a
// mask whose bytes meet the payload in big-endian order; the last length mod 4
// bytes pass unchanged. The transform is its own inverse.
#pragma once

#include "isessionsecurity.h"

class CSessionSecurityXor final : public ISessionSecurity {
public:
    explicit CSessionSecurityXor(DWORD mask);

    // Changes the mask; only while no session uses the object.
    void SetMask(DWORD mask);
    DWORD GetMask() const { return m_mask; }

    BYTE GetType() const override;
    bool Encrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const override;
    bool Decrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const override;

private:
    bool Transform(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const;

    DWORD m_mask;
    // The mask's network-order bytes read as a native word, so that a native
    // XOR of a payload word applies them in memory order.
    uint32_t m_wireWord = 0;
    uint64_t m_wireDouble = 0;
};
