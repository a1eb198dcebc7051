// The settings store in the per-user registry: one key per section under
// "SOFTWARE\<group>\<product>\<section>". Numbers are REG_DWORD, texts REG_SZ
// (8-bit texts converted to UTF-16), passwords REG_BINARY enciphered with the
// password cipher.
#pragma once

#include <string>

#include "config/settingspersist.h"
#include "platform/registry.h"

class CRegPersist : public CSettingsPersist {
public:
    static constexpr size_t kMaxKeyPathChars = 259;

    CRegPersist() = default;
    // A copy takes over the open key: the source has none afterwards.
    CRegPersist(const CRegPersist& other);
    CRegPersist& operator=(const CRegPersist& other);
    ~CRegPersist() override;

    // Stores the location names (null as empty) and keys the password cipher.
    int Init(const char16_t* group, const char16_t* product) override;
    int CreateKey(const char16_t* section) override;
    int OpenKey(const char16_t* section) override;
    void CloseKey() override;
    void Release() override;
    bool IsKeyOpen() const { return m_key != nullptr; }

    using CSettingsPersist::ReadStringValueA;
    using CSettingsPersist::ReadStringValueW;
    int ReadStringValueW(const char16_t* name, char16_t* buffer, DWORD* length) override;
    int ReadStringValueA(const char16_t* name, char* buffer, DWORD* length) override;
    void WriteStringValueW(const char16_t* name, const char16_t* text) override;
    void WriteStringValueA(const char16_t* name, const char* text) override;

    // The buffer is zeroed, then the value (of any type) read into it; a
    // value larger than the buffer fails. *length receives its size.
    int ReadBinaryValue(const char16_t* name, unsigned char* buffer, DWORD* length);
    void WriteBinaryValue(const char16_t* name, const unsigned char* data, DWORD length);

    int ReadNumberValue(const char16_t* name, DWORD& value) override;
    void WriteNumberValue(const char16_t* name, DWORD value) override;

    int ReadPassword(const char16_t* name, std::string& text) override;
    void WritePassword(const char16_t* name, const char* text) override;

    int DeleteValue(const char16_t* name) override;

private:
    int Open(const char16_t* section, bool create);
    // Reads a REG_SZ / REG_EXPAND_SZ / REG_MULTI_SZ value into `buffer` of
    // `units` characters; the stored size in bytes, or -1 when it is absent.
    long ReadText(const char16_t* name, char16_t* buffer, DWORD units);

    mutable platform::HKEY m_key = nullptr;
    std::u16string m_group;
    std::u16string m_product;
};
