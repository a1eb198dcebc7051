/*
 * Carries a transfer's events from the threads that report them to the owner's marshal callback
 * and runs them one at a time. A record holds only a key: fileTransferNotify finds the transfer by
 * it and queues a pool node, ThreadProcEx pops the node and hands it out with the key's handler,
 * and that handler looks the key up again before the transfer handles it. From there session
 * events go to the main session's hooks, to the channel using the session, or to the spare
 * sessions. The registry's counts let a transfer go while its nodes still wait. Bind has to
 * succeed before Start, and Retire comes before the final Stop.
 */
#include "filetransfer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>

#include "base/guidtext.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/imsgbuffer.h"
#include "transfertemp.h"

namespace kvreelplay {

namespace {

// Live transfers by key: a record's user word is 32 bits, so a record finds
// its transfer here, never through a cut pointer. Each key's message handler
// stays while nodes handed to the marshal callback wait, also after its
// transfer is gone.
struct Registry {
    // Guards every field below. No code here takes a transfer's handler lock while holding it; the
    // opposite order does occur, when a handler calls something that reports back through
    // fileTransferNotify.
    std::mutex mu;
    std::condition_variable idle;
    std::map<uint32_t, CFileTransfer*> live;
    // An entry is erased when its count falls to zero, so Retire only has to test whether the key
    // is present.
    std::map<uint32_t, uint32_t> running;  // key -> handlers running now
    std::map<uint32_t, std::unique_ptr<TransferMsgHandler>> handlers;
    std::map<uint32_t, uint32_t> pending;  // key -> nodes handed out, not yet run
    uint32_t nextKey = 1;
};

// Built when the module loads, so that they outlast whatever is made after
// (an owner's objects released at exit still find them).
Registry g_registry;
MsgPool g_nodePool(10);

Registry& Transfers() { return g_registry; }

}  // namespace

// A steady clock, so a change of the system time neither delays nor hurries retries and progress
// reports.
int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MsgPool& TransferNodePool() { return g_nodePool; }

// Lookup and push happen under one hold of the registry lock. Retire needs that lock to take the
// key out, so the transfer cannot vanish between the two. A report for a key that is no longer
// live is dropped, and the answer is S_OK either way.
HRESULT fileTransferNotify(const void*, DWORD message, WPARAM value1, LPARAM value2, DWORD, DWORD userData) {
    if (message != MSG_SESSION_NOTIFY && message != MSG_CHANNEL_RESULT) return S_OK;
    Registry& r = Transfers();
    std::lock_guard<std::mutex> lk(r.mu);
    auto it = r.live.find(userData);
    if (it == r.live.end()) return S_OK;
    CMsgMpNode* node = TransferNodePool().Alloc();
    if (!node) return S_OK;
    node->message = message;
    node->param1 = static_cast<uint32_t>(value1);
    node->param2 = static_cast<uint32_t>(value2);
    node->object = it->second;
    // A node the queue refuses still belongs to this function and goes back to the pool.
    if (!it->second->m_queue.Push(node)) TransferNodePool().Free(node);
    return S_OK;
}

// Works in three steps: find the transfer and count it as running under the lock, do the work
// without the lock, then settle the counts under it again. The middle step must be unlocked
// because the protocol work can end in fileTransferNotify, which takes the same mutex. The running
// count keeps the transfer alive meanwhile, since Retire waits for it.
bool TransferMsgHandler::HandleMessage(void* message) {
    auto* node = static_cast<CMsgMpNode*>(message);
    if (!node) return false;
    Registry& r = Transfers();
    // A local copy, because the handler may erase itself below and its member would go with it.
    const uint32_t key = m_key;
    CFileTransfer* transfer = nullptr;
    {
        std::lock_guard<std::mutex> lk(r.mu);
        auto it = r.live.find(key);
        if (it != r.live.end()) {
            transfer = it->second;
            ++r.running[key];
        }
    }
    if (transfer)
        transfer->HandleMessage(node);
    else
        TransferNodePool().Free(node);
    {
        std::lock_guard<std::mutex> lk(r.mu);
        if (transfer) {
            if (--r.running[key] == 0) r.running.erase(key);
            // The transfer still exists here although its running count may just have reached
            // zero: Retire cannot continue before this lock is released.
            --transfer->m_outstanding;
        }
        auto waiting = r.pending.find(key);
        // Takes this node off the count made in ThreadProcEx. With two nodes waiting for a retired
        // transfer, the first run leaves 1 and the handler stays; the second reaches 0 and the
        // handler is erased.
        if (waiting != r.pending.end() && --waiting->second == 0) {
            r.pending.erase(waiting);
            // The last node of a transfer that is gone: this handler goes too
            // (nothing of it is touched after).
            if (!r.live.count(key)) r.handlers.erase(key);
        }
    }
    // Wakes all waiters because one condition serves every key: the Retire that wakes first may be
    // waiting for another transfer.
    r.idle.notify_all();
    return true;
}

CFileTransfer::CFileTransfer() {
    Registry& r = Transfers();
    std::lock_guard<std::mutex> lk(r.mu);
    do {
        // The counter may wrap, so 0 and keys in use are skipped. A key found only in handlers
        // belongs to a transfer that is gone but has nodes waiting; giving it out again would run
        // those old nodes on the new transfer.
        m_key = r.nextKey++;
    } while (m_key == 0 || r.live.count(m_key) || r.handlers.count(m_key));
    r.live[m_key] = this;
    auto handler = std::make_unique<TransferMsgHandler>(m_key);
    // The plain pointer stays good after the move below: the map takes over the same object.
    m_handler = handler.get();
    r.handlers[m_key] = std::move(handler);
}

// Retire goes first so that no report or waiting node can enter the transfer while Stop takes it
// apart.
CFileTransfer::~CFileTransfer() {
    Retire();
    CFileTransfer::Stop();
}

// Removes the key first, so no new handler can start, then waits for those already running. It
// must not be called from within this transfer's own handler, whose count would never fall while
// it waits. A second call finds nothing to remove and returns.
void CFileTransfer::Retire() {
    Registry& r = Transfers();
    std::unique_lock<std::mutex> lk(r.mu);
    r.live.erase(m_key);
    r.idle.wait(lk, [&] { return r.running.count(m_key) == 0; });
    // With nodes still handed out the handler has to stay, since the marshal callback was given
    // its address; the last of them erases it.
    if (!r.pending.count(m_key)) r.handlers.erase(m_key);
}

// The marshal callback may be null; the thread then returns each node to the pool without running
// it. The transfer passes itself twice because it is the reader of both control and data messages.
bool CFileTransfer::Bind(ISessionManager* sessions, IWMsgBufferAllocator* buffers, ReelplayMarshal marshal) {
    if (!sessions || !buffers) return false;
    m_sessions = sessions;
    m_buffers = buffers;
    m_marshal = marshal;
    return m_processor.Init(sessions, this, this);
}

HRESULT CFileTransfer::Start(const GUID& fileGuid, uint32_t transferId, uint32_t userId, uint32_t checkCode,
                             uint16_t appId, const char* serverAddress, const std::string& folder,
                             const GRAIN_NOTIFY& owner) {
    // An empty folder is refused here too, which is what allows back() to be called on it below.
    if (!serverAddress || !m_sessions || folder.empty()) return E_POINTER;
    m_fileGuid = fileGuid;
    m_transferId = transferId;
    m_userId = userId;
    m_checkCode = checkCode;
    m_appId = appId;
    m_owner = owner;
    m_serverAddress = serverAddress;
    m_folder = folder;
    // Makes the folder end in exactly one added or converted slash: "in" and "in\" both become
    // "in/", and "in/" stays as it is.
    if (m_folder.back() == '\\') m_folder.back() = '/';
    if (m_folder.back() != '/') m_folder += '/';
    m_strFilePath = U16FromUtf8(m_folder);
    char guidText[40] = {};
    GuidToString(&m_fileGuid, guidText, sizeof(guidText));
    // The transfer's name is the text of its GUID, not a file name; GetName hands this out.
    m_name = U16FromUtf8(guidText);
    // Has to be cleared before the thread starts, because the thread's loop ends as soon as it
    // sees a nonzero value.
    m_threadStop = 0;
    m_progressTick = Now();
    return StartThread(true) ? S_OK : E_FAIL;
}

// Each turn waits for a node for a limited time, hands it out, then looks at the retry deadline
// and the progress interval. The protocol work itself is done by the handler, not in this loop. If
// the main session cannot be opened, the owner is told and the thread ends.
unsigned CFileTransfer::ThreadProcEx() {
    if (!OpenMainSession()) {
        Notify(TRANSFER_FAILED, 0);
        return 0;
    }
    m_progressTick = Now();
    while (!StopRequested()) {
        const int64_t retryAt = m_retryAt.load();
        // A pending retry shortens the wait so that its deadline is noticed within about 20 ms.
        // One scheduled during a long wait is first seen when that wait ends, by a node or by the
        // timeout.
        const uint32_t wait = retryAt != 0 ? 20 : 1000;
        CMsgMpNode* node = m_queue.Pop(wait);
        if (node) {
            bool handOut = m_marshal && !StopRequested();
            if (handOut) {
                // A retired transfer may already have let its handler go
                // (the owner released it while this thread still ran): only
                // a live one hands out nodes, and a node handed out keeps
                // the handler until it has run.
                std::lock_guard<std::mutex> lk(Transfers().mu);
                handOut = Transfers().live.count(m_key) != 0;
                // Counted before the callback is called, because the handler may run and count
                // down before the callback returns.
                if (handOut) ++Transfers().pending[m_key];
            }
            if (handOut) {
                m_lastActivity = static_cast<int64_t>(std::time(nullptr));
                ++m_outstanding;
                // Called without the registry lock: a callback that runs the handler at once needs
                // that lock itself.
                m_marshal(m_handler, node);
            } else {
                TransferNodePool().Free(node);
            }
        }
        int64_t due = retryAt;
        // Clears only the deadline that was read. If it was 5000 and the time is 5003, it becomes
        // 0 and the request is posted; if ScheduleRetry has meanwhile set 9000, or Stop has set 0,
        // the exchange fails and nothing is posted.
        if (due != 0 && Now() >= due && m_retryAt.compare_exchange_strong(due, 0))
            PostSelf(MSG_RETRY_REQUEST, m_retryIndex.load(), 0);
        // Progress goes out at most once a second, only while the status is 0 and once both the
        // total size and the file count are known.
        if (m_status.load() == 0 && Now() - m_progressTick >= 1000 && m_totalSize.load() != 0 &&
            m_fileCount.load() != 0) {
            Notify(TRANSFER_PROGRESS, 0);
            m_progressTick = Now();
        }
    }
    return 0;
}

// There is one retry slot, so a later call replaces an earlier one. The index is stored before the
// deadline, since the thread acts on the deadline and reads the index afterwards.
void CFileTransfer::ScheduleRetry(uint32_t index, int64_t ms) {
    m_retryIndex = index;
    m_retryAt = Now() + ms;
}

// Sends the transfer's own work through the same queue as outside reports, so that it also runs
// under the handler lock. False means that nothing was queued and the node, if there was one, is
// back in the pool.
bool CFileTransfer::PostSelf(uint32_t message, uint32_t param1, uint32_t param2) {
    CMsgMpNode* node = TransferNodePool().Alloc();
    if (!node) return false;
    node->message = message;
    node->param1 = param1;
    node->param2 = param2;
    node->object = this;
    if (m_queue.Push(node)) return true;
    TransferNodePool().Free(node);
    return false;
}

// The record carries the key and no pointer, so one that outlives the transfer simply finds
// nothing.
GRAIN_NOTIFY CFileTransfer::Record(DWORD message) const {
    return MakeCallbackNotify(&fileTransferNotify, message, m_key);
}

bool CFileTransfer::OpenMainSession() {
    const GRAIN_NOTIFY record = Record(MSG_SESSION_NOTIFY);
    // Events of this session may be queued before the call returns, but they are popped only by
    // this same thread after it leaves here. The session number is therefore set before any of
    // them is handled.
    m_mainSession = m_sessions->CreateSession(m_serverAddress.c_str(), 0, m_appId, &record);
    if (m_mainSession == 0) {
        m_status = STATUS_INTERNAL;
        return false;
    }
    m_sessions->SetSessionUserData(m_mainSession, m_transferId, m_userId);
    return true;
}

// Owns the node from here on and returns it to the pool even when a stop was requested. The stop
// flag is tested after taking the lock, so a handler that had to wait for Stop's clean-up does
// nothing.
bool CFileTransfer::HandleMessage(CMsgMpNode* node) {
    if (!node) return false;
    std::lock_guard<std::recursive_mutex> lk(m_handlerMu);
    if (!StopRequested()) {
        switch (node->message) {
            case MSG_FOCUS_CHANGE:
                OnFocus(node->param1);
                break;
            case MSG_JOB_RESULT:
                if (node->param1 == 0) OnJobDone(node->param2);
                if (node->param1 == 1) OnJobFailed(node->param2);
                break;
            case MSG_SESSION_NOTIFY: {
                const uint16_t session = static_cast<uint16_t>(node->param2);
                // One notification may stand for several events, so the session is drained until
                // it has none; a later notification may then find nothing. Each event is released
                // only after it was handled, because the handler reads its data.
                while (!StopRequested()) {
                    SESSION_EVENT* event = m_sessions->GetSessionEvent(session);
                    if (!event) break;
                    OnSessionEvent(*event);
                    m_sessions->ReleaseSessionEvent(session, event);
                }
                break;
            }
            case MSG_CHANNEL_RESULT:
                if (node->param1 == CHANNEL_REPORT_FAILED) OnChannelFailed(node->param2);
                if (node->param1 == CHANNEL_REPORT_DONE) OnChannelDone(node->param2);
                break;
            case MSG_RETRY_REQUEST:
                OnRetry(node->param1);
                break;
            default:
                break;
        }
    }
    TransferNodePool().Free(node);
    return true;
}

// Data goes to the message processor whatever session it came on. Other events are offered to the
// main session first, then to channels on that session, then to the spares.
void CFileTransfer::OnSessionEvent(const SESSION_EVENT& event) {
    const uint16_t s = event.sessionId;
    const DWORD kind = event.kind;
    if (kind == SESSION_EVENT_DATA) {
        if (event.data) m_processor.Dispatch(event.userData1, event.userData2, event.data, event.length, s);
        return;
    }
    if (s != 0 && s == m_mainSession) {
        switch (kind) {
            case SESSION_EVENT_CREATED:
                OnMainConnected(s);
                return;
            case SESSION_EVENT_CREATE_FAILED:
                OnMainCreateFailed(s);
                return;
            case SESSION_EVENT_CLOSED:
                OnMainClosed(s);
                return;
            case SESSION_EVENT_RECONNECTING:
                OnMainDisconnected(s);
                return;
            case SESSION_EVENT_RECONNECTED:
                OnMainReconnected(s);
                return;
            case SESSION_EVENT_WRITABLE:
                OnMainWritable(s);
                return;
            default:
                return;
        }
    }
    // A channel may end (and its report queue) while others are told: copy.
    std::vector<CFileChannel*> channels;
    for (auto& entry : m_channels)
        if (entry.second->Session() == s) channels.push_back(entry.second);
    // A session in use by a channel ends here even for an unknown kind of event, so it never
    // reaches the close below.
    if (!channels.empty()) {
        for (CFileChannel* c : channels) {
            switch (kind) {
                case SESSION_EVENT_CREATED:
                    c->OnConnected(s);
                    break;
                case SESSION_EVENT_CREATE_FAILED:
                    c->OnCreateFailed(s);
                    break;
                case SESSION_EVENT_CLOSED:
                    c->OnClosed(s);
                    break;
                case SESSION_EVENT_RECONNECTING:
                    c->OnDisconnected(s);
                    break;
                case SESSION_EVENT_RECONNECTED:
                    c->OnReconnected(s);
                    break;
                case SESSION_EVENT_WRITABLE:
                    c->OnWritable(s);
                    break;
                default:
                    break;
            }
        }
        return;
    }
    // Nobody uses this session any more, so it is closed instead of being left open.
    if (!OnSpareSessionEvent(kind, s)) m_sessions->CloseSession(s);
}

// Answers whether the session is a kept spare. A spare that closed or failed is given up and its
// slot emptied; other events need no action.
bool CFileTransfer::OnSpareSessionEvent(DWORD kind, uint16_t session) {
    for (uint16_t& slot : m_spare) {
        // The test for 0 comes first because 0 marks an empty slot and would otherwise match a
        // session number of 0.
        if (slot == 0 || slot != session) continue;
        if (kind == SESSION_EVENT_CREATE_FAILED || kind == SESSION_EVENT_CLOSED) {
            m_sessions->CloseSession(session);
            slot = 0;
        }
        return true;
    }
    return false;
}

// Empties the slot it takes from, so the caller becomes responsible for the session. 0 means there
// is no spare.
uint16_t CFileTransfer::TakeSpareSession() {
    for (uint16_t& slot : m_spare) {
        if (slot != 0) {
            const uint16_t s = slot;
            slot = 0;
            return s;
        }
    }
    return 0;
}

// Keeps at most two sessions: with both slots filled, a third is closed at once.
void CFileTransfer::KeepSpareSession(uint16_t session) {
    if (session == 0) return;
    for (uint16_t& slot : m_spare) {
        if (slot == 0) {
            slot = session;
            return;
        }
    }
    m_sessions->CloseSession(session);
}

// On success the channel belongs to m_channels, and RemoveChannel or Stop deletes it. On failure
// it is not deleted here and stays the caller's; it is only reset if setting it up was tried.
bool CFileTransfer::OpenChannel(CFileChannel* channel, uint32_t fileId, uint32_t token, uint32_t size,
                                const std::string& path, uint32_t mode, uint32_t append) {
    if (!channel || path.empty()) return false;
    uint16_t session = TakeSpareSession();
    const bool spare = session != 0;
    if (!spare) {
        const GRAIN_NOTIFY record = Record(MSG_SESSION_NOTIFY);
        session = m_sessions->CreateSession(m_serverAddress.c_str(), 0, m_appId, &record);
        if (session == 0) return false;
        m_sessions->SetSessionUserData(session, fileId, 0);
    }
    if (channel->Init(m_buffers, m_sessions, &m_processor) &&
        channel->Setup(fileId, token, size, path, mode, append, m_reuse, session, Record(MSG_CHANNEL_RESULT))) {
        // Entered in the map before OnConnected, so that a lookup by file id made during that call
        // finds the channel.
        m_channels[fileId] = channel;
        if (spare) {
            m_sessions->SetSessionUserData(session, fileId, 0);
            // A spare session was created earlier and its created event has passed, so the channel
            // is told by hand. For a new session the event arrives through the queue.
            channel->OnConnected(session);
        }
        return true;
    }
    channel->Reset();
    if (m_reuse)
        KeepSpareSession(session);
    else
        m_sessions->CloseSession(session);
    return false;
}

// Deletes the channel, so pointers to it end here. Its session is kept for the next file unless
// reuse is off or the channel failed.
void CFileTransfer::RemoveChannel(uint32_t fileId) {
    auto it = m_channels.find(fileId);
    if (it == m_channels.end()) return;
    CFileChannel* c = it->second;
    m_channels.erase(it);
    // Session and state are read before Reset, while the channel still holds them.
    const uint16_t session = c->Session();
    const bool keep = m_reuse && session != 0 && c->State() != CHANNEL_FAILED;
    if (keep) KeepSpareSession(session);
    if (!keep && session != 0) m_sessions->CloseSession(session);
    c->Reset();
    delete c;
}

CFileChannel* CFileTransfer::ChannelOf(uint32_t fileId) {
    auto it = m_channels.find(fileId);
    return it == m_channels.end() ? nullptr : it->second;
}

// This and the three readers below answer 0 for a file id without a channel, so a message that
// arrives after RemoveChannel has no effect.
int CFileTransfer::OnEndOfData(uint32_t fileId, uint16_t session) {
    CFileChannel* c = ChannelOf(fileId);
    return c ? c->OnEndOfData(session) : 0;
}

int CFileTransfer::OnReceivedAll(uint32_t fileId, uint16_t session) {
    CFileChannel* c = ChannelOf(fileId);
    return c ? c->OnReceivedAll(session) : 0;
}

int CFileTransfer::OnSeek(uint32_t fileId, uint32_t offset, uint16_t session) {
    CFileChannel* c = ChannelOf(fileId);
    return c ? c->OnSeek(offset, session) : 0;
}

int CFileTransfer::OnDataBlock(uint32_t fileId, uint32_t offset, const uint8_t* data, uint32_t length,
                               uint16_t session) {
    CFileChannel* c = ChannelOf(fileId);
    return c ? c->OnDataBlock(offset, data, length, session) : 0;
}

void CFileTransfer::Notify(DWORD event, uint16_t index) {
    NotifyTransferOwner(m_owner, event, static_cast<int>(m_transferId), index);
}

void CFileTransfer::Fail(uint32_t status) {
    // Set before the report, so an owner that asks for the status from its callback sees the
    // failure. A nonzero status also ends the progress reports.
    m_status = status;
    Notify(TRANSFER_FAILED, 0);
}

void CFileTransfer::ReturnQueuedNodes() {
    for (CMsgMpNode* node : m_queue.TakeRemaining()) TransferNodePool().Free(node);
    while (CMsgMpNode* node = m_queue.Pop(0)) TransferNodePool().Free(node);
}

// May be called again, as the destructor does after an earlier Stop: sessions, slots and channels
// are cleared as they are released, so a second pass finds none.
void CFileTransfer::Stop() {
    m_listKnown = 0;
    m_threadStop = 1;
    m_retryAt = 0;
    // Wakes the thread at once: every pop of a closed queue returns.
    m_queue.Close();
    // The handler lock is taken only afterwards. The thread may be inside a marshal callback that
    // needs this lock, and waiting for it with the lock held could block both.
    StopThread();
    std::lock_guard<std::recursive_mutex> lk(m_handlerMu);
    for (auto& entry : m_channels) {
        CFileChannel* c = entry.second;
        if (m_reuse && c->Session() != 0) KeepSpareSession(c->Session());
        c->Reset();
        delete c;
    }
    m_channels.clear();
    // m_sessions is null when Bind never succeeded. The stop message has to go out before the
    // session that carries it is closed.
    if (m_mainSession != 0 && m_sessions) {
        m_processor.WriteFileStop(m_mainSession);
        m_sessions->CloseSession(m_mainSession);
        m_mainSession = 0;
    }
    // Comes after the channels, whose sessions may just have been put into these slots.
    for (uint16_t& slot : m_spare) {
        if (slot != 0 && m_sessions) m_sessions->CloseSession(slot);
        slot = 0;
    }
    ReturnQueuedNodes();
}

// Window and focus flag are stored at once, while the index travels through the queue and reaches
// OnFocus under the handler lock. Without a running thread the call changes nothing.
HRESULT CFileTransfer::SetFocus(int index, uint32_t window, uint32_t focusOnly) {
    if (GetThreadID() == 0) return 0;
    m_window = window;
    m_focusOnly = focusOnly;
    PostSelf(MSG_FOCUS_CHANGE, static_cast<uint32_t>(index), 0);
    return 0;
}

uint32_t CFileTransfer::GetStatus() { return m_status.load(); }

uint32_t CFileTransfer::GetFileCount() { return m_fileCount.load(); }

bool CFileTransfer::GetProgress(uint32_t* total, uint32_t* done) {
    std::lock_guard<std::recursive_mutex> lk(m_handlerMu);
    // Bytes done are those of finished files plus what each open channel has so far: 3000
    // completed and two channels at 500 and 200 give 3700. Either output pointer may be null.
    uint32_t sum = m_completedBytes.load();
    for (auto& entry : m_channels) sum += entry.second->BytesDone();
    if (total) *total = m_totalSize.load();
    if (done) *done = sum;
    return true;
}

HRESULT CFileTransfer::GetFileInfo(int index, TransferFileInfo* info) {
    if (!info) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lk(m_handlerMu);
    // The index has to be below both the list's size and the reported count, which a derived class
    // may override. The negative test comes first because the casts would turn -1 into a huge
    // number.
    if (index < 0 || static_cast<size_t>(index) >= m_files.size() || static_cast<uint32_t>(index) >= GetFileCount())
        return E_INVALIDARG;
    const FileItem& item = m_files[static_cast<size_t>(index)];
    std::memset(info->path, 0, sizeof(info->path));
    const std::u16string path = ItemPath(static_cast<size_t>(index));
    // Leaves at least the last element of the zeroed field untouched, so a path that is cut short
    // is still terminated.
    const size_t n = std::min(path.size(), sizeof(info->path) / sizeof(info->path[0]) - 1);
    std::copy(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n), info->path);
    info->size = item.size;
    info->done = item.done;
    info->mainFile = item.mainFile ? 1 : 0;
    return S_OK;
}

// With the folder "in/" a file named "a\b.dat" gives "in/a/b.dat". The index is not checked here;
// callers do that.
std::u16string CFileTransfer::ItemPath(size_t index) const {
    std::u16string name = m_files[index].wszFileName;
    std::replace(name.begin(), name.end(), u'\\', u'/');
    return m_strFilePath + name;
}

bool CFileTransfer::GetName(char16_t* buffer, int capacity) {
    std::lock_guard<std::recursive_mutex> lk(m_handlerMu);
    // Needs room for the closing zero, so a name of 36 characters takes a capacity of 37. A buffer
    // too small gets nothing, not a shortened name.
    if (!buffer || capacity <= 0 || m_name.size() >= static_cast<size_t>(capacity)) return false;
    std::copy(m_name.begin(), m_name.end(), buffer);
    buffer[m_name.size()] = 0;
    return true;
}

}  // namespace kvreelplay
