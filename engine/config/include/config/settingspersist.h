// What the configuration needs of a settings store: sections holding named
// values, one section open at a time. The registry store (CRegPersist) and
// the XML file store (CXmlPersist) both offer it, so every section codec of
// the configuration runs over either.
#pragma once

#include <string>

#include "base/passwordcipher.h"
#include "platform/wintypes.h"

class CSettingsPersist {
public:
    // Passwords above this length are not stored: their enciphered form
    // must fit the 256 meaningful bytes of a stored password.
    static constexpr size_t kMaxPasswordBytes = 256;
    // Texts are read through buffers of this many units (259 characters and a NUL).
    static constexpr DWORD kTextBufferUnits = 260;

    CSettingsPersist();
    CSettingsPersist(const CSettingsPersist&) = default;
    CSettingsPersist& operator=(const CSettingsPersist&) = default;
    virtual ~CSettingsPersist();

    virtual int Init(const char16_t* group, const char16_t* product) = 0;
    // Opens the section, creating it when missing; closes the section open before.
    virtual int CreateKey(const char16_t* section) = 0;
    // Opens an existing section; 0 when it does not exist.
    virtual int OpenKey(const char16_t* section) = 0;
    virtual void CloseKey() = 0;
    virtual void Release() = 0;

    // *length: the buffer's size in characters; on success the stored size in bytes.
    virtual int ReadStringValueW(const char16_t* name, char16_t* buffer, DWORD* length) = 0;
    // *length: the buffer's size in bytes; on success the stored size in bytes.
    virtual int ReadStringValueA(const char16_t* name, char* buffer, DWORD* length) = 0;
    // Reads replace the text only on success.
    int ReadStringValueW(const char16_t* name, std::u16string& text);
    int ReadStringValueA(const char16_t* name, std::string& text);
    virtual void WriteStringValueW(const char16_t* name, const char16_t* text) = 0;
    virtual void WriteStringValueA(const char16_t* name, const char* text) = 0;
    // The UTF-16 forms under their other names.
    int ReadStringValue(const char16_t* name, char16_t* buffer, DWORD* length) {
        return ReadStringValueW(name, buffer, length);
    }
    int ReadStringValue(const char16_t* name, std::u16string& text) { return ReadStringValueW(name, text); }
    void WriteStringValue(const char16_t* name, const char16_t* text) { WriteStringValueW(name, text); }
    // A failed read leaves the value unchanged.
    virtual int ReadNumberValue(const char16_t* name, DWORD& value) = 0;
    virtual void WriteNumberValue(const char16_t* name, DWORD value) = 0;
    // Passwords are kept enciphered with the password key.
    virtual int ReadPassword(const char16_t* name, std::string& text) = 0;
    virtual void WritePassword(const char16_t* name, const char* text) = 0;
    // 1 when the value existed and is gone.
    virtual int DeleteValue(const char16_t* name) = 0;

    // The key passwords are enciphered with: 32 hexadecimal digits. The
    // built-in default holds until a deployment setting replaces it.
    bool SetPasswordKeyText(const char* text);
    void ResetPasswordKey();

protected:
    // Keys the cipher from the current password key (Init does this).
    void KeyPasswordCipher() { m_cipher.SetKey(m_passwordKey); }

    CPasswordCipher m_cipher;

private:
    unsigned char m_passwordKey[CPasswordCipher::kKeySize] = {};
};
