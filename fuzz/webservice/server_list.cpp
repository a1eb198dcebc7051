// Arbitrary text as a server list: parsed with every filter, and turned into
// a URL (the preferred address taken from the first parsed record, so that
// no measurement runs).
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "nexel32/icomponentfactory.h"
#include "webservice/urlgenerator.h"

namespace {

// Never asked for a network: GeneratUrl finds its preferred address first.
struct NoHost final : IComponentFactory {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void**) override { return E_NOTIMPL; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::list<ServerAddrItem> list;
    for (int filter = 0; filter <= 3; ++filter) CUrlGenerator::ParseServerAddr(text.c_str(), filter, list);
    CUrlGenerator::ParseServerAddr(text.c_str(), CUrlGenerator::kHttp, list);
    const uint32_t preferred = list.empty() ? 0 : list.front().dwIP;
    NoHost host;
    char16_t url[64];
    char16_t base[CUrlGenerator::kMaxBaseUrl + 1];
    CUrlGenerator::GeneratUrl(&host, u"ParlaneApi/plService", text.c_str(), 0, preferred, url, 64, base,
                              sizeof(base) / sizeof(base[0]));
    return 0;
}
