/*
 * Hands the stored proxy settings to a network object through a block that lives only for the
 * call.
 */
#include "config/networkproxy.h"

#include <cstring>

#include "nexel32/iwnetwork.h"

void ApplyNetworkProxy(IWNetwork* network, const NetworkParam& net) {
    if (!network) return;
    WNET_PROXY_PARAM proxy{};
    // With UseProxy off the mode is forced to direct, although the address and credentials are
    // still copied.
    proxy.proxyType = net.UseProxy ? net.ProxyType : WNET_MODE_DIRECT;
    static_assert(sizeof proxy.proxyAddr == sizeof net.ProxyAddr, "proxy block layout");
    std::memcpy(proxy.proxyAddr, net.ProxyAddr, sizeof proxy.proxyAddr);
    proxy.proxyPort = net.ProxyPort;
    std::memcpy(proxy.proxyUserName, net.ProxyUserName, sizeof proxy.proxyUserName);
    std::memcpy(proxy.proxyUserPassword, net.ProxyUserPassword, sizeof proxy.proxyUserPassword);
    network->SetProxy(&proxy);
    // The password copy is wiped after the call.
    explicit_bzero(proxy.proxyUserPassword, sizeof proxy.proxyUserPassword);
}
