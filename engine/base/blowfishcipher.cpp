/*
 * Runs Blowfish from Nettle over whole 8-byte blocks in CBC, CFB or ECB mode. The constructor sets
 * up the key schedule and keeps the start vector as two words in m_iv and m_chain. Encrypt and
 * Decrypt chain in a local copy of m_chain and do not write it back, so each call starts from the
 * same vector and a chained message must go through in one call. The single-block methods work on
 * word pairs without chaining.
 */
#include "base/blowfishcipher.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned kMaxKeyBytes = 56;

// Nothing is padded here: callers bring a multiple of 8 bytes, and zero length is refused too.
void CheckLength(unsigned n) {
    if (n == 0 || n % 8 != 0) {
        throw std::invalid_argument("Incorrect buffer length");
    }
}

void XorBlock(unsigned char* dst, const unsigned char* a, const unsigned char* b) {
    for (int i = 0; i < 8; ++i) {
        dst[i] = static_cast<unsigned char>(a[i] ^ b[i]);
    }
}

}  // namespace

BlowfishCipher::BlowfishCipher(const unsigned char* key, unsigned keyLength, const unsigned char* iv) {
    if (keyLength == 0 || key == nullptr) {
        throw std::invalid_argument("Incorrect key length");
    }
    // Bytes after the 56th are ignored, so two keys that differ only there are the same key.
    const unsigned used = keyLength < kMaxKeyBytes ? keyLength : kMaxKeyBytes;
    // The schedule takes the key bytes cyclically, so a short key repeated to
    // a whole multiple of its length is the same key; that keeps it within
    // Nettle's accepted key sizes.
    std::vector<uint8_t> material(key, key + used);
    // A 3-byte key abc, for example, becomes the 9 bytes abcabcabc when the minimum is 8.
    while (material.size() < BLOWFISH_MIN_KEY_SIZE) {
        material.insert(material.end(), key, key + used);
    }
    blowfish_set_key(&m_ctx, material.size(), material.data());
    std::memset(material.data(), 0, material.size());

    unsigned char zero[8] = {};
    // A missing start vector counts as eight zero bytes.
    BytesToBlock(iv != nullptr ? iv : zero, &m_iv[0], &m_iv[1]);
    m_chain[0] = m_iv[0];
    m_chain[1] = m_iv[1];
}

BlowfishCipher::~BlowfishCipher() { std::memset(&m_ctx, 0, sizeof(m_ctx)); }

// The input and output may be the same buffer: each input block is used before its output replaces
// it. A mode other than CBC or CFB works as ECB.
void BlowfishCipher::Encrypt(const unsigned char* in, unsigned char* out, unsigned n, int mode) {
    CheckLength(n);
    unsigned char chain[8];
    BlockToBytes(m_chain[0], m_chain[1], chain);
    for (unsigned i = 0; i < n; i += 8) {
        unsigned char block[8];
        switch (mode) {
            case kModeCBC:
                XorBlock(block, in + i, chain);
                blowfish_encrypt(&m_ctx, 8, out + i, block);
                std::memcpy(chain, out + i, 8);
                break;
            case kModeCFB:
                // The enciphered chain is the key stream, and the resulting cipher block becomes
                // the next chain.
                blowfish_encrypt(&m_ctx, 8, block, chain);
                XorBlock(out + i, in + i, block);
                std::memcpy(chain, out + i, 8);
                break;
            default:
                blowfish_encrypt(&m_ctx, 8, out + i, in + i);
                break;
        }
    }
}

void BlowfishCipher::Decrypt(const unsigned char* in, unsigned char* out, unsigned n, int mode) {
    CheckLength(n);
    unsigned char chain[8];
    BlockToBytes(m_chain[0], m_chain[1], chain);
    for (unsigned i = 0; i < n; i += 8) {
        // Kept before the output is written, since in and out may be the same.
        unsigned char cipherBlock[8];
        std::memcpy(cipherBlock, in + i, 8);
        unsigned char block[8];
        switch (mode) {
            case kModeCBC:
                blowfish_decrypt(&m_ctx, 8, block, cipherBlock);
                XorBlock(out + i, block, chain);
                // The next block chains on the cipher block, not on the plaintext, so the saved
                // copy is used again here.
                std::memcpy(chain, cipherBlock, 8);
                break;
            case kModeCFB:
                // CFB needs the same key stream as in Encrypt, so the block function runs forwards
                // here too.
                blowfish_encrypt(&m_ctx, 8, block, chain);
                XorBlock(out + i, cipherBlock, block);
                std::memcpy(chain, cipherBlock, 8);
                break;
            default:
                blowfish_decrypt(&m_ctx, 8, out + i, cipherBlock);
                break;
        }
    }
}

void BlowfishCipher::Encrypt(unsigned char* buffer, unsigned n, int mode) { Encrypt(buffer, buffer, n, mode); }

void BlowfishCipher::Decrypt(unsigned char* buffer, unsigned n, int mode) { Decrypt(buffer, buffer, n, mode); }

// Enciphers one pair of words in place, going through bytes because Nettle works on byte strings.
void BlowfishCipher::EncryptBlock(uint32_t* left, uint32_t* right) const {
    unsigned char bytes[8];
    BlockToBytes(*left, *right, bytes);
    blowfish_encrypt(&m_ctx, 8, bytes, bytes);
    BytesToBlock(bytes, left, right);
}

void BlowfishCipher::DecryptBlock(uint32_t* left, uint32_t* right) const {
    unsigned char bytes[8];
    BlockToBytes(*left, *right, bytes);
    blowfish_decrypt(&m_ctx, 8, bytes, bytes);
    BytesToBlock(bytes, left, right);
}

// Both words are big-endian: bytes 01 to 08 give left 0x01020304 and right 0x05060708.
void BlowfishCipher::BytesToBlock(const unsigned char bytes[8], uint32_t* left, uint32_t* right) {
    *left = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
            static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    *right = static_cast<uint32_t>(bytes[4]) << 24 | static_cast<uint32_t>(bytes[5]) << 16 |
             static_cast<uint32_t>(bytes[6]) << 8 | bytes[7];
}

// Undoes BytesToBlock; the shifts run 24, 16, 8, 0, so the highest byte comes first.
void BlowfishCipher::BlockToBytes(uint32_t left, uint32_t right, unsigned char bytes[8]) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(left >> (24 - 8 * i));
        bytes[4 + i] = static_cast<unsigned char>(right >> (24 - 8 * i));
    }
}
