// The kernel's UDP socket table reader on arbitrary text, as IPv4 and IPv6
// tables, and the holder question on what it read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/udptable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool v6 : {false, true}) {
        const std::vector<platform::UdpSocketEntry> t = platform::ParseUdpTable(text, v6);
        for (const platform::UdpSocketEntry& e : t) {
            if (e.v6 != v6) std::abort();
            platform::LoopbackPortHeldOnlyBy(t, e.port, e.uid);
        }
    }
    return 0;
}
