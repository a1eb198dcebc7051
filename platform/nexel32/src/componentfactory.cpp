/*
 * Implements the host object that gives components their services and creates plug-in objects
 * through a plug-in loader. The log service is built first, since the loader and the trace manager
 * are both given a pointer to it. m_mu guards the loader, the network service and the shutdown
 * flag, while work that can run plug-in code is done after the lock is let go. Once Shutdown has
 * run, CreateComponent and requests for the network service fail, but the remaining services are
 * still handed out.
 */
#include "componentfactory.h"

#include <cstdarg>
#include <new>

#include "ipconfig.h"
#include "logservice.h"
#include "msgbufferallocator.h"
#include "pluginloader.h"
#include "textformat.h"
#include "timerservice.h"
#include "traceloggermanager.h"
#include "wnetwork.h"

namespace nexel32 {

HRESULT CreateComponentFactory(const HostOptions& options, IComponentFactory** out) {
    if (out == nullptr) return E_POINTER;
    *out = new (std::nothrow) CComponentFactory(options);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Members are initialised in declaration order, so m_log must stay declared before m_traceManager,
// whose argument is m_log.Get().
CComponentFactory::CComponentFactory(const HostOptions& options)
    : m_log(new CLogService(options.logFile, options.logSink, options.defaultLevel)),
      m_allocator(static_cast<IWMsgBufferAllocator*>(new CMsgBufferAllocator())),
      m_ipConfig(static_cast<IIPConfig*>(new CIPConfig())),
      m_timer(static_cast<IWTimerService*>(new CTimerService())),
      m_traceManager(static_cast<ITraceLoggerManager*>(new CTraceLoggerManager(m_log.Get()))) {
    m_logModule = m_log->GetLogger()->RegisterModule("Nexel32");
    m_loader = std::make_shared<CPluginLoader>(options.pluginFolders, m_log.Get(), m_logModule);
}

CComponentFactory::~CComponentFactory() {
    Shutdown();
    if (m_log) m_log->GetLogger()->UnregisterModule(m_logModule);
}

void CComponentFactory::Log(const char* format, ...) {
    // Emit makes no level test of its own, so it is done here, before the cost of formatting.
    if (!m_log || m_log->GetLogger()->GetLevel(m_logModule) > LOG_LEVEL_INFO) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatNarrowV(format, args);
    va_end(args);
    m_log->Emit(m_logModule, LOG_LEVEL_INFO, "nexel32/componentfactory", 0, text);
}

HRESULT CComponentFactory::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IComponentFactory) {
        *out = static_cast<IComponentFactory*>(this);
        AddRef();
        return S_OK;
    }
    std::lock_guard<std::mutex> lock(m_mu);
    if (iid == IID_IWNetwork) {
        if (m_shutDown) return E_UNEXPECTED;
        // Made under the lock, so two callers asking at once share one object; after Shutdown it
        // is refused rather than made anew.
        if (!m_network) {
            m_network = ComPtr<IWNetwork>(CWNetwork::Create());
            if (!m_network) return E_OUTOFMEMORY;
        }
        *out = m_network.AddRefGet();
        return S_OK;
    }
    if (iid == IID_ILogService) return m_log->QueryInterface(iid, out);
    if (iid == IID_IWMsgBufferAllocator) return m_allocator->QueryInterface(iid, out);
    if (iid == IID_IIPConfig) return m_ipConfig->QueryInterface(iid, out);
    if (iid == IID_IWTimerService) return m_timer->QueryInterface(iid, out);
    if (iid == IID_ITraceLoggerManager) return m_traceManager->QueryInterface(iid, out);
    return E_NOINTERFACE;
}

ULONG CComponentFactory::AddRef() { return ++m_ref; }

ULONG CComponentFactory::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

HRESULT CComponentFactory::CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* outer, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::shared_ptr<CPluginLoader> loader;
    {
        // The copied pointer keeps the loader alive if Shutdown runs meanwhile. The lock must be
        // gone before CreateInstance: the factory is passed along as host, and a call back into
        // QueryInterface would block on m_mu.
        std::lock_guard<std::mutex> lock(m_mu);
        loader = m_loader;
    }
    if (!loader) return E_UNEXPECTED;
    HRESULT hr = loader->CreateInstance(clsid, iid, outer, static_cast<IComponentFactory*>(this), out);
    if (FAILED(hr)) {
        Log("CreateComponent {%08X-%04X-%04X} failed,hr = %08x.\n", clsid.Data1, clsid.Data2, clsid.Data3,
            static_cast<unsigned>(hr));
    }
    return hr;
}

void CComponentFactory::Shutdown() {
    std::shared_ptr<CPluginLoader> loader;
    ComPtr<IWNetwork> network;
    {
        // Only moves the pointers out under the lock; a second call, such as the destructor's,
        // finds both empty.
        std::lock_guard<std::mutex> lock(m_mu);
        m_shutDown = true;
        loader = std::move(m_loader);
        network = std::move(m_network);
    }
    // The loader unloads what it can when its last user lets go; plug-ins
    // still in use stay loaded.
    loader.reset();
    network.Reset();
}

}  // namespace nexel32
