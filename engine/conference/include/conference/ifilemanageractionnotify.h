// IFileManagerActionNotify: the main program's receiver of the meeting's
// shared-file list changes, registered with the file-server message processor.
// Called on the UI thread. The processor calls OnFileAdded, OnFileDeleted,
// OnFileRenamed and OnFileMoved; the other three are never called by the core.
#pragma once

#include "kvdocstore/wfilelistitem.h"
#include "platform/wintypes.h"

class IFileManagerActionNotify {
public:
    virtual void OnFileAdded(const WFILELISTITEM* item) = 0;
    virtual void OnFileDeleted(const GUID* fileId) = 0;
    virtual void OnDirAdded(const WFILELISTITEM* item) = 0;
    virtual void OnDirDeleted(const GUID* folderId) = 0;
    // result: 0 when the server renamed the entry.
    virtual void OnFileRenamed(const GUID& id, const char16_t* newName, WORD result) = 0;
    virtual void OnLoginResult(DWORD userId, DWORD right, DWORD enableSaveFile, DWORD result) = 0;
    // result: 0 when the server moved the entry.
    virtual void OnFileMoved(const GUID& id, const GUID& newParentId, WORD result) = 0;

protected:
    ~IFileManagerActionNotify() = default;
};
