// "Kvreelplay": the file-transfer component. Keeps the session manager and
// the marshal callback its owner gives it and hands out transfer numbers from
// 1 upward; queries on a number it does not know give their neutral values.
//
// Threads: any; one lock serialises the numbers and the queries.
#pragma once

#include <mutex>

#include "kvreelplay/ikvreelplay2.h"
#include "sdk/frameunknown.h"

struct ISessionManager;

class CKvreelplay : public IKvreelplay2, public FRAMEWORKSDK::CFrameUnknown {
public:
    CKvreelplay(IUnknown* outer, IUnknown* host);
    ~CKvreelplay() override;

    // Class-table create function: S_OK with a host object, else E_FAIL and no
    // object.
    static FRAMEWORKSDK::INonDelegatingUnknown* Create(IUnknown* outer, IUnknown* host, HRESULT* hr);

    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT Init(IUnknown* sessions, ReelplayMarshal marshal) override;
    int CreateSender(const GUID* fileGuid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                     const char* serverAddress, uint8_t compress, const char16_t* sourcePath,
                     const char16_t* mainFileName, const GRAIN_NOTIFY* notify, const char16_t* pTempDirPath) override;
    int CreateReceiver(const GUID* fileGuid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                       const char* serverAddress, const char16_t* wszFilePath, const char16_t* saveAsName,
                       uint32_t resume, const GRAIN_NOTIFY* notify, const char16_t* pTempDirPath) override;
    int GetFileCount(int id) override;
    HRESULT GetFileInfo(int id, int index, TransferFileInfo* info) override;
    HRESULT SetFocus(int id, int index, uint32_t window, uint32_t focusOnly) override;
    HRESULT Destroy(int id) override;
    HRESULT GetProgress(int id, uint32_t* total, uint32_t* done) override;
    HRESULT GetName(int id, char16_t* buffer, int capacity) override;
    uint32_t GetStatus(int id) override;

private:
    // Takes the next number; the transfer that would use it cannot start yet.
    int TakeIdForFailedStart();

    std::mutex m_lock;
    int m_nextId = 1;
    ISessionManager* m_sessions = nullptr;
    ReelplayMarshal m_marshal = nullptr;
};
