/*
 * Keeps at most one registry key open and moves typed values between it and the caller's buffers.
 * Init supplies the names that Open builds the key path from, so it has to run before a section is
 * opened. Opening a section closes the one before; reads fail and writes do nothing while no key
 * is open. Both text reads pass through ReadText, and passwords travel through the binary methods
 * on either side of the cipher.
 */
#include "config/regpersist.h"

#include <cstring>
#include <vector>

#include "base/textconv.h"
#include "config/configtrace.h"

using namespace platform;

namespace {

// OpenKey asks for the same rights as CreateKey, so a section the user may read but not write does
// not open. Writing and deleting values need KEY_SET_VALUE.
constexpr REGSAM kAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
// The stored form of a password is read through a buffer of this size; at
// most 256 bytes of it are meaningful.
constexpr DWORD kPasswordBufferBytes = 260;

std::u16string OrEmpty(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

}  // namespace

// The handle moves instead of being shared, so that only one object closes it. m_key is mutable
// because the source arrives as const.
CRegPersist::CRegPersist(const CRegPersist& other)
    : CSettingsPersist(other), m_key(other.m_key), m_group(other.m_group), m_product(other.m_product) {
    other.m_key = nullptr;
}

CRegPersist& CRegPersist::operator=(const CRegPersist& other) {
    // Without this test a self-assignment would null the handle it had just taken and lose the
    // open key.
    if (this == &other) return *this;
    // The target's own key has to be closed before its handle is overwritten, or it would leak.
    if (m_key != other.m_key) CloseKey();
    CSettingsPersist::operator=(other);
    m_key = other.m_key;
    other.m_key = nullptr;
    m_group = other.m_group;
    m_product = other.m_product;
    return *this;
}

CRegPersist::~CRegPersist() { CloseKey(); }

int CRegPersist::Init(const char16_t* group, const char16_t* product) {
    m_group = OrEmpty(group);
    m_product = OrEmpty(product);
    KeyPasswordCipher();
    return 1;
}

int CRegPersist::Open(const char16_t* section, bool create) {
    if (section == nullptr) return 0;
    // Closing comes before the path check and the open call, so a failure there leaves no section
    // open. A null section returns earlier and keeps the current one.
    CloseKey();
    const std::u16string path = u"SOFTWARE\\" + m_group + u"\\" + m_product + u"\\" + section;
    // The limit covers the whole path. "SOFTWARE\" and the two other separators take 11
    // characters, which leaves 248 for group, product and section together.
    if (path.size() > kMaxKeyPathChars) {
        ConfigTrace(ConfigTraceLevel::Warning, "settings key path longer than %zu characters is not used",
                    kMaxKeyPathChars);
        return 0;
    }
    HKEY key = nullptr;
    const LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), kAccess, &key, nullptr)
                           : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), kAccess, &key);
    if (rc != ERROR_SUCCESS) {
        // A missing section is an ordinary answer to OpenKey, so only a failed creation is traced.
        if (create) ConfigTrace(ConfigTraceLevel::Warning, "settings section cannot be created (error %d)", rc);
        return 0;
    }
    m_key = key;
    return 1;
}

int CRegPersist::CreateKey(const char16_t* section) { return Open(section, true); }

int CRegPersist::OpenKey(const char16_t* section) { return Open(section, false); }

void CRegPersist::CloseKey() {
    if (m_key == nullptr) return;
    const LONG rc = RegCloseKey(m_key);
    // Cleared whatever the result, so that the destructor or the next Open does not close the same
    // handle twice.
    m_key = nullptr;
    if (rc != ERROR_SUCCESS)
        ConfigTrace(ConfigTraceLevel::Error, "settings section could not be written (error %d)", rc);
}

void CRegPersist::Release() { CloseKey(); }

long CRegPersist::ReadText(const char16_t* name, char16_t* buffer, DWORD units) {
    if (m_key == nullptr || buffer == nullptr || units == 0) return -1;
    // Sized to the caller's buffer, so a longer value makes the query fail instead of being cut.
    // With 260 units that is 520 bytes: 259 characters and the terminator.
    std::vector<BYTE> bytes(static_cast<size_t>(units) * 2);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(bytes.size());
    if (RegQueryValueExW(m_key, name, &type, bytes.data(), &size) != ERROR_SUCCESS) return -1;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return -1;
    if (size % 2 != 0) return -1;
    const size_t count = size / 2;
    std::vector<char16_t> text(count);
    // Units are put together low byte first, matching the order WriteStringValueW stores them in.
    for (size_t i = 0; i < count; ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    // A value of zero bytes counts as an empty text, not as a failure, although it has no
    // terminator.
    if (count == 0) {
        buffer[0] = 0;
        return 0;
    }
    // A text must carry its terminator (two for a multi-text); the first
    // text is the value.
    const size_t terminators = type == REG_MULTI_SZ ? 2 : 1;
    if (count < terminators) return -1;
    // The scan for the first NUL below relies on this check to stop inside the vector. A
    // multi-text of "a", NUL, "b", NUL, NUL has 5 units; units 3 and 4 must be zero, and the value
    // read is "a".
    for (size_t i = count - terminators; i < count; ++i) {
        if (text[i] != 0) return -1;
    }
    size_t length = 0;
    while (text[length] != 0) ++length;
    if (length >= units) return -1;
    std::memcpy(buffer, text.data(), length * sizeof(char16_t));
    buffer[length] = 0;
    // The size is that of the whole stored value with its terminators: "ab" as REG_SZ gives 6.
    return static_cast<long>(size);
}

int CRegPersist::ReadStringValueW(const char16_t* name, char16_t* buffer, DWORD* length) {
    if (buffer == nullptr || length == nullptr || *length == 0) return 0;
    const long size = ReadText(name, buffer, *length);
    if (size < 0) return 0;
    *length = static_cast<DWORD>(size);
    return 1;
}

// Reads through a fixed wide buffer, so a text above 259 characters fails however large the
// caller's buffer is. On success *length is the UTF-16 size in the registry, not the size of the
// converted text: "abc" gives 8.
int CRegPersist::ReadStringValueA(const char16_t* name, char* buffer, DWORD* length) {
    if (buffer == nullptr || length == nullptr || *length == 0) return 0;
    char16_t wide[kTextBufferUnits];
    const long size = ReadText(name, wide, kTextBufferUnits);
    if (size < 0) return 0;
    // Counts characters only; a text whose characters take several bytes each may still not fit,
    // which is left to the conversion to report.
    if (static_cast<DWORD>(WideLength(wide)) >= *length) return 0;
    // A conversion result of 0 is taken as failure, so the empty text is settled before
    // converting.
    if (wide[0] == 0) {
        buffer[0] = 0;
    } else if (WideToAnsi(wide, buffer, static_cast<int>(*length)) == 0) {
        return 0;
    }
    *length = static_cast<DWORD>(size);
    return 1;
}

void CRegPersist::WriteStringValueW(const char16_t* name, const char16_t* text) {
    if (m_key == nullptr || text == nullptr) return;
    // The terminator is stored with the text because ReadText refuses a value without one.
    const size_t units = static_cast<size_t>(WideLength(text)) + 1;
    std::vector<BYTE> bytes(units * 2);
    for (size_t i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    RegSetValueExW(m_key, name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void CRegPersist::WriteStringValueA(const char16_t* name, const char* text) {
    if (text == nullptr) return;
    // An empty text is stored as such, while a null one leaves the stored value untouched.
    if (text[0] == 0) {
        WriteStringValueW(name, u"");
        return;
    }
    std::vector<char16_t> wide(std::strlen(text) + 2);
    if (AnsiToWide(text, wide.data(), static_cast<int>(wide.size())) == 0) return;
    WriteStringValueW(name, wide.data());
}

int CRegPersist::ReadBinaryValue(const char16_t* name, unsigned char* buffer, DWORD* length) {
    if (buffer == nullptr || length == nullptr || *length == 0 || m_key == nullptr) return 0;
    // Zeroed before the query, so the caller's old contents are gone even when the read fails.
    std::memset(buffer, 0, *length);
    DWORD size = *length;
    if (RegQueryValueExW(m_key, name, nullptr, buffer, &size) != ERROR_SUCCESS) return 0;
    *length = size;
    return 1;
}

void CRegPersist::WriteBinaryValue(const char16_t* name, const unsigned char* data, DWORD length) {
    if (m_key == nullptr) return;
    // Null data stores an empty value whatever the length says; WritePassword uses this to
    // overwrite an old password.
    RegSetValueExW(m_key, name, REG_BINARY, data, data != nullptr ? length : 0);
}

int CRegPersist::ReadNumberValue(const char16_t* name, DWORD& value) {
    if (m_key == nullptr) return 0;
    // Starts as zeros so that a REG_DWORD stored with fewer than 4 bytes is zero-extended: the
    // single byte 5 reads as 5. A value of more than 4 bytes fails in the query.
    BYTE bytes[4] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(bytes);
    if (RegQueryValueExW(m_key, name, &type, bytes, &size) != ERROR_SUCCESS) return 0;
    if (type != REG_DWORD || size == 0) return 0;
    value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
            static_cast<DWORD>(bytes[3]) << 24;
    return 1;
}

void CRegPersist::WriteNumberValue(const char16_t* name, DWORD value) {
    if (m_key == nullptr) return;
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    RegSetValueExW(m_key, name, REG_DWORD, bytes, sizeof(bytes));
}

int CRegPersist::ReadPassword(const char16_t* name, std::string& text) {
    if (m_key == nullptr) return 0;
    // Only a binary value is a password this store wrote.
    DWORD type = REG_NONE;
    if (RegQueryValueExW(m_key, name, &type, nullptr, nullptr) != ERROR_SUCCESS || type != REG_BINARY) return 0;
    unsigned char buffer[kPasswordBufferBytes];
    DWORD size = sizeof(buffer);
    if (!ReadBinaryValue(name, buffer, &size)) return 0;
    // The buffer is 4 bytes larger than the limit, so values of 257 to 260 bytes arrive here and
    // are refused; longer ones have already failed in ReadBinaryValue.
    if (size > kMaxPasswordBytes) return 0;
    text = m_cipher.Decipher(buffer, size);
    std::memset(buffer, 0, sizeof(buffer));
    return 1;
}

void CRegPersist::WritePassword(const char16_t* name, const char* text) {
    if (text == nullptr || m_key == nullptr) return;
    if (std::strlen(text) > kMaxPasswordBytes) {
        // Never leave an older password behind in its place.
        ConfigTrace(ConfigTraceLevel::Warning, "a password longer than %zu bytes is not stored", kMaxPasswordBytes);
        WriteBinaryValue(name, nullptr, 0);
        return;
    }
    std::vector<unsigned char> data = m_cipher.Encipher(text);
    WriteBinaryValue(name, data.data(), static_cast<DWORD>(data.size()));
}

// Returns 0 both when no section is open and when the value cannot be deleted, for example because
// it does not exist.
int CRegPersist::DeleteValue(const char16_t* name) {
    if (m_key == nullptr) return 0;
    return RegDeleteValueW(m_key, name) == ERROR_SUCCESS ? 1 : 0;
}
