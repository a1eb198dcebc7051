/*
 * Keeps a table of numbered file transfers and forwards the owner's calls to them. Init supplies
 * the session manager, buffer allocator and marshal callback that the create calls bind each new
 * transfer to, so it belongs before them. Both create calls go through one template that builds,
 * starts and files the transfer, and the queries then look it up by number under the table lock.
 * Destroy takes a transfer out of the table and passes it to a background thread, which deletes it
 * later without holding up the caller.
 */
#include "ckvreelplay.h"

#include <chrono>

#include "filereceiver.h"
#include "filesender.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/imsgbuffer.h"
#include "transfertemp.h"

using kvreelplay::CFileReceiver;
using kvreelplay::CFileSender;
using kvreelplay::CFileTransfer;

namespace {

// A null path turns into an empty string, so the start calls never receive a null pointer.
std::string LocalPath(const char16_t* text) { return text ? kvreelplay::Utf8FromU16(text) : std::string(); }

}  // namespace

CKvreelplay::CKvreelplay(IUnknown* outer, IUnknown* host) : CFrameUnknown(u"Kvreelplay", outer, host) {
    // Started in the constructor body, when the lock, the condition variable and the stop flag the
    // thread uses are already built.
    m_reaper = std::thread([this] { reapDestroyedTransfers(); });
}

// The order matters: once the reaper is joined nothing else works on m_dead, so it can be walked
// without its lock, and all transfers go before the session manager and allocator they were bound
// to are released.
CKvreelplay::~CKvreelplay() {
    {
        // Set under the lock so that the reaper cannot test the flag, miss the notify and then
        // sleep out its full wait.
        std::lock_guard<std::mutex> lk(m_deadMu);
        m_reaperStop = true;
    }
    m_deadCv.notify_all();
    if (m_reaper.joinable()) m_reaper.join();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& entry : m_transfers) {
            entry.second->Stop();
            delete entry.second;
        }
        m_transfers.clear();
    }
    // Nodes of these that still wait on the owner's thread find no transfer
    // and only go back to the pool.
    for (CFileTransfer* t : m_dead) delete t;
    m_dead.clear();
    if (m_sessions) m_sessions->Release();
    m_sessions = nullptr;
    if (m_buffers) m_buffers->Release();
    m_buffers = nullptr;
}

// A host is required because Init asks it for the buffer allocator; `hr` itself may be null.
FRAMEWORKSDK::INonDelegatingUnknown* CKvreelplay::Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    if (!host) {
        if (hr) *hr = E_FAIL;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new CKvreelplay(outer, host);
}

HRESULT CKvreelplay::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IKvreelplay2) return GetInterface(static_cast<IKvreelplay2*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

// Each QueryInterface result is a reference the component keeps until it is replaced or the
// destructor runs. The new interface is fetched before the old one is released, so a failed query
// leaves the earlier pointer in place.
HRESULT CKvreelplay::Init(IUnknown* sessions, ReelplayMarshal marshal) {
    if (!sessions) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    m_marshal = marshal;
    void* p = nullptr;
    HRESULT hr = sessions->QueryInterface(IID_ISessionManager, &p);
    if (FAILED(hr)) return hr;
    if (m_sessions) m_sessions->Release();
    m_sessions = static_cast<ISessionManager*>(p);
    IUnknown* host = GetHost();
    if (!host) return E_FAIL;
    p = nullptr;
    hr = host->QueryInterface(IID_IWMsgBufferAllocator, &p);
    if (FAILED(hr)) return hr;
    if (m_buffers) m_buffers->Release();
    m_buffers = static_cast<IWMsgBufferAllocator*>(p);
    return hr;
}

// The table lock is held from taking the number to filing the transfer, so no query can meet one
// that is half started. Numbers are not reused: if the start of 1 fails, the next transfer gets 2.
template <class Transfer, class StartFn>
int CKvreelplay::CreateTransfer(const char16_t* pTempDirPath, StartFn start) {
    auto* transfer = new (std::nothrow) Transfer;
    if (!transfer) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    const int id = m_nextId++;
    if (pTempDirPath) transfer->SetTempDirPath(pTempDirPath);
    // A failed Bind skips the start. Either failure still goes through Stop, since a start may
    // have got part of the way before it gave up.
    if (!transfer->Bind(m_sessions, m_buffers, m_marshal) || FAILED(start(transfer, id))) {
        transfer->Stop();
        delete transfer;
        return 0;
    }
    m_transfers[id] = transfer;
    return id;
}

int CKvreelplay::CreateSender(const GUID* fileGuid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                              const char* serverAddress, uint8_t compress, const char16_t* sourcePath,
                              const char16_t* mainFileName, const GRAIN_NOTIFY* notify, const char16_t* pTempDirPath) {
    if (!fileGuid || !serverAddress || !notify) return E_POINTER;
    const GUID guid = *fileGuid;
    const GRAIN_NOTIFY owner = *notify;
    const std::string source = LocalPath(sourcePath);
    const std::u16string mainName = mainFileName ? mainFileName : u"";
    // The number is also handed to the transfer itself, which therefore knows the id its owner
    // uses for it.
    return CreateTransfer<CFileSender>(pTempDirPath, [&](CFileSender* t, int id) {
        return t->StartSend(guid, static_cast<uint32_t>(id), userId, checkCode, appId, serverAddress, compress, source,
                            mainName, owner);
    });
}

int CKvreelplay::CreateReceiver(const GUID* fileGuid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                                const char* serverAddress, const char16_t* wszFilePath, const char16_t* saveAsName,
                                uint32_t resume, const GRAIN_NOTIFY* notify, const char16_t* pTempDirPath) {
    if (!fileGuid || !serverAddress || !notify) return E_POINTER;
    const GUID guid = *fileGuid;
    const GRAIN_NOTIFY owner = *notify;
    const std::string folder = LocalPath(wszFilePath);
    const std::u16string saveAs = saveAsName ? saveAsName : u"";
    return CreateTransfer<CFileReceiver>(pTempDirPath, [&](CFileReceiver* t, int id) {
        return t->StartReceive(guid, static_cast<uint32_t>(id), userId, checkCode, appId, serverAddress, folder, saveAs,
                               resume, owner);
    });
}

// Needs m_lock held by the caller for as long as the pointer is used; once it is free, Destroy can
// unlink the transfer and the reaper delete it.
CFileTransfer* CKvreelplay::Find(int id) {
    auto it = m_transfers.find(id);
    return it == m_transfers.end() ? nullptr : it->second;
}

int CKvreelplay::GetFileCount(int id) {
    std::lock_guard<std::mutex> lock(m_lock);
    CFileTransfer* t = Find(id);
    return t ? static_cast<int>(t->GetFileCount()) : 0;
}

HRESULT CKvreelplay::GetFileInfo(int id, int index, TransferFileInfo* info) {
    if (!info) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    CFileTransfer* t = Find(id);
    return t ? t->GetFileInfo(index, info) : E_FAIL;
}

HRESULT CKvreelplay::SetFocus(int id, int index, uint32_t window, uint32_t focusOnly) {
    std::lock_guard<std::mutex> lock(m_lock);
    CFileTransfer* t = Find(id);
    return t ? t->SetFocus(index, window, focusOnly) : E_FAIL;
}

// An unknown number is not an error, so destroying the same one twice returns 0 both times.
HRESULT CKvreelplay::Destroy(int id) {
    CFileTransfer* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_transfers.find(id);
        if (it != m_transfers.end()) {
            found = it->second;
            found->Stop();
            m_transfers.erase(it);
        }
    }
    if (found) {
        // Taken only after m_lock is released, so the two locks are never nested here; in between,
        // only `found` refers to the transfer.
        std::lock_guard<std::mutex> lk(m_deadMu);
        m_dead.push_back(found);
    }
    m_deadCv.notify_all();
    return 0;
}

HRESULT CKvreelplay::GetProgress(int id, uint32_t* total, uint32_t* done) {
    std::lock_guard<std::mutex> lock(m_lock);
    CFileTransfer* t = Find(id);
    if (!t) return E_FAIL;
    t->GetProgress(total, done);
    return S_OK;
}

HRESULT CKvreelplay::GetName(int id, char16_t* buffer, int capacity) {
    std::lock_guard<std::mutex> lock(m_lock);
    CFileTransfer* t = Find(id);
    if (!t) return E_FAIL;
    return t->GetName(buffer, capacity) ? S_OK : E_OUTOFMEMORY;
}

uint32_t CKvreelplay::GetStatus(int id) {
    std::lock_guard<std::mutex> lock(m_lock);
    CFileTransfer* t = Find(id);
    return t ? t->GetStatus() : 0;
}

size_t CKvreelplay::DeadCount() {
    std::lock_guard<std::mutex> lk(m_deadMu);
    return m_dead.size();
}

void CKvreelplay::reapDestroyedTransfers() {
    std::unique_lock<std::mutex> lk(m_deadMu);
    while (!m_reaperStop) {
        // A transfer is freed once its last node handed to the owner's thread
        // has run: none can reach it any more.
        std::list<CFileTransfer*> free;
        for (auto it = m_dead.begin(); it != m_dead.end();) {
            if ((*it)->NodesOutstanding() == 0) {
                free.push_back(*it);
                it = m_dead.erase(it);
            } else {
                ++it;
            }
        }
        // The destructors run without the lock, so Destroy and DeadCount need not wait for them.
        lk.unlock();
        for (CFileTransfer* t : free) delete t;
        ++m_reaperPasses;
        lk.lock();
        // Only the stop flag ends this wait early. Otherwise a pass follows about every 500 ms,
        // which is also how a transfer whose last node has run in the meantime gets noticed.
        m_deadCv.wait_for(lk, std::chrono::milliseconds(500), [this] { return m_reaperStop; });
    }
}
