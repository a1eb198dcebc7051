// Bytes served in memory as the HTTP reply of a proxy call; the first byte
// picks the command whose reply is read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "soapplServiceHttpBindingProxy.h"
#include "webservice/soapmemoryreply.h"
#include "webservice/webservicecommands.h"

namespace {

template <typename Cmd>
std::unique_ptr<CCMDBase> Make() {
    return std::make_unique<Cmd>();
}

// The first input byte modulo the table's size is the index, so adding or reordering entries
// changes which command a stored input reaches.
const std::function<std::unique_ptr<CCMDBase>()> kCommands[] = {
    Make<CCMDRegUser>,          Make<CCMDLoginUser>,        Make<CCMDAddRoom>,
    Make<CCMDAddRoomV2>,        Make<CCMDUpdateRoom>,       Make<CCMDDelRoom>,
    Make<CCMDGetRoomInfo>,      Make<CCMDGetMyProduct>,     Make<CCMDReSendMail>,
    Make<CCMDInviteMeeting>,    Make<CCMDThirdLoginUser>,   Make<CCMDGetUserInviteContentV2>,
    Make<CCMDSendGeneralEmail>, Make<CCMDGetClientVersion>, Make<CCMDGetDynamicTempContent>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Built on the first non-empty input and kept for later ones, so state left in it carries
    // over.
    static plServiceHttpBindingProxy proxy("http://127.0.0.1:1/ParlaneApi/plService", SOAP_C_UTFSTRING);
    static CSoapMemoryReply reply(&proxy);
    const size_t count = sizeof(kCommands) / sizeof(kCommands[0]);
    // With 15 entries, a first byte of 16 gives index 1, CCMDLoginUser.
    std::unique_ptr<CCMDBase> cmd = kCommands[data[0] % count]();
    reply.Set(reinterpret_cast<const char*>(data + 1), size - 1);
    cmd->SendReq(&proxy);
    // Frees what gSOAP allocated while reading this reply; the static proxy would otherwise gather
    // it run after run.
    proxy.destroy();
    return 0;
}
