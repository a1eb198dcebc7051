// The host library's entry: the main program loads the host module, calls its
// exported "KvDll" with a zeroed KvDllRecord whose cbSize it set, then init,
// start (which hands out the component factory) and, at unload, uninit.
#pragma once

#include "nexel32/icomponentfactory.h"
#include "platform/wintypes.h"

// Start identifier {F9C9B576-DE20-47F0-AEC1-2217F2483A25}.
constexpr GUID NEXEL32_START_ID = {0xF9C9B576, 0xDE20, 0x47F0, {0xAE, 0xC1, 0x22, 0x17, 0xF2, 0x48, 0x3A, 0x25}};

constexpr char NEXEL32_FILE_NAME[] = "Nexel32.so";
constexpr char NEXEL32_ENTRY_NAME[] = "KvDll";

// flags: not used by this host. searchPath: folders separated by ';' in which
// plug-ins are looked for. dataFolder: where the log goes; empty for none.
using NEXEL32_INIT_PROC = HRESULT (*)(int flags, const char16_t* searchPath, const char16_t* dataFolder);
using NEXEL32_UNINIT_PROC = void (*)();
// startId must be NEXEL32_START_ID; *factory receives a reference.
using NEXEL32_START_PROC = HRESULT (*)(const GUID* startId, IComponentFactory** factory);

// Native layout; cbSize must be sizeof(KvDllRecord).
struct KvDllRecord {
    DWORD cbSize;
    BYTE reserved[16];
    NEXEL32_INIT_PROC init;
    NEXEL32_UNINIT_PROC uninit;
    NEXEL32_START_PROC start;
};

// E_POINTER for a null record, E_FAIL for a wrong cbSize (nothing written),
// else the record is filled and S_OK returned.
using NEXEL32_ENTRY_PROC = HRESULT (*)(KvDllRecord* record);
