/*
 * Joins the IPv4 addresses of the network interfaces that are up into one semicolon-separated
 * text, read afresh from the system at each call, with no state kept but the reference count.
 */
#include "ipconfig.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <set>
#include <string>

namespace nexel32 {

HRESULT CIPConfig::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IIPConfig) {
        *out = static_cast<IIPConfig*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CIPConfig::AddRef() { return ++m_ref; }

ULONG CIPConfig::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

HRESULT CIPConfig::GetIPList(char* buffer, DWORD size) {
    if (buffer == nullptr) return E_POINTER;
    if (size == 0) return E_INVALIDARG;
    // From here on a failure leaves the caller an empty string.
    buffer[0] = '\0';
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return E_FAIL;
    std::string out;
    std::set<std::string> seen;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // getifaddrs may list an interface without an address, so the null test comes first.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN];
        const auto* sin = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text) == nullptr) continue;
        if (!seen.insert(text).second) continue;
        std::string entry = out.empty() ? std::string(text) : ";" + std::string(text);
        // Whole entries only.
        if (out.size() + entry.size() + 1 > size) break;
        out += entry;
    }
    freeifaddrs(list);
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return S_OK;
}

}  // namespace nexel32
