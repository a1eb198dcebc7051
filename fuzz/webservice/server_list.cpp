// Arbitrary text as a server list: parsed with every filter, and turned into
// a URL (the preferred address taken from the first parsed record, so that
// no measurement runs).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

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
    // The text and its NUL in a block of exactly that size, so that a read
    // past the terminator is caught every time.
    std::vector<char> cstring(size + 1);
    if (size > 0) std::memcpy(cstring.data(), data, size);
    cstring[size] = '\0';
    const char* text = cstring.data();
    std::list<ServerAddrItem> list;
    for (int filter = 0; filter <= 3; ++filter) CUrlGenerator::ParseServerAddr(text, filter, list);
    CUrlGenerator::ParseServerAddr(text, CUrlGenerator::kHttp, list);
    const uint32_t preferred = list.empty() ? 0 : list.front().dwIP;
    NoHost host;
    char16_t url[64];
    char16_t base[CUrlGenerator::kMaxBaseUrl + 1];
    CUrlGenerator::GeneratUrl(&host, u"ParlaneApi/plService", text, 0, preferred, url, 64, base,
                              sizeof(base) / sizeof(base[0]));
    return 0;
}
