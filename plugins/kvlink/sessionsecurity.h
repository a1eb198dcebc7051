// The shared payload ciphers of the session plug-in and the helpers around
// the security kinds a session can agree on.
#pragma once

#include "isessionsecurity.h"
#include "kvlink/isessionmanager.h"
#include "kvtrace.h"
#include "platform/wintypes.h"

// Number of security kinds (0 none, 1 XOR, 2 AES-128 ECB).
constexpr BYTE kSessionSecurityKinds = 3;

// Every client and server of the system must use the same mask and key. They
// are settings; these are the values used when none are configured.
constexpr DWORD kDefaultSessionXorMask = 0x6B1D3A57u;
constexpr BYTE kDefaultSessionAesKey[16] = {0x4B, 0x76, 0x6C, 0x69, 0x6E, 0x6B, 0x33, 0x32,
                                            0x2D, 0x53, 0x65, 0x73, 0x73, 0x69, 0x6F, 0x6E};

// The shared object of a kind, or null for a kind above 2.
ISessionSecurity* GetSessionSecurity(BYTE kind);

// Deletes a security object unless it is one of the shared ones, so that a
// session may give back whatever it holds.
void ReleaseSessionSecurity(ISessionSecurity* security);

bool IsValidSecurityKind(BYTE kind);

// Writes the offered kinds 0, 1, 2 (one byte each); returns min(room, 3), or
// 0 for a null buffer.
DWORD WriteSecurityOffer(BYTE* buffer, DWORD room);

// Sets the mask and key of the shared XOR and AES objects from the settings.
// Must run before any session exists: the shared objects are read by every
// thread without a lock.
void ConfigureSessionSecurity(DWORD xorMask, const BYTE (&aesKey)[16]);

// Trace records of the ciphers (levels 3 and 4).
#define KVLINK_SECURITY_TRACE(level, ...) \
    ::kvlink::TraceWrite((level), "sessionmanager/sessionsecurity", __LINE__, __VA_ARGS__)
