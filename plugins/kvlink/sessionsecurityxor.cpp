/*
 * XORs the payload with a mask that SetMask lays out in memory order, so the result does not
 * depend on the host's byte order. Encrypt and Decrypt both run Transform, which also works in
 * place.
 */
#include "sessionsecurityxor.h"

#include <cstring>

#include "sessionsecurity.h"

CSessionSecurityXor::CSessionSecurityXor(DWORD mask) : m_mask(0) { SetMask(mask); }

void CSessionSecurityXor::SetMask(DWORD mask) {
    m_mask = mask;
    // For mask 0x11223344 the bytes are 11 22 33 44 on any host, so payload byte 0 meets 0x11.
    const BYTE wire[4] = {static_cast<BYTE>(mask >> 24), static_cast<BYTE>(mask >> 16), static_cast<BYTE>(mask >> 8),
                          static_cast<BYTE>(mask)};
    std::memcpy(&m_wireWord, wire, sizeof(m_wireWord));
    const BYTE twice[8] = {wire[0], wire[1], wire[2], wire[3], wire[0], wire[1], wire[2], wire[3]};
    std::memcpy(&m_wireDouble, twice, sizeof(m_wireDouble));
}

BYTE CSessionSecurityXor::GetType() const { return SESSION_SECURITY_XOR; }

bool CSessionSecurityXor::Transform(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen,
                                    DWORD* outUsed) const {
    if (in == nullptr || out == nullptr || outLen < inLen) {
        return false;
    }
    // Rounds down to a multiple of 4: 15 bytes give 12, which makes one 8-byte step, one 4-byte
    // step and 3 bytes left as they are.
    const DWORD whole = inLen & ~DWORD{3};
    DWORD i = 0;
    // Eight bytes at a time with the mask twice; the pattern repeats every 4.
    for (; i + 8 <= whole; i += 8) {
        uint64_t word;
        // Going through a local word with memcpy allows in and out to start at any address,
        // aligned or not.
        std::memcpy(&word, in + i, sizeof(word));
        word ^= m_wireDouble;
        std::memcpy(out + i, &word, sizeof(word));
    }
    for (; i < whole; i += 4) {
        uint32_t word;
        std::memcpy(&word, in + i, sizeof(word));
        word ^= m_wireWord;
        std::memcpy(out + i, &word, sizeof(word));
    }
    if (whole < inLen && in != out) {
        std::memmove(out + whole, in + whole, inLen - whole);
    }
    if (inUsed != nullptr) {
        *inUsed = inLen;
    }
    if (outUsed != nullptr) {
        *outUsed = inLen;
    }
    return true;
}

bool CSessionSecurityXor::Encrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen,
                                  DWORD* outUsed) const {
    return Transform(in, inLen, inUsed, out, outLen, outUsed);
}

bool CSessionSecurityXor::Decrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen,
                                  DWORD* outUsed) const {
    return Transform(in, inLen, inUsed, out, outLen, outUsed);
}
