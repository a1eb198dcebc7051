/*
 * Keeps one shared cipher object per security kind and hands out plain pointers to it, so sessions
 * of the same kind use the same object. Each lives in a function-local static, and a
 * namespace-scope initialiser touches all three at load time. Configuration changes these objects
 * in place, so pointers obtained earlier see the new mask and key as well.
 */
#include "sessionsecurity.h"

#include "sessionsecurityaesecb.h"
#include "sessionsecuritynone.h"
#include "sessionsecurityxor.h"

namespace {

CSessionSecurityNone& SharedNone() {
    static CSessionSecurityNone none;
    return none;
}

CSessionSecurityXor& SharedXor() {
    static CSessionSecurityXor xorMask(kDefaultSessionXorMask);
    return xorMask;
}

CSessionSecurityAesEcb& SharedAes() {
    static CSessionSecurityAesEcb aes(kDefaultSessionAesKey);
    return aes;
}

// Built when the module loads, as the sessions expect them to exist already.
[[maybe_unused]] const bool g_sharedBuilt = (SharedNone(), SharedXor(), SharedAes(), true);

}  // namespace

ISessionSecurity* GetSessionSecurity(BYTE kind) {
    switch (kind) {
        case SESSION_SECURITY_NONE:
            return &SharedNone();
        case SESSION_SECURITY_XOR:
            return &SharedXor();
        case SESSION_SECURITY_AES:
            return &SharedAes();
        default:
            return nullptr;
    }
}

void ReleaseSessionSecurity(ISessionSecurity* security) {
    // The shared objects have static storage and must not reach delete; null is simply ignored.
    if (security == nullptr || security == &SharedNone() || security == &SharedXor() || security == &SharedAes()) {
        return;
    }
    delete security;  // a private object handed over with its ownership
}

bool IsValidSecurityKind(BYTE kind) { return kind < kSessionSecurityKinds; }

DWORD WriteSecurityOffer(BYTE* buffer, DWORD room) {
    if (buffer == nullptr) {
        return 0;
    }
    // A room of 2 writes kinds 0 and 1 and returns 2, leaving AES out of the offer.
    const DWORD count = room < kSessionSecurityKinds ? room : kSessionSecurityKinds;
    for (DWORD i = 0; i < count; ++i) {
        buffer[i] = static_cast<BYTE>(i);
    }
    return count;
}

void ConfigureSessionSecurity(DWORD xorMask, const BYTE (&aesKey)[16]) {
    SharedXor().SetMask(xorMask);
    SharedAes().SetKey(aesKey);
}
