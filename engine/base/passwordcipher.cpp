/*
 * Enciphers short texts with two-key triple DES, one independent 8-byte block at a time, and turns
 * them back. The key schedule in m_context is set by a constructor or SetKey and only read
 * afterwards, so both directions depend on the same key being set.
 */
#include "base/passwordcipher.h"

#include <cstring>

#include "base/textconv.h"

namespace {

// The library's key table: K1 then K2. Passwords already in users' settings
// were written with it, so it stays the default.
constexpr unsigned char kDefaultKey[CPasswordCipher::kKeySize] = {0x79, 0xC0, 0xCA, 0x5E, 0xFC, 0xD4, 0x0D, 0x08,
                                                                  0x9C, 0x42, 0x49, 0xA8, 0xD5, 0x19, 0x7C, 0x5A};
// The same bytes as kDefaultKey in hex; the two must change together.
constexpr char kDefaultKeyText[] = "79C0CA5EFCD40D089C4249A8D5197C5A";

}  // namespace

const unsigned char* CPasswordCipher::DefaultKey() { return kDefaultKey; }

const char* CPasswordCipher::DefaultKeyText() { return kDefaultKeyText; }

CPasswordCipher::CPasswordCipher() { SetKey(kDefaultKey); }

CPasswordCipher::CPasswordCipher(const unsigned char key[kKeySize]) { SetKey(key); }

CPasswordCipher::~CPasswordCipher() { explicit_bzero(&m_context, sizeof(m_context)); }

void CPasswordCipher::SetKey(const unsigned char key[kKeySize]) {
    std::memset(&m_context, 0, sizeof(m_context));
    TripleDesSetKey2(&m_context, key, key + 8);
}

bool CPasswordCipher::ParseKeyText(const char* text, unsigned char key[kKeySize]) {
    return text != nullptr && std::strlen(text) == kKeySize * 2 && HexToBytes(text, kKeySize, key);
}

// A malformed text leaves the current key in force; the local copy is wiped either way.
bool CPasswordCipher::SetKeyText(const char* text) {
    unsigned char key[kKeySize];
    const bool ok = ParseKeyText(text, key);
    if (ok) SetKey(key);
    explicit_bzero(key, sizeof(key));
    return ok;
}

std::vector<unsigned char> CPasswordCipher::Encipher(const char* text) const {
    const size_t n = text == nullptr ? 0 : std::strlen(text);
    // Rounds up to whole blocks: 9 characters give 16 bytes, 8 give 8, and empty or null text
    // gives none.
    std::vector<unsigned char> out((n + 7) / 8 * 8);
    for (size_t i = 0; i < n; i += 8) {
        // Zero filling pads the last block, and Decipher relies on it to find the end.
        unsigned char block[8] = {};
        std::memcpy(block, text + i, n - i < 8 ? n - i : 8);
        TripleDesEncryptBlock(&m_context, block, out.data() + i);
    }
    return out;
}

std::string CPasswordCipher::Decipher(const unsigned char* data, size_t length) const {
    std::string text;
    if (data == nullptr) {
        return text;
    }
    for (size_t i = 0; i < length; i += 8) {
        unsigned char block[8] = {};
        unsigned char plain[8];
        std::memcpy(block, data + i, length - i < 8 ? length - i : 8);
        TripleDesDecryptBlock(&m_context, block, plain);
        for (unsigned char c : plain) {
            // The first zero byte is padding and ends the text. A text that filled its last block
            // has none and ends with the data.
            if (c == 0) {
                return text;
            }
            text.push_back(static_cast<char>(c));
        }
    }
    return text;
}
