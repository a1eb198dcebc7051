/*
 * Keeps the whole settings file as a document in memory and works on one section element of it at
 * a time. Init loads the file or starts an empty document, Open selects a section, and the write
 * methods change only the document and set m_changed. CloseKey then saves the complete document if
 * anything changed. Without a successful Init there is no root, and no section opens.
 */
#include "config/xmlpersist.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "base/pathhelpers.h"
#include "base/textconv.h"
#include "base/xmlhelpers.h"
#include "base/xmlparse.h"
#include "config/configtrace.h"
#include "platform/filesave.h"

namespace {

// A settings file larger than this is not one this store wrote.
constexpr std::streamoff kMaxFileBytes = 8 << 20;
constexpr char kCipherMark[] = "3des";

std::string ToUtf8(const std::u16string& text) {
    if (text.empty()) return std::string();
    // A UTF-16 unit takes at most 3 bytes in UTF-8; a surrogate pair takes 4 for its two units.
    std::vector<char> buffer(text.size() * 3 + 2);
    if (WideToUtf8(text.c_str(), buffer.data(), static_cast<int>(buffer.size())) == 0) return std::string();
    return buffer.data();
}

// Section and value names become element names: plain ASCII names only, so
// no text can change the document's structure.
bool ElementName(const char16_t* name, std::string& out) {
    if (name == nullptr || name[0] == 0) return false;
    out.clear();
    for (const char16_t* p = name; *p != 0; ++p) {
        const char16_t c = *p;
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        // Digits, "-" and "." are accepted only after the first character, as XML names require:
        // "a-1" passes, "1a" does not.
        if (!letter && !(other && p != name)) return false;
        if (out.size() >= 255) return false;
        out += static_cast<char>(c);
    }
    return true;
}

// The text of a value element ("" when it has none); null when the element
// is missing or holds anything but text.
const char* ElementText(const TiXmlElement* element) {
    if (element == nullptr) return nullptr;
    const TiXmlNode* first = element->FirstChild();
    if (first == nullptr) return "";
    // The text returned belongs to the document, so it must not be used after the element is
    // changed or removed.
    const TiXmlText* text = first->ToText();
    return text != nullptr ? text->Value() : nullptr;
}

// A stored text into a caller's buffer of `size` units through `convert`.
template <class Char>
bool ConvertText(const char* text, Char* buffer, DWORD size, int (*convert)(const char*, Char*, int)) {
    if (text == nullptr) return false;
    // The converters' 0 means failure here, so an empty text is handled without calling them.
    if (text[0] == 0) {
        buffer[0] = 0;
        return true;
    }
    return convert(text, buffer, static_cast<int>(size)) != 0;
}

}  // namespace

CXmlPersist::CXmlPersist() : CXmlPersist(std::u16string(GetModuleDirectory(nullptr)) + u"config.xml") {}

CXmlPersist::CXmlPersist(const std::u16string& filePath) : m_path(ToUtf8(filePath)) {}

// Changes in a section that is still open are saved on the way.
CXmlPersist::~CXmlPersist() { Release(); }

int CXmlPersist::Init(const char16_t*, const char16_t*) {
    // Saves what an open section still holds before the file is read again, and drops the old
    // element pointers.
    Release();
    KeyPasswordCipher();
    bool loaded = false;
    std::ifstream in(m_path, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0);
        // tellg gives -1 when it fails, which must not reach the vector's size.
        if (size >= 0 && size <= kMaxFileBytes) {
            // Read into a block of the file's exact size; the parser reads a
            // terminated copy of it.
            std::vector<char> text(static_cast<size_t>(size));
            if (in.read(text.data(), size)) loaded = XmlParseDocument(m_doc, text.data(), text.size());
        }
        if (!loaded)
            ConfigTrace(ConfigTraceLevel::Warning, "settings file %s is damaged; starting afresh", m_path.c_str());
    }
    if (!loaded) {
        // Clears whatever a failed parse may have left. The new document is only marked as changed
        // here; it reaches the disk when a section is next closed.
        m_doc.Clear();
        m_doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
        m_changed = 1;
    }
    m_root = m_doc.FirstChildElement("Root");
    if (m_root == nullptr) {
        // InsertEndChild stores a copy of the temporary element and returns that copy, so the
        // pointer has to come from its result.
        TiXmlNode* node = m_doc.InsertEndChild(TiXmlElement("Root"));
        m_root = node != nullptr ? node->ToElement() : nullptr;
        m_changed = 1;
    }
    return m_root != nullptr ? 1 : 0;
}

int CXmlPersist::Open(const char16_t* section, bool create) {
    if (section == nullptr || m_root == nullptr) return 0;
    // Runs before the name is checked, so an unusable name still saves and closes the previous
    // section. A null section or a missing root returns earlier and leaves it open.
    CloseKey();
    std::string name;
    if (!ElementName(section, name)) return 0;
    m_section = m_root->FirstChildElement(name.c_str());
    if (m_section == nullptr && create) {
        TiXmlNode* node = m_root->InsertEndChild(TiXmlElement(name.c_str()));
        m_section = node != nullptr ? node->ToElement() : nullptr;
        // Even a section that receives no values is written out when it closes.
        m_changed = 1;
    }
    return m_section != nullptr ? 1 : 0;
}

int CXmlPersist::CreateKey(const char16_t* section) { return Open(section, true); }

int CXmlPersist::OpenKey(const char16_t* section) { return Open(section, false); }

void CXmlPersist::CloseKey() {
    // Saving needs an open section as well as a change, so a second close does nothing.
    if (m_section != nullptr && m_changed) {
        if (Save()) {
            // The flag is reset only after a successful save; after a failure the next section to
            // close tries again with the document still in memory.
            m_changed = 0;
        } else {
            ConfigTrace(ConfigTraceLevel::Error, "settings file %s could not be written", m_path.c_str());
        }
    }
    m_section = nullptr;
}

void CXmlPersist::Release() {
    // Has to come before Clear, which would leave an empty document to save. Clear also frees the
    // elements, so both pointers are nulled after it.
    CloseKey();
    m_doc.Clear();
    m_root = nullptr;
    m_section = nullptr;
    m_changed = 0;
}

bool CXmlPersist::Save() {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    // Prints the whole document, so changes from an earlier failed save go out with it.
    m_doc.Accept(&printer);
    return platform::ReplaceFileContents(m_path, printer.Str());
}

TiXmlElement* CXmlPersist::ValueElement(const char16_t* name, std::string* utf8Name) const {
    std::string element;
    if (m_section == nullptr || !ElementName(name, element)) return nullptr;
    if (utf8Name != nullptr) *utf8Name = element;
    // If a name occurs more than once in the section, the first element is the one used.
    return m_section->FirstChildElement(element.c_str());
}

// On success *length counts the terminator in bytes, as if the text were stored in UTF-16: "abc"
// gives 8.
int CXmlPersist::ReadStringValueW(const char16_t* name, char16_t* buffer, DWORD* length) {
    if (buffer == nullptr || length == nullptr || *length == 0) return 0;
    if (!ConvertText(ElementText(ValueElement(name)), buffer, *length, Utf8ToWide)) return 0;
    *length = static_cast<DWORD>((WideLength(buffer) + 1) * sizeof(char16_t));
    return 1;
}

// Here *length is the size of the converted text with its terminator: "abc" gives 4.
int CXmlPersist::ReadStringValueA(const char16_t* name, char* buffer, DWORD* length) {
    if (buffer == nullptr || length == nullptr || *length == 0) return 0;
    if (!ConvertText(ElementText(ValueElement(name)), buffer, *length, Utf8ToAnsi)) return 0;
    *length = static_cast<DWORD>(std::strlen(buffer) + 1);
    return 1;
}

void CXmlPersist::WriteStringValueW(const char16_t* name, const char16_t* text) {
    std::string element;
    // The name is checked before the document is touched, so an unusable one neither adds an
    // element nor causes a save.
    if (text == nullptr || m_section == nullptr || !ElementName(name, element)) return;
    XmlSetTextW(m_section, element.c_str(), text);
    m_changed = 1;
}

void CXmlPersist::WriteStringValueA(const char16_t* name, const char* text) {
    std::string element;
    if (text == nullptr || m_section == nullptr || !ElementName(name, element)) return;
    XmlSetTextA(m_section, element.c_str(), text);
    m_changed = 1;
}

int CXmlPersist::ReadNumberValue(const char16_t* name, DWORD& value) {
    const char* text = ElementText(ValueElement(name));
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. Leading zeros count
    // towards the ten.
    if (text == nullptr || text[0] == 0 || std::strlen(text) > 10) return 0;
    unsigned long long number = 0;
    for (const char* p = text; *p != 0; ++p) {
        // Signs, blanks and any other non-digit make the read fail, and the caller's value stays
        // as it was.
        if (*p < '0' || *p > '9') return 0;
        number = number * 10 + static_cast<unsigned>(*p - '0');
    }
    // Ten digits can still exceed a DWORD: 9999999999 is refused here.
    if (number > 0xFFFFFFFFull) return 0;
    value = static_cast<DWORD>(number);
    return 1;
}

void CXmlPersist::WriteNumberValue(const char16_t* name, DWORD value) {
    std::string element;
    if (m_section == nullptr || !ElementName(name, element)) return;
    XmlSetText(m_section, element.c_str(), std::to_string(value).c_str());
    m_changed = 1;
}

int CXmlPersist::ReadPassword(const char16_t* name, std::string& text) {
    const TiXmlElement* element = ValueElement(name);
    if (element == nullptr) return 0;
    const char* value = ElementText(element);
    if (value == nullptr) return 0;
    const char* mark = element->Attribute("enc");
    // The ordinary text read applies, so such a password is converted from UTF-8 and limited to
    // 259 bytes.
    if (mark == nullptr) return ReadStringValueA(name, text);
    // An unknown mark fails, so enciphered digits are not handed out as a password.
    if (std::strcmp(mark, kCipherMark) != 0) return 0;
    const size_t digits = std::strlen(value);
    // 16 digits are 8 bytes, one 3DES block, so a partial block is refused. The upper bound is 512
    // digits, or 256 bytes.
    if (digits % 16 != 0 || digits / 2 > kMaxPasswordBytes) return 0;
    std::vector<unsigned char> bytes(digits / 2);
    const bool read = HexToBytes(value, bytes.size(), bytes.data());
    if (read) text = m_cipher.Decipher(bytes.data(), bytes.size());
    std::fill(bytes.begin(), bytes.end(), 0);
    return read ? 1 : 0;
}

void CXmlPersist::WritePassword(const char16_t* name, const char* text) {
    std::string element;
    if (text == nullptr || m_section == nullptr || !ElementName(name, element)) return;
    std::string hex;
    // A password that is too long leaves hex empty, and the write below then replaces the older
    // password with an empty value.
    if (std::strlen(text) > kMaxPasswordBytes) {
        ConfigTrace(ConfigTraceLevel::Warning, "a password longer than %zu bytes is not stored", kMaxPasswordBytes);
    } else {
        const std::vector<unsigned char> bytes = m_cipher.Encipher(text);
        hex = BytesToHex(bytes.data(), bytes.size(), true);
    }
    XmlSetText(m_section, element.c_str(), hex.c_str());
    // The element is looked up again to receive its mark. Without the mark ReadPassword would
    // return the hexadecimal digits as a plain password.
    if (TiXmlElement* written = m_section->FirstChildElement(element.c_str())) {
        written->SetAttribute("enc", kCipherMark);
    }
    m_changed = 1;
}

int CXmlPersist::ReadBinaryValue(const char16_t*, unsigned char*, DWORD*) { return 0; }

void CXmlPersist::WriteBinaryValue(const char16_t*, const unsigned char*, DWORD) {}

int CXmlPersist::DeleteValue(const char16_t* name) {
    TiXmlElement* element = ValueElement(name);
    if (element == nullptr) return 0;
    // RemoveChild also frees the element, so the pointer is dead afterwards. The file keeps the
    // value until the section is closed and saved.
    m_section->RemoveChild(element);
    m_changed = 1;
    return 1;
}
