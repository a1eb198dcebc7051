// "Kvreelplay": the file-transfer component. Keeps the session manager, the
// host's buffer service and the marshal callback its owner gives it, creates
// sending and receiving transfers under numbers from 1 upward and answers
// queries on them; queries on a number it does not know give their neutral
// values. A destroyed transfer waits in the dead list until no node of it is
// still queued on the owner's thread, then the reaper frees it.
//
// Threads: any; the table lock serialises the table and the queries (and is
// held while Destroy stops a transfer); the dead list has its own lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "kvreelplay/ikvreelplay2.h"
#include "sdk/frameunknown.h"

struct ISessionManager;
struct IWMsgBufferAllocator;

namespace kvreelplay {
class CFileTransfer;
}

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

    // Transfers destroyed and not yet freed.
    size_t DeadCount();
    // Passes of the reaper so far.
    uint32_t ReaperPasses() const { return m_reaperPasses.load(); }

private:
    // Adds a started transfer under the next number; 0 (the number used up)
    // when start fails.
    template <class Transfer, class StartFn>
    int CreateTransfer(const char16_t* pTempDirPath, StartFn start);
    void reapDestroyedTransfers();
    kvreelplay::CFileTransfer* Find(int id);

    std::mutex m_lock;
    int m_nextId = 1;
    std::map<int, kvreelplay::CFileTransfer*> m_transfers;
    ISessionManager* m_sessions = nullptr;
    IWMsgBufferAllocator* m_buffers = nullptr;
    ReelplayMarshal m_marshal = nullptr;

    std::mutex m_deadMu;
    std::condition_variable m_deadCv;
    std::list<kvreelplay::CFileTransfer*> m_dead;
    bool m_reaperStop = false;
    std::atomic<uint32_t> m_reaperPasses{0};
    std::thread m_reaper;
};
