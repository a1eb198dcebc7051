/*
 * Builds the session cipher settings by starting from the defaults and overlaying the valid values
 * found in the user's registry key. Each value goes through ReadExact, which either accepts it
 * whole or leaves the default in force. Key bytes pass through stack buffers that are wiped after
 * use.
 */
#include "securitysettings.h"

#include <cstring>

#include "kvtrace.h"
#include "platform/registry.h"
#include "sessionsecurity.h"

namespace {

constexpr const char* kSrc = "sessionmanager/securitysettings";

// True when the value exists with exactly this type and size; `data` is
// written only then. Nothing of the value is ever logged.
bool ReadExact(platform::HKEY key, const char16_t* name, const char* nameText, DWORD type, BYTE* data, DWORD size) {
    DWORD storedType = 0;
    DWORD storedSize = 0;
    // This query asks for type and size alone, so a mismatch is found before any content is read.
    if (platform::RegQueryValueExW(key, name, &storedType, nullptr, &storedSize) != platform::ERROR_SUCCESS)
        return false;
    if (storedType != type || storedSize != size) {
        KVTRACE(kSrc, "Ignored session cipher setting %s,type = %d,size = %d.\n", nameText,
                static_cast<int>(storedType), static_cast<int>(storedSize));
        return false;
    }
    BYTE buffer[16];
    DWORD got = size;
    // Type and size are checked again, since the value may change between the two queries. A size
    // above 16 would not fit the buffer.
    if (size > sizeof(buffer) ||
        platform::RegQueryValueExW(key, name, &storedType, buffer, &got) != platform::ERROR_SUCCESS ||
        storedType != type || got != size) {
        // A failed read may have left key bytes here; explicit_bzero is not optimised away as a
        // plain memset could be.
        explicit_bzero(buffer, sizeof(buffer));
        return false;
    }
    std::memcpy(data, buffer, size);
    explicit_bzero(buffer, sizeof(buffer));
    return true;
}

}  // namespace

const char16_t kSessionSecurityKeyPath[] = u"SOFTWARE\\Velmora\\VelmoraDesktop\\Network";

SessionSecuritySettings DefaultSessionSecuritySettings() {
    SessionSecuritySettings s{};
    s.xorMask = kDefaultSessionXorMask;
    std::memcpy(s.aesKey, kDefaultSessionAesKey, sizeof(s.aesKey));
    s.minSecurityKind = SESSION_SECURITY_NONE;
    return s;
}

SessionSecuritySettings ReadSessionSecuritySettings() {
    SessionSecuritySettings s = DefaultSessionSecuritySettings();
    platform::HKEY key = nullptr;
    // Without the key the defaults stand, and there is no handle to close.
    if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, kSessionSecurityKeyPath, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS)
        return s;
    DWORD mask = 0;
    if (ReadExact(key, u"SessionXorMask", "SessionXorMask", platform::REG_DWORD, reinterpret_cast<BYTE*>(&mask),
                  sizeof(mask)))
        s.xorMask = mask;
    BYTE aesKey[sizeof(s.aesKey)];
    if (ReadExact(key, u"SessionAesKey", "SessionAesKey", platform::REG_BINARY, aesKey, sizeof(aesKey)))
        std::memcpy(s.aesKey, aesKey, sizeof(aesKey));
    explicit_bzero(aesKey, sizeof(aesKey));
    DWORD minimum = 0;
    if (ReadExact(key, u"MinSessionSecurity", "MinSessionSecurity", platform::REG_DWORD,
                  reinterpret_cast<BYTE*>(&minimum), sizeof(minimum))) {
        // The range is tested on the full DWORD before narrowing: 256 cast to BYTE would become 0
        // and pass.
        if (minimum < kSessionSecurityKinds)
            s.minSecurityKind = static_cast<BYTE>(minimum);
        else
            KVTRACE(kSrc, "Ignored session cipher setting %s,value = %u.\n", "MinSessionSecurity", minimum);
    }
    platform::RegCloseKey(key);
    return s;
}
