// WFILELISTITEM: one entry of the meeting's shared-file list, as the
// file-manager component fills it from the file server's list. The core keeps
// and copies it whole; it reads only the two GUIDs, the display name and the
// entry type. Native layout.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

struct WFILELISTITEM {
    GUID Guid;
    GUID GuidParent;
    char16_t FileDisplayName[64];
    char16_t FileName[64];
    char16_t FileExName[16];
    DWORD FileSize;
    DWORD CheckCode;
    DWORD CreatorID;
    WORD FileType;  // 0, 4, 5, 6: kinds that hold children
    WORD FileWidth;
    WORD FileHeight;
    WORD SubFileCount;
    char16_t FileUrl[256];
    WORD ServerAppID;
    char ServerAddrLink[512];
    int64_t FileCreateTime;  // seconds since 1970 (UTC)
};

// True for the entry types that hold children (folders and documents with pages).
inline bool IsFileListContainerType(WORD type) { return type == 0 || type == 4 || type == 5 || type == 6; }
