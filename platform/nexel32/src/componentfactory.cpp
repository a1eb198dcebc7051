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

CComponentFactory::CComponentFactory(const HostOptions& options)
    : log_(new CLogService(options.logFile, options.logSink, options.defaultLevel)),
      allocator_(static_cast<IWMsgBufferAllocator*>(new CMsgBufferAllocator())),
      ipConfig_(static_cast<IIPConfig*>(new CIPConfig())),
      timer_(static_cast<IWTimerService*>(new CTimerService())),
      traceManager_(static_cast<ITraceLoggerManager*>(new CTraceLoggerManager(log_.Get()))) {
    logModule_ = log_->GetLogger()->RegisterModule("Nexel32");
    loader_ = std::make_shared<CPluginLoader>(options.pluginFolders, log_.Get(), logModule_);
}

CComponentFactory::~CComponentFactory() {
    Shutdown();
    if (log_) log_->GetLogger()->UnregisterModule(logModule_);
}

void CComponentFactory::Log(const char* format, ...) {
    if (!log_ || log_->GetLogger()->GetLevel(logModule_) > LOG_LEVEL_INFO) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatNarrowV(format, args);
    va_end(args);
    log_->Emit(logModule_, LOG_LEVEL_INFO, "nexel32/componentfactory", 0, text);
}

HRESULT CComponentFactory::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IComponentFactory) {
        *out = static_cast<IComponentFactory*>(this);
        AddRef();
        return S_OK;
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (iid == IID_IWNetwork) {
        if (shutDown_) return E_UNEXPECTED;
        if (!network_) {
            network_ = ComPtr<IWNetwork>(CWNetwork::Create());
            if (!network_) return E_OUTOFMEMORY;
        }
        *out = network_.AddRefGet();
        return S_OK;
    }
    if (iid == IID_ILogService) return log_->QueryInterface(iid, out);
    if (iid == IID_IWMsgBufferAllocator) return allocator_->QueryInterface(iid, out);
    if (iid == IID_IIPConfig) return ipConfig_->QueryInterface(iid, out);
    if (iid == IID_IWTimerService) return timer_->QueryInterface(iid, out);
    if (iid == IID_ITraceLoggerManager) return traceManager_->QueryInterface(iid, out);
    return E_NOINTERFACE;
}

ULONG CComponentFactory::AddRef() { return ++ref_; }

ULONG CComponentFactory::Release() {
    ULONG n = --ref_;
    if (n == 0) delete this;
    return n;
}

HRESULT CComponentFactory::CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* outer, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::shared_ptr<CPluginLoader> loader;
    {
        std::lock_guard<std::mutex> lock(mu_);
        loader = loader_;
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
        std::lock_guard<std::mutex> lock(mu_);
        shutDown_ = true;
        loader = std::move(loader_);
        network = std::move(network_);
    }
    // The loader unloads what it can when its last user lets go; plug-ins
    // still in use stay loaded.
    loader.reset();
    network.Reset();
}

}  // namespace nexel32
