/*
 * Holds the password key common to the stores and the text reads that return string objects. The
 * constructor loads the default key into the cipher, and each later key change rekeys it at once.
 * The string reads go through a stack buffer to the store's own virtual read.
 */
#include "config/settingspersist.h"

#include <cstring>

CSettingsPersist::CSettingsPersist() { ResetPasswordKey(); }

CSettingsPersist::~CSettingsPersist() { explicit_bzero(m_passwordKey, sizeof(m_passwordKey)); }

bool CSettingsPersist::SetPasswordKeyText(const char* text) {
    unsigned char key[CPasswordCipher::kKeySize];
    // Parsed into a temporary, so a malformed text leaves the key in force unchanged.
    const bool ok = CPasswordCipher::ParseKeyText(text, key);
    if (ok) {
        std::memcpy(m_passwordKey, key, sizeof(key));
        KeyPasswordCipher();
    }
    explicit_bzero(key, sizeof(key));
    return ok;
}

void CSettingsPersist::ResetPasswordKey() {
    std::memcpy(m_passwordKey, CPasswordCipher::DefaultKey(), sizeof(m_passwordKey));
    KeyPasswordCipher();
}

int CSettingsPersist::ReadStringValueW(const char16_t* name, std::u16string& text) {
    char16_t buffer[kTextBufferUnits];
    DWORD length = kTextBufferUnits;
    if (!ReadStringValueW(name, buffer, &length)) return 0;
    text = buffer;
    return 1;
}

int CSettingsPersist::ReadStringValueA(const char16_t* name, std::string& text) {
    char buffer[kTextBufferUnits];
    DWORD length = kTextBufferUnits;
    if (!ReadStringValueA(name, buffer, &length)) return 0;
    text = buffer;
    return 1;
}
