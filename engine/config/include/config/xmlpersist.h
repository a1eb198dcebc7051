// The settings store in "config.xml" beside the program:
//   <Root><Section><Value>text</Value>...</Section>...</Root>
// Changes reach the file when a section is closed; the file is replaced
// whole through a temporary file and a rename.
#pragma once

#include <tinyxml.h>

#include <string>

#include "config/settingspersist.h"

class CXmlPersist : public CSettingsPersist {
public:
    // The file "config.xml" in the program's folder.
    CXmlPersist();
    // Another file (UTF-16 path).
    explicit CXmlPersist(const std::u16string& filePath);
    ~CXmlPersist() override;
    CXmlPersist(const CXmlPersist&) = delete;
    CXmlPersist& operator=(const CXmlPersist&) = delete;

    // Ignores its arguments; (re)loads the file, adding the declaration and
    // the "Root" element when missing. 1 when the root exists.
    int Init(const char16_t* group, const char16_t* product) override;
    int CreateKey(const char16_t* section) override;
    int OpenKey(const char16_t* section) override;
    void CloseKey() override;
    void Release() override;

    using CSettingsPersist::ReadStringValueA;
    using CSettingsPersist::ReadStringValueW;
    int ReadStringValueW(const char16_t* name, char16_t* buffer, DWORD* length) override;
    int ReadStringValueA(const char16_t* name, char* buffer, DWORD* length) override;
    void WriteStringValueW(const char16_t* name, const char16_t* text) override;
    void WriteStringValueA(const char16_t* name, const char* text) override;

    // Numbers are kept as decimal text.
    int ReadNumberValue(const char16_t* name, DWORD& value) override;
    void WriteNumberValue(const char16_t* name, DWORD value) override;

    // Passwords are kept enciphered, as hexadecimal text marked enc="3des";
    // an unmarked value is read as a plain text written by older clients.
    int ReadPassword(const char16_t* name, std::string& text) override;
    void WritePassword(const char16_t* name, const char* text) override;

    // This store has no binary values.
    int ReadBinaryValue(const char16_t* name, unsigned char* buffer, DWORD* length);
    void WriteBinaryValue(const char16_t* name, const unsigned char* data, DWORD length);

    int DeleteValue(const char16_t* name) override;

    const std::string& FilePath() const { return m_path; }

private:
    int Open(const char16_t* section, bool create);
    // The element of value `name` in the current section, or null.
    TiXmlElement* ValueElement(const char16_t* name, std::string* utf8Name = nullptr) const;
    bool Save();

    std::string m_path;  // UTF-8
    TiXmlDocument m_doc;
    TiXmlElement* m_root = nullptr;
    TiXmlElement* m_section = nullptr;
    int m_changed = 0;
};
