// The session cipher settings of the plug-in, read from the per-user store:
// key "SOFTWARE\Velmora\VelmoraDesktop\Network" of the current user (the
// product's network section, under the default group and product names),
// values
//   "SessionXorMask"     REG_DWORD   the XOR mask
//   "SessionAesKey"      REG_BINARY  the 16-byte AES-128 key
//   "MinSessionSecurity" REG_DWORD   the weakest cipher taken from a server (0 to 2)
// A value that is missing or not of its type and size (or, for the minimum,
// above 2) leaves its default. Every client and server must share the mask
// and the key.
#pragma once

#include "platform/wintypes.h"

struct SessionSecuritySettings {
    DWORD xorMask;
    BYTE aesKey[16];
    BYTE minSecurityKind;
};

// The key path below HKEY_CURRENT_USER.
extern const char16_t kSessionSecurityKeyPath[];

// The defaults of the session ciphers with no minimum.
SessionSecuritySettings DefaultSessionSecuritySettings();

// The settings as stored now, each falling back to its default.
SessionSecuritySettings ReadSessionSecuritySettings();
