// A framework host module that misbehaves in one chosen way (FAKE_MODE), for
// the loader's table of cases. It records what init received.
#include <atomic>
#include <string>

#include "nexel32/kvdllrecord.h"

namespace {

std::u16string g_search;
std::u16string g_data;
int g_inits = 0;
int g_uninits = 0;

class FakeFactory : public IComponentFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IComponentFactory) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Nothing is deleted at zero, because the one instance is the static g_factory.
    ULONG Release() override { return --m_refs; }
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    std::atomic<ULONG> m_refs{1};
};
FakeFactory g_factory;

// With FAKE_MODE 1 nothing refers to Init, Uninit or Start, since KvDll is compiled out; the
// attribute keeps that build free of unused warnings.
[[maybe_unused]] HRESULT Init(int, const char16_t* search, const char16_t* data) {
    ++g_inits;
    // A null argument is stored as "(null)", so a reader can tell it from an empty string.
    g_search = search ? search : u"(null)";
    g_data = data ? data : u"(null)";
    // Mode 2 fails only after the call is counted and its arguments are stored, so FakeHostState
    // still shows them.
    return FAKE_MODE == 2 ? E_FAIL : S_OK;
}
[[maybe_unused]] void Uninit() { ++g_uninits; }
[[maybe_unused]] HRESULT Start(const GUID* id, IComponentFactory** factory) {
    if (FAKE_MODE == 3) return E_ABORT;
    if (id == nullptr || *id != NEXEL32_START_ID) return E_INVALIDARG;
    // The id is checked first, so in mode 5 a wrong id still gets E_INVALIDARG; only the right one
    // gets success with a null factory.
    if (FAKE_MODE == 5) {
        *factory = nullptr;
        return S_OK;
    }
    // This reference belongs to the caller, who gives it back with Release.
    g_factory.AddRef();
    *factory = &g_factory;
    return S_OK;
}

}  // namespace

#if FAKE_MODE != 1
extern "C" __attribute__((visibility("default"))) HRESULT KvDll(KvDllRecord* record) {
    if (record == nullptr || record->cbSize != sizeof(KvDllRecord)) return E_FAIL;
    if (FAKE_MODE == 4) return S_OK;  // entry succeeds, leaves the record empty
    record->init = &Init;
    record->uninit = &Uninit;
    record->start = &Start;
    return S_OK;
}
#endif

// The strings stay owned by this module: the pointers hold only until the next Init or the
// module's unloading.
extern "C" __attribute__((visibility("default"))) void FakeHostState(const char16_t** search, const char16_t** data,
                                                                     int* inits, int* uninits) {
    *search = g_search.c_str();
    *data = g_data.c_str();
    *inits = g_inits;
    *uninits = g_uninits;
}
