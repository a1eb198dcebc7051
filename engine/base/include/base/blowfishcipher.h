// Blowfish over Nettle's block cipher, with the modes, initial vector and
// error texts the file cipher and its files rely on.
#pragma once

#include <nettle/blowfish.h>

#include <cstdint>

class BlowfishCipher {
public:
    enum Mode { kModeECB = 0, kModeCBC = 1, kModeCFB = 2 };  // any other value acts as ECB

    // Throws std::invalid_argument("Incorrect key length") when keyLength is
    // 0. Only the first 56 key bytes count. A null iv means all zero bytes.
    BlowfishCipher(const unsigned char* key, unsigned keyLength, const unsigned char* iv);
    virtual ~BlowfishCipher();

    BlowfishCipher(const BlowfishCipher&) = delete;
    BlowfishCipher& operator=(const BlowfishCipher&) = delete;

    // n must be a non-zero multiple of 8, else std::invalid_argument
    // ("Incorrect buffer length") is thrown before anything is processed.
    // Every call starts its chain from the initial vector.
    void Encrypt(const unsigned char* in, unsigned char* out, unsigned n, int mode);
    void Decrypt(const unsigned char* in, unsigned char* out, unsigned n, int mode);
    void Encrypt(unsigned char* buffer, unsigned n, int mode);
    void Decrypt(unsigned char* buffer, unsigned n, int mode);

    // One block as two words (byte 0 is the top byte of the left word).
    void EncryptBlock(uint32_t* left, uint32_t* right) const;
    void DecryptBlock(uint32_t* left, uint32_t* right) const;
    static void BytesToBlock(const unsigned char bytes[8], uint32_t* left, uint32_t* right);
    static void BlockToBytes(uint32_t left, uint32_t right, unsigned char bytes[8]);

private:
    uint32_t m_iv[2];
    uint32_t m_chain[2];
    struct blowfish_ctx m_ctx;
};
