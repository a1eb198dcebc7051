// CComponentFactory: the host object. Hands out the host's services and
// creates plug-in components by class.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "comptr.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/iwnetwork.h"

namespace nexel32 {

class CLogService;
class CPluginLoader;

class CComponentFactory final : public IComponentFactory {
public:
    // One reference for the caller.
    explicit CComponentFactory(const HostOptions& options);
    CComponentFactory(const CComponentFactory&) = delete;
    CComponentFactory& operator=(const CComponentFactory&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* outer, void** out) override;

    // Unloads the plug-ins that have no live objects and lets go of the
    // services; references handed out stay valid.
    void Shutdown();

private:
    ~CComponentFactory();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::atomic<ULONG> ref_{1};
    std::mutex mu_;
    ComPtr<CLogService> log_;
    DWORD logModule_ = 0;
    ComPtr<IUnknown> allocator_;
    ComPtr<IUnknown> ipConfig_;
    ComPtr<IUnknown> timer_;
    ComPtr<IUnknown> traceManager_;
    // Made on first use: it runs a thread.
    ComPtr<IWNetwork> network_;
    std::shared_ptr<CPluginLoader> loader_;
    bool shutDown_ = false;
};

}  // namespace nexel32
