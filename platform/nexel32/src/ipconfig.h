// CIPConfig: the machine's IPv4 addresses as the host reports them.
#pragma once

#include <atomic>

#include "nexel32/iipconfig.h"

namespace nexel32 {

class CIPConfig final : public IIPConfig {
public:
    CIPConfig() = default;
    CIPConfig(const CIPConfig&) = delete;
    CIPConfig& operator=(const CIPConfig&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The addresses of the interfaces that are up, loopback left out.
    HRESULT GetIPList(char* buffer, DWORD size) override;

private:
    ~CIPConfig() = default;

    std::atomic<ULONG> m_ref{1};
};

}  // namespace nexel32
