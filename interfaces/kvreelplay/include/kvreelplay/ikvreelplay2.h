// The file-transfer component "Kvreelplay": its interface (operations in slot
// order), the file record it fills, the owner events and how an owner's
// GRAIN_NOTIFY record receives them.
//
// Threads: the interface may be called from any thread.
#pragma once

#include <cstdint>

#include "nexel32/grainnotify.h"
#include "platform/msghandler.h"
#include "platform/wintypes.h"

// {32EB6143-FE08-4321-B11F-05B8EE9DB18A}
constexpr CLSID CLSID_Kvreelplay = {0x32EB6143, 0xFE08, 0x4321, {0xB1, 0x1F, 0x05, 0xB8, 0xEE, 0x9D, 0xB1, 0x8A}};
// {9BCA0C14-FCFC-414F-9EDC-DFEC8233E890}
constexpr IID IID_IKvreelplay2 = {0x9BCA0C14, 0xFCFC, 0x414F, {0x9E, 0xDC, 0xDF, 0xEC, 0x82, 0x33, 0xE8, 0x90}};

// Owner events.
constexpr DWORD TRANSFER_FAILED = 4097;     // the reason is GetStatus
constexpr DWORD TRANSFER_COMPLETE = 4098;   //
constexpr DWORD TRANSFER_FILE_DONE = 4099;  // with the file's index
constexpr DWORD TRANSFER_NAME_KNOWN = 4100;
constexpr DWORD TRANSFER_PROGRESS = 4101;

// The marshal callback: callable from any thread, it has the handler's
// HandleMessage run where the owner wants the transfer protocol to run (the
// user-interface thread in the program).
using ReelplayMarshal = MsgMarshalCallback;

struct TransferFileInfo {
    char16_t path[260];  // the transfer's folder text followed by the file's name
    uint32_t size;       // bytes as the file travels
    uint32_t done;       // bytes done
    uint32_t mainFile;   // 0 or 1
};

struct IKvreelplay2 : public IUnknown {
    virtual HRESULT Init(IUnknown* sessions, ReelplayMarshal marshal) = 0;
    virtual int CreateSender(const GUID* fileGuid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                             const char* serverAddress, uint8_t compress, const char16_t* sourcePath,
                             const char16_t* mainFileName, const GRAIN_NOTIFY* notify,
                             const char16_t* pTempDirPath) = 0;
    virtual int CreateReceiver(const GUID* fileGuid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                               const char* serverAddress, const char16_t* wszFilePath, const char16_t* saveAsName,
                               uint32_t resume, const GRAIN_NOTIFY* notify, const char16_t* pTempDirPath) = 0;
    virtual int GetFileCount(int id) = 0;
    virtual HRESULT GetFileInfo(int id, int index, TransferFileInfo* info) = 0;
    virtual HRESULT SetFocus(int id, int index, uint32_t window, uint32_t focusOnly) = 0;
    virtual HRESULT Destroy(int id) = 0;
    virtual HRESULT GetProgress(int id, uint32_t* total, uint32_t* done) = 0;
    virtual HRESULT GetName(int id, char16_t* buffer, int capacity) = 0;
    virtual uint32_t GetStatus(int id) = 0;

protected:
    ~IKvreelplay2() = default;
};

// The lParam of a thread or window notification: the file index in the high
// and the transfer id in the low 16 bits.
constexpr LPARAM TransferNotifyLParam(int id, uint16_t fileIndex) {
    return static_cast<LPARAM>((static_cast<uint32_t>(fileIndex) << 16) | (static_cast<uint32_t>(id) & 0xFFFFu));
}

// Delivers one owner event by the record's kind: 1 sets its event; 2 and 3
// post its message with (event, TransferNotifyLParam); 5 calls its function
// with (its message, event, id, file index, its user word); others nothing.
inline BOOL NotifyTransferOwner(const GRAIN_NOTIFY& owner, DWORD event, int id, uint16_t fileIndex) {
    switch (owner.kind) {
        case GRAIN_NOTIFY_EVENT:
            return GrainNotify(owner, 0, 0);
        case GRAIN_NOTIFY_THREAD:
        case GRAIN_NOTIFY_WINDOW:
            return GrainNotify(owner, event, TransferNotifyLParam(id, fileIndex));
        case GRAIN_NOTIFY_CALLBACK:
            return GrainNotify(owner, event, static_cast<LPARAM>(id), nullptr, fileIndex);
        default:
            return FALSE;
    }
}
