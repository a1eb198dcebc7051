// The record through which a plug-in hands the host its entry points, and the
// rows of a plug-in's class table. The plug-in side is in sdk/kvplugin.h.
#pragma once

#include "platform/wintypes.h"

namespace FRAMEWORKSDK {
struct INonDelegatingUnknown;
}

// Creates one object: (outer unknown, host object, result) -> the object's
// non-delegating unknown, or null. *hr starts as E_FAIL.
using KV_CREATE_PROC = FRAMEWORKSDK::INonDelegatingUnknown* (*)(IUnknown* outer, IUnknown* host, HRESULT* hr);

struct KvClassEntry {
    const char16_t* name;
    const CLSID* clsid;
    const void* reserved;  // always null
    KV_CREATE_PROC create;
};

using KV_GETVERSION_PROC = HRESULT (*)(DWORD* version, DWORD* revision, DWORD* reserved);
using KV_GETCLASSTABLE_PROC = HRESULT (*)(const KvClassEntry** table, DWORD* count);
// S_OK when the module has no live objects (it may be unloaded), else S_FALSE.
using KV_CANUNLOADNOW_PROC = HRESULT (*)();
using KV_CREATEINSTANCE_PROC = HRESULT (*)(const CLSID* clsid, const IID* iid, IUnknown* outer, IUnknown* host,
                                           void** out);

// Native layout; the host sets cbSize to sizeof(KvPluginEntry).
struct KvPluginEntry {
    DWORD cbSize;
    KV_GETVERSION_PROC GetVersion;
    KV_GETCLASSTABLE_PROC GetClassTable;
    KV_CANUNLOADNOW_PROC CanUnloadNow;
    KV_CREATEINSTANCE_PROC CreateInstance;
};

// Signature of a plug-in's exported entry "KvDll": E_POINTER for a null
// record, E_FAIL (nothing written) for a wrong cbSize, else S_OK.
using KV_DLL_PROC = HRESULT (*)(KvPluginEntry* entry);
