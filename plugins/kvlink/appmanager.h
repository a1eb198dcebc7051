// Applications that accept incoming sessions: the security kind their
// sessions use and the notify record through which they report.
#pragma once

#include <map>
#include <mutex>

#include "kvlink/isessionmanager.h"

class CAppManager {
public:
    HRESULT RegisterApplication(WORD appId, const GRAIN_NOTIFY* notify, BYTE securityType);
    HRESULT UnregisterApplication(WORD appId);
    // 1 when one of the `count` offered kinds is the application's kind. The
    // registered kind and notify record are handed out also when refused.
    int Verify(WORD appId, BYTE count, const BYTE* offered, BYTE* securityType, GRAIN_NOTIFY* notify);
    void Clear();

private:
    struct Registration {
        BYTE securityType;
        GRAIN_NOTIFY notify;
    };
    std::mutex m_mu;
    std::map<WORD, Registration> m_apps;
};
