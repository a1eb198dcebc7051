// A host that offers the component no interface at all.
#pragma once

#include "platform/wintypes.h"

struct NoHost : IUnknown {
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};
