/*
 * Passes the payload through unchanged behind the same interface as the real ciphers. Decrypt is
 * the same copy as Encrypt and simply calls it.
 */
#include "sessionsecuritynone.h"

#include <cstring>

#include "sessionsecurity.h"

BYTE CSessionSecurityNone::GetType() const { return SESSION_SECURITY_NONE; }

bool CSessionSecurityNone::Encrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen,
                                   DWORD* outUsed) const {
    if (in == nullptr || out == nullptr || outLen < inLen) {
        return false;
    }
    // Equal pointers need no copy, and memmove copes with buffers that overlap in part.
    if (inLen > 0 && in != out) {
        std::memmove(out, in, inLen);
    }
    if (inUsed != nullptr) {
        *inUsed = inLen;
    }
    if (outUsed != nullptr) {
        *outUsed = inLen;
    }
    return true;
}

bool CSessionSecurityNone::Decrypt(const BYTE* in, DWORD inLen, DWORD* inUsed, BYTE* out, DWORD outLen,
                                   DWORD* outUsed) const {
    return Encrypt(in, inLen, inUsed, out, outLen, outUsed);
}
