// The file-manager component of Kvdocstore ("FileManager2"): the room's shared
// file list kept with the file server, and uploads and downloads run as
// tasks whose bytes Kvreelplay moves. Operations in slot order.
//
// Threads: any caller thread. The component reports list changes to the
// IFileListNotify given to Login and task events to each task's owner record
// on its own thread. Local paths use "/".
#pragma once

#include "kvdocstore/ifilelistnotify.h"
#include "kvdocstore/wfilelistitem.h"
#include "kvreelplay/ikvreelplay2.h"
#include "nexel32/grainnotify.h"
#include "platform/wintypes.h"

// {B54ADC65-1B1A-4E08-9A17-18689E6F15AD}
constexpr CLSID CLSID_FileManager = {0xB54ADC65, 0x1B1A, 0x4E08, {0x9A, 0x17, 0x18, 0x68, 0x9E, 0x6F, 0x15, 0xAD}};
// {4057514F-9AB9-4ED8-B593-DFC870987697}
constexpr IID IID_IFileManager = {0x4057514F, 0x9AB9, 0x4ED8, {0xB5, 0x93, 0xDF, 0xC8, 0x70, 0x98, 0x76, 0x97}};

// Owner events of a task besides the transfer's own (TRANSFER_*).
constexpr DWORD FILETASK_UPLOAD_ACCEPTED = 0x1010;  // CheckCode and transfer server known

// Component error codes a failed task or login carries (GetStatus,
// IFileListNotify::OnLoginResult).
constexpr DWORD FILEMGR_ERR_GENERAL = 1;
constexpr DWORD FILEMGR_LOGIN_SESSION_FAILED = 2;  // session failed, or no answer in time
constexpr DWORD FILEMGR_LOGIN_SESSION_CLOSED = 3;
constexpr DWORD FILEMGR_ERR_TRANSFER_START = 12;

struct IFileManager : public IUnknown {
    // E_POINTER for null sessions; the failing query's or creation's code.
    // The two last values are not read.
    virtual HRESULT Init(IUnknown* sessions, ReelplayMarshal marshal, DWORD reserved1, DWORD reserved2) = 0;
    // 0; E_UNEXPECTED before Init; E_POINTER for a null address, room node,
    // user node or user name; E_FAIL when no session could be created. Null
    // passwords are sent empty.
    virtual HRESULT Login(WORD appId, const char* serverAddr, const char* roomNodeId, DWORD roomId, DWORD loginNameType,
                          const char* userNodeId, const char16_t* userName, const char* userPassword,
                          const char* roomPassword, IFileListNotify* sink) = 0;
    // Ends the session, the thread and every task; no sink call follows.
    virtual HRESULT Logout() = 0;
    virtual HRESULT AddDir(const GUID* folder, const GUID* parent, const char16_t* name) = 0;
    virtual HRESULT DelDir(const GUID* folder) = 0;
    virtual HRESULT DelFile(const GUID* file) = 0;
    virtual HRESULT RenameFile(const GUID* entry, const char16_t* newName) = 0;
    virtual HRESULT MoveFile(const GUID* entry, const GUID* newParent) = 0;
    // Task ids from 1 upward; 0 when refused.
    virtual DWORD SendFile(const GUID* file, const char16_t* localPath, const char16_t* mainFileName,
                           const GRAIN_NOTIFY* owner) = 0;
    virtual DWORD SaveFile(const WFILELISTITEM* record, const char16_t* localPath, const char16_t* mainFileName,
                           const GRAIN_NOTIFY* owner) = 0;
    virtual HRESULT GetFileServerInfo(DWORD taskId, DWORD* checkCode, WORD* serverAppId, char* serverAddrLink,
                                      DWORD capacity) = 0;
    // A task id; E_POINTER or E_UNEXPECTED (as DWORD) for a bad call; 0
    // without a session.
    virtual DWORD RecvFile(const GUID* file, DWORD checkCode, DWORD serverAppId, const char* serverAddrLink,
                           const char16_t* localFolder, const char16_t* saveAsName, DWORD resume,
                           const GRAIN_NOTIFY* owner) = 0;
    virtual int GetFileCount(DWORD taskId) = 0;
    virtual HRESULT GetFileInfo(DWORD taskId, DWORD index, TransferFileInfo* info) = 0;
    virtual HRESULT SetFocus(DWORD taskId, int index, DWORD window, DWORD focusOnly) = 0;
    virtual HRESULT CloseTask(DWORD taskId) = 0;
    virtual HRESULT GetProgress(DWORD taskId, DWORD* total, DWORD* done) = 0;
    virtual HRESULT GetTransferName(DWORD taskId, char16_t* buffer, DWORD capacity) = 0;
    virtual DWORD GetStatus(DWORD taskId) = 0;
    virtual int IsSaveFileEnabled() = 0;
    virtual HRESULT GetFileList() = 0;

protected:
    ~IFileManager() = default;
};
