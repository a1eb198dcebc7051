/*
 * Reads the vendor sign from the client configuration, giving an empty string unless it is exactly
 * 32 digits or capital A-F letters, and decides from an endpoint's text alone, without a name
 * lookup, whether it uses https or plain http to this same machine.
 */
#include "webservice/webservicevendor.h"

#include <algorithm>
#include <cctype>

#include "config/configrecords.h"
#include "config/iconfconfig.h"

std::string WebServiceVendorSign(IConfConfig& config) {
    OldClientConfig client;
    config.ReadClientConfig(client);
    const std::string& sign = client.VendorSign;
    const bool valid = sign.size() == 32 && std::all_of(sign.begin(), sign.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                       });
    return valid ? sign : std::string();
}

bool WebServiceEndpointCarriesSecrets(const std::string& endpoint) {
    std::string lower(endpoint);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.compare(0, 8, "https://") == 0) return true;
    if (lower.compare(0, 7, "http://") != 0) return false;
    std::string host = lower.substr(7);
    // Cutting at the path, query or fragment first keeps an '@' further along the address from
    // being taken for credentials.
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.find('@') != std::string::npos) return false;  // no credentials in the address
    if (!host.empty() && host[0] == '[') {
        return host.compare(0, 5, "[::1]") == 0 && (host.size() == 5 || host[5] == ':');
    }
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (host.compare(0, 4, "127.") != 0) return false;
    int parts = 2;  // "127" and the part after its dot
    for (size_t i = 4; i < host.size(); ++i) {
        if (host[i] == '.') {
            ++parts;
        } else if (!std::isdigit(static_cast<unsigned char>(host[i]))) {
            return false;
        }
    }
    return parts == 4 && host.back() != '.';
}
