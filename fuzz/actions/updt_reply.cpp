// The client-version reply as it arrives from a front server: the whole input
// as received bytes, then the same bytes split in two, as two socket events
// would deliver them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "actions/clientupdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CClientUpdate::Reply reply;
    const int result = CClientUpdate::ParseReply(data, size, reply);
    size_t sum = 0;
    if (result == 0) {
        for (const auto* list : {&reply.downloadUrl, &reply.downloadUrlEx, &reply.webServicesUrl})
            for (const std::u16string& url : *list) sum += url.size();
        sum += reply.newVersion.size() + reply.minVersion.size() + reply.newVersionEx.size();
        CClientUpdate::CompareVersions("03.08.03.05", reply.minVersion, reply.newVersion);
    }
    if (size > 1) {
        std::vector<uint8_t> first(data, data + size / 2);
        CClientUpdate::Reply partial;
        CClientUpdate::ParseReply(first.data(), first.size(), partial);
    }
    return sum > 0x7FFFFFFF ? 1 : 0;
}
