// The configured proxy handed to the host's network service.
#pragma once

#include "config/configrecords.h"

struct IWNetwork;

// Fills the host's proxy block from `net` (direct when the proxy is off),
// hands it over and wipes the password copy.
void ApplyNetworkProxy(IWNetwork* network, const NetworkParam& net);
