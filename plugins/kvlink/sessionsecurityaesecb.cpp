/*
 * Enciphers session payloads with nettle's AES-128, block by block and without chaining. SetKey
 * expands one key into two schedules; Encrypt reads only m_encrypt and Decrypt only m_decrypt, and
 * neither changes the object. Encrypt puts the length remainder in front of the blocks, and
 * Decrypt uses it to report the plain length without the padding.
 */
#include "sessionsecurityaesecb.h"

#include <cstring>
#include <limits>

#include "sessionsecurity.h"

CSessionSecurityAesEcb::CSessionSecurityAesEcb(const BYTE (&key)[kKeySize]) { SetKey(key); }

CSessionSecurityAesEcb::~CSessionSecurityAesEcb() {
    // The key schedule is key material; do not leave it in freed memory.
    volatile BYTE* p = reinterpret_cast<volatile BYTE*>(&m_encrypt);
    // Writing through a volatile pointer keeps the compiler from dropping these stores to an
    // object that is about to die.
    for (size_t i = 0; i < sizeof(m_encrypt); ++i) p[i] = 0;
    p = reinterpret_cast<volatile BYTE*>(&m_decrypt);
    for (size_t i = 0; i < sizeof(m_decrypt); ++i) p[i] = 0;
}

void CSessionSecurityAesEcb::SetKey(const BYTE (&key)[kKeySize]) {
    aes128_set_encrypt_key(&m_encrypt, key);
    // The decrypt schedule is derived from the encrypt schedule, so the line above must run first.
    aes128_invert_key(&m_decrypt, &m_encrypt);
}

BYTE CSessionSecurityAesEcb::GetType() const { return SESSION_SECURITY_AES; }

DWORD CSessionSecurityAesEcb::EncryptedSize(DWORD plainLen) {
    // The sum is done in 64 bits because plainLen + 15 could wrap a DWORD. 17 bytes give 2 blocks
    // and a size of 33; 0 bytes give a size of 1.
    const uint64_t blocks = (uint64_t{plainLen} + kBlockSize - 1) / kBlockSize;
    const uint64_t size = blocks * kBlockSize + 1;
    return size > std::numeric_limits<DWORD>::max() ? 0 : static_cast<DWORD>(size);
}

bool CSessionSecurityAesEcb::Encrypt(const BYTE* in, DWORD inLen, DWORD* /*inUsed*/, BYTE* out, DWORD outLen,
                                     DWORD* outUsed) const {
    if (in == nullptr || out == nullptr) {
        KVLINK_SECURITY_TRACE(4, "AES-ECB encrypt invalid pointer, pbIn = %p, pbOut = %p\n",
                              static_cast<const void*>(in), static_cast<const void*>(out));
        return false;
    }
    const DWORD needed = EncryptedSize(inLen);
    if (outUsed != nullptr) {
        *outUsed = needed;
    }
    if (needed == 0 || outLen < needed) {
        KVLINK_SECURITY_TRACE(3, "AES-ECB: dwOutLen = %u is less than dwOutUsed = %u.\n", outLen, needed);
        return false;
    }
    const DWORD tail = inLen % kBlockSize;
    const DWORD whole = inLen - tail;
    out[0] = static_cast<BYTE>(tail);
    if (whole > 0) {
        aes128_encrypt(&m_encrypt, whole, out + 1, in);
    }
    if (tail != 0) {
        // The cipher takes whole blocks, so the rest goes through a zeroed copy: for 20 bytes,
        // whole is 16 and the last 4 bytes are enciphered to out + 17.
        BYTE block[kBlockSize] = {};
        std::memcpy(block, in + whole, tail);
        aes128_encrypt(&m_encrypt, kBlockSize, out + 1 + whole, block);
    }
    return true;
}

bool CSessionSecurityAesEcb::Decrypt(const BYTE* in, DWORD inLen, DWORD* /*inUsed*/, BYTE* out, DWORD outLen,
                                     DWORD* outUsed) const {
    if (in == nullptr || out == nullptr) {
        KVLINK_SECURITY_TRACE(4, "AES-ECB decrypt invalid pointer, pbIn = %p, pbOut = %p.\n",
                              static_cast<const void*>(in), static_cast<const void*>(out));
        return false;
    }
    // The output needs room for the padding too: 33 bytes in need 32 out, even if only 20 of them
    // are plain.
    if (uint64_t{outLen} + 1 < inLen) {
        KVLINK_SECURITY_TRACE(4, "AES-ECB: dwOutLen = %u is too little, dwInLen = %u.\n", outLen, inLen);
        return false;
    }
    // The length byte comes from the peer: it must name a length that the
    // blocks present can hold, or the caller would read past what was
    // deciphered.
    if (inLen == 0) {
        return false;
    }
    const DWORD tail = in[0];
    const DWORD blocks = (inLen - 1) / kBlockSize;
    if (tail >= kBlockSize || (tail != 0 && blocks == 0)) {
        return false;
    }
    // Bytes after the last whole block are ignored.
    if (blocks > 0) {
        aes128_decrypt(&m_decrypt, blocks * kBlockSize, out, in + 1);
    }
    if (outUsed != nullptr) {
        *outUsed = tail == 0 ? blocks * kBlockSize : (blocks - 1) * kBlockSize + tail;
    }
    return true;
}
