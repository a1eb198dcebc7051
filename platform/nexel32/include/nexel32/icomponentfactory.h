// IComponentFactory: the host object. Plug-in components receive it as their
// host object and query the host's services from it (IWNetwork,
// IWMsgBufferAllocator, IWTimerService, IIPConfig, ILogService,
// ITraceLoggerManager); CreateComponent makes a component of any loaded
// plug-in by class and interface identifier.
#pragma once

#include "platform/wintypes.h"

// {6E1B7C42-3D85-4F0A-9C2E-5A7B1D4E8F30}
constexpr IID IID_IComponentFactory = {0x6E1B7C42, 0x3D85, 0x4F0A, {0x9C, 0x2E, 0x5A, 0x7B, 0x1D, 0x4E, 0x8F, 0x30}};

struct IComponentFactory : public IUnknown {
    // REGDB_E_CLASSNOTREG when no plug-in offers the class; otherwise the
    // plug-in's CreateInstance result.
    virtual HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* outer, void** out) = 0;

protected:
    ~IComponentFactory() = default;
};
