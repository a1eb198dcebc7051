/*
 * Keeps a mutex-guarded table from application id to security kind and notify record, which Verify
 * consults to match the kinds offered for a session.
 */
#include "appmanager.h"

#include "kvtrace.h"

namespace {
constexpr const char* kSrc = "sessionmanager/appmanager";
}

HRESULT CAppManager::RegisterApplication(WORD appId, const GRAIN_NOTIFY* notify, BYTE securityType) {
    if (!notify) return E_POINTER;
    // Only kinds 0, 1 and 2 can be registered.
    if (securityType > 2) return E_FAIL;
    KVTRACE(kSrc, "CAppManager::RegisterApplication, wApplicationID = %u, bSecurityType = %u.\n", appId, securityType);
    std::lock_guard<std::mutex> lk(m_mu);
    // A second registration is refused and the first stays in force; replacing it takes an
    // UnregisterApplication first.
    if (m_apps.count(appId)) return E_FAIL;
    m_apps[appId] = Registration{securityType, *notify};
    return S_OK;
}

// Succeeds for an unknown id too.
HRESULT CAppManager::UnregisterApplication(WORD appId) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_apps.erase(appId);
    return S_OK;
}

int CAppManager::Verify(WORD appId, BYTE count, const BYTE* offered, BYTE* securityType, GRAIN_NOTIFY* notify) {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_apps.find(appId);
    // An unknown application also yields 0, but here the outputs stay untouched, unlike a refused
    // kind.
    if (it == m_apps.end()) return 0;
    const Registration& reg = it->second;
    bool matched = false;
    // A null list counts as offering nothing, so it ends as a mismatch.
    for (BYTE i = 0; offered && i < count; ++i) {
        KVTRACE(kSrc, "Match client bSecurityTypes[%d] = %d", i, offered[i]);
        if (offered[i] == reg.securityType) {
            matched = true;
            break;
        }
    }
    if (securityType) *securityType = reg.securityType;
    if (notify) *notify = reg.notify;
    KVTRACE(kSrc, "Verify security type = %d, app id = %d, security count = %d.\n", reg.securityType, appId, count);
    return matched ? 1 : 0;
}

void CAppManager::Clear() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_apps.clear();
}
