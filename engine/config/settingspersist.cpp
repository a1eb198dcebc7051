#include "config/settingspersist.h"

#include <cstring>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

CSettingsPersist::CSettingsPersist() { ResetPasswordKey(); }

bool CSettingsPersist::SetPasswordKeyText(const char* text) {
    if (text == nullptr || std::strlen(text) != CPasswordCipher::kKeySize * 2) return false;
    unsigned char key[CPasswordCipher::kKeySize];
    for (size_t i = 0; i < CPasswordCipher::kKeySize; ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        key[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    std::memcpy(m_passwordKey, key, sizeof(key));
    std::memset(key, 0, sizeof(key));
    KeyPasswordCipher();
    return true;
}

void CSettingsPersist::ResetPasswordKey() {
    std::memcpy(m_passwordKey, CPasswordCipher::DefaultKey(), sizeof(m_passwordKey));
    KeyPasswordCipher();
}
