// The loopback port a local server's session host listens on: the one asked
// for, or (port 0 asks for a free one) the one the host bound, read back from
// its address link. 0 when it cannot be told.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kvlink/isessionmanager.h"

namespace peerlisten {

inline WORD BoundLoopbackPort(ISessionManager2* sm, WORD requested) {
    if (requested != 0) return requested;
    char link[512];
    DWORD len = sizeof(link);
    if (FAILED(sm->GetListenAddrLink(link, &len, 1, 0))) return 0;
    const std::string text(link, std::min<DWORD>(len, sizeof(link)));
    const size_t p = text.find("127.0.0.1:");
    return p == std::string::npos ? 0 : static_cast<WORD>(std::atoi(text.c_str() + p + 10));
}

}  // namespace peerlisten
