// IFileListNotify: how the file-manager component reports the log-in result
// and every change of the meeting's shared-file list. The component calls it
// on its own thread. Every operation returns 0 for success.
#pragma once

#include "kvdocstore/wfilelistitem.h"
#include "platform/wintypes.h"

class IFileListNotify {
public:
    virtual long OnAddFile(const WFILELISTITEM* item) = 0;
    virtual long OnDelFile(const GUID* fileId) = 0;
    virtual long OnAddDir(const WFILELISTITEM* item) = 0;
    virtual long OnDelDir(const GUID* folderId) = 0;
    virtual long OnRenameRep(const GUID& id, const char16_t* newName, WORD result) = 0;
    virtual long OnMoveFileRep(const GUID& id, const GUID& newParentId, WORD result) = 0;
    // result: 0 when logged in, else the component's error code.
    virtual long OnLoginResult(DWORD userId, BYTE right, int enableSaveFile, DWORD result) = 0;

protected:
    ~IFileListNotify() = default;
};
