// IFileMgrMsgReader: how the file-list message processor hands each server
// message to the component, one operation per message (ids 8800-8813).
// Pointers are valid only during the call; every result is passed back as
// the processor's own.
//
// Thread: the component thread.
#pragma once

#include "kvdocstore/wfilelistitem.h"
#include "platform/wintypes.h"

class IFileMgrMsgReader {
public:
    virtual DWORD OnLoginRep(DWORD userId, DWORD result, DWORD right, DWORD enableSaveFile) = 0;
    virtual DWORD OnSendFileRep(const GUID* id, DWORD result, DWORD checkCode, DWORD srvAppId,
                                const char* srvAddrLink) = 0;
    virtual DWORD OnAddFileRep(const GUID* id, DWORD result) = 0;
    virtual DWORD OnAddFile(const WFILELISTITEM* item) = 0;
    virtual DWORD OnDelFileRep(const GUID* id, DWORD result) = 0;
    virtual DWORD OnDelFile(const GUID* id) = 0;
    virtual DWORD OnAddDir(const WFILELISTITEM* item) = 0;
    virtual DWORD OnDelDir(const GUID* id) = 0;
    virtual DWORD OnAddDirRep(const GUID* id, DWORD result) = 0;
    virtual DWORD OnDelDirRep(const GUID* id, DWORD result) = 0;
    virtual DWORD OnRenameRep(const GUID* id, const char16_t* newName, DWORD result) = 0;
    virtual DWORD OnMoveFileRep(const GUID* id, const GUID* newParent, DWORD result) = 0;
    virtual DWORD OnRecvFileRep(const GUID* id, DWORD result, DWORD checkCode, DWORD srvAppId,
                                const char* srvAddrLink) = 0;

protected:
    ~IFileMgrMsgReader() = default;
};
