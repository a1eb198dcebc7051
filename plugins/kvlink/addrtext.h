// Text of addresses for trace records and address lists.
#pragma once

#include <string>

#include "base/addrhelpers.h"
#include "platform/wintypes.h"

namespace kvlink {

// "a.b.c.d" of an IPv4 address held in network order.
inline std::string Dotted(DWORD address) {
    char buf[16] = {};
    IPv4ToString(address, buf);
    return buf;
}

}  // namespace kvlink
