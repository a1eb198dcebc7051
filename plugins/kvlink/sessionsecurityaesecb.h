// Security kind 2: AES-128 in ECB mode. The enciphered form is one byte
// (plain length mod 16) followed by the blocks; the last partial block is
// padded with zeros, which the length byte drops again on the other end.
#pragma once

#include <nettle/aes.h>

#include "isessionsecurity.h"

class CSessionSecurityAesEcb final : public ISessionSecurity {
public:
    static constexpr DWORD kKeySize = 16;
    static constexpr DWORD kBlockSize = 16;

    explicit CSessionSecurityAesEcb(const BYTE (&key)[kKeySize]);
    ~CSessionSecurityAesEcb() override;

    CSessionSecurityAesEcb(const CSessionSecurityAesEcb&) = delete;
    CSessionSecurityAesEcb& operator=(const CSessionSecurityAesEcb&) = delete;

    // Changes the key; only while no session uses the object.
    void SetKey(const BYTE (&key)[kKeySize]);

    // Bytes that Encrypt writes for `plainLen` input bytes (0 when it would
    // not fit in 32 bits).
    static DWORD EncryptedSize(DWORD plainLen);

    BYTE GetType() const override;
    // Leaves *inUsed untouched. `in` and `out` must not overlap.
    bool Encrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const override;
    // Leaves *inUsed untouched. Fails on a length byte above 15 or an input
    // without the blocks the length byte needs. `in` and `out` must not overlap.
    bool Decrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen, DWORD* outUsed) const override;

private:
    aes128_ctx m_encrypt;
    aes128_ctx m_decrypt;
};
