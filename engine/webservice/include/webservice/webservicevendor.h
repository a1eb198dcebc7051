// The vendor constant that web-service requests carry in "venderSign",
// read from the client configuration, and the transport check of requests
// that carry secrets.
#pragma once

#include <string>

class IConfConfig;

// The configured constant when it is 32 upper-case hexadecimal characters;
// otherwise empty (the caller then posts nothing).
std::string WebServiceVendorSign(IConfConfig& config);

// True when secrets may go to this endpoint: https, or plain http to a
// loopback host.
bool WebServiceEndpointCarriesSecrets(const std::string& endpoint);
