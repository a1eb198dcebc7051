// The password cipher of the settings store: two-key Triple DES in ECB blocks
// of 8 bytes, zero padded. The key has a built-in default that stored
// passwords were written with; it can be replaced from a setting so that a
// deployment need not rely on the value compiled into every client.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/tripledes.h"

class CPasswordCipher {
public:
    static constexpr size_t kKeySize = 16;  // K1 then K2

    // The built-in key and its text form (32 upper-case hexadecimal digits).
    static const unsigned char* DefaultKey();
    static const char* DefaultKeyText();

    // Keyed with the built-in default.
    CPasswordCipher();
    explicit CPasswordCipher(const unsigned char key[kKeySize]);
    CPasswordCipher(const CPasswordCipher&) = default;
    CPasswordCipher& operator=(const CPasswordCipher&) = default;
    // The key schedule is a secret: wiped so it does not linger in freed memory.
    ~CPasswordCipher();

    // A key's text form: exactly 32 hexadecimal digits; false for anything
    // else (`key` may then hold part of it and is to be wiped).
    static bool ParseKeyText(const char* text, unsigned char key[kKeySize]);

    void SetKey(const unsigned char key[kKeySize]);
    // Accepts exactly 32 hexadecimal digits; anything else leaves the key as
    // it was and returns false.
    bool SetKeyText(const char* text);

    // The text's bytes without its NUL, enciphered: ceil(n / 8) * 8 bytes;
    // an empty or null text gives no bytes.
    std::vector<unsigned char> Encipher(const char* text) const;
    // Deciphers ceil(length / 8) blocks (a short last block is zero padded)
    // and returns the text up to the first zero byte.
    std::string Decipher(const unsigned char* data, size_t length) const;

    const TripleDesContext& Context() const { return m_context; }

private:
    TripleDesContext m_context;
};
