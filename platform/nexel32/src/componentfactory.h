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

    std::atomic<ULONG> m_ref{1};
    std::mutex m_mu;
    ComPtr<CLogService> m_log;
    DWORD m_logModule = 0;
    ComPtr<IUnknown> m_allocator;
    ComPtr<IUnknown> m_ipConfig;
    ComPtr<IUnknown> m_timer;
    ComPtr<IUnknown> m_traceManager;
    // Made on first use: it runs a thread.
    ComPtr<IWNetwork> m_network;
    std::shared_ptr<CPluginLoader> m_loader;
    bool m_shutDown = false;
};

}  // namespace nexel32
