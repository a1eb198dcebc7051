// Server-address lists ("PROTO:HOST:PORT;...") as the server selector parses
// them, and the same text as the host's address list that the listeners turn
// into the local address list. The first byte chooses the address-type mask
// and the network service's mode; host names resolve through a stand-in
// resolver (no lookups leave the process).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/kvlink/pingnetwork.h"
#include "listenmanager.h"
#include "nexel32/iipconfig.h"
#include "serverselector.h"

namespace {

class TextHost : public IIPConfig {
public:
    std::string list;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IIPConfig) return E_NOINTERFACE;
        *out = static_cast<IIPConfig*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetIPList(char* buffer, DWORD size) override {
        if (!buffer || size == 0) return E_INVALIDARG;
        const size_t n = list.size() < size - 1 ? list.size() : size - 1;
        std::memcpy(buffer, list.data(), n);
        buffer[n] = 0;
        return S_OK;
    }
};

// Short names "resolve" to an address made of their bytes; longer ones fail.
bool FakeResolve(const char* name, DWORD* address) {
    const size_t n = std::strlen(name);
    if (n == 0 || n > 6) return false;
    DWORD a = 0x0A000000u;
    for (size_t i = 0; i < n; ++i) a = a * 31 + static_cast<unsigned char>(name[i]);
    *address = a | 1;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const DWORD mask = data[0] & 0x0F;
    // The text and its NUL in a block of exactly that size, so that a read
    // past the terminator is caught every time.
    std::vector<char> cstring(size);
    std::memcpy(cstring.data(), data + 1, size - 1);
    cstring[size - 1] = '\0';

    PingNetwork network;
    network.mode = (data[0] & 0x10) ? WNET_MODE_DIRECT : 0;
    CMsgWriter writer;
    CServerSelector selector;
    selector.DomainCache().SetResolver(FakeResolve);
    selector.Init(&network, &writer);
    std::vector<ServerItem> items;
    const bool any = selector.ParseServerList(cstring.data(), &items, mask);
    if (any != !items.empty()) abort();
    for (size_t i = 0; i < items.size(); ++i) {
        const ServerEndpoint& s = items[i].server;
        if (s.port == 0 || (s.addrType & mask) == 0) abort();
        for (size_t j = 0; j < i; ++j) {
            const ServerEndpoint& o = items[j].server;
            if (o.address == s.address && o.port == s.port && o.addrType == s.addrType) abort();
        }
    }
    selector.Stop();

    TextHost host;
    host.list.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    CListenManager listeners;
    listeners.Init(&network, &host);
    listeners.SetPhysicalAddressSource([](std::vector<std::string>* out) {
        *out = {"10.1.2.3", "192.168.0.4"};
        return true;
    });
    const GRAIN_NOTIFY notify = MakeThreadNotify(1, 1126);
    listeners.AddUdpListen(0, 5000, &notify, 1);
    const DWORD capacity = 64 + data[0];
    std::vector<char> out(capacity);
    DWORD length = capacity;
    listeners.GetListenAddrLink(out.data(), &length, (data[0] & 0x20) != 0, (data[0] & 0x40) != 0);
    if (length >= capacity || out[length] != 0) abort();
    listeners.RemoveAllListens();
    return 0;
}
