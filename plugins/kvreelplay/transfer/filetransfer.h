// What a sending and a receiving transfer share: the transfer thread that
// takes the transfer's messages from its queue and hands each one to the
// owner's marshal callback, the main session and the data sessions (each
// driven by a channel), the routing of session events and received messages,
// the file list with its counters and status, and the reports to the owner.
//
// Threads: Start, Stop and the queries on the caller's thread (the
// component's table lock held); the protocol work in HandleMessage, wherever
// the marshal callback runs it, one message at a time under the transfer's
// handler lock. fileTransferNotify runs on session-plug-in and job threads and
// only queues.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/msgmpnode.h"
#include "base/wthread.h"
#include "filechannel.h"
#include "filemsg.h"
#include "filetaskthread.h"
#include "kvlink/isessionmanager.h"
#include "kvreelplay/ikvreelplay2.h"
#include "nexel32/grainnotify.h"
#include "transferstatus.h"

struct ISessionManager;
struct IWMsgBufferAllocator;

namespace kvreelplay {

// Messages of a transfer's queue.
constexpr uint32_t MSG_SESSION_NOTIFY = 1124;  // param1 the session's report, param2 the session
constexpr uint32_t MSG_CHANNEL_RESULT = 1125;  // param1 1 failed / 3 done, param2 the file id
constexpr uint32_t MSG_FOCUS_CHANGE = 1126;    // param1 the file index
// The receiver's timed repeat of a file request the server was not ready for
// (param1 the file index).
constexpr uint32_t MSG_RETRY_REQUEST = 1128;

// Milliseconds of a monotonic clock; tests give their own.
using TransferClock = std::function<int64_t()>;
int64_t SteadyMilliseconds();

// The handler a transfer gives the marshal callback: runs one queued node on
// its transfer, or only gives the node back when the transfer is gone. One
// per transfer, kept until its transfer is gone and its last node has run.
class TransferMsgHandler final : public MsgHandler {
public:
    explicit TransferMsgHandler(uint32_t key) : m_key(key) {}
    bool HandleMessage(void* message) override;

private:
    const uint32_t m_key;
};

// The function of every record a transfer hands out (kind 5, user word = the
// transfer's key): queues messages 1124 and 1125 on the transfer. 1.
HRESULT fileTransferNotify(const void* sender, DWORD message, WPARAM value1, LPARAM value2, DWORD reserved,
                           DWORD userData);

class CFileTransfer : public CFileControlMsgReader, public CFileDataMsgReader, public GRAINLIB::WThread {
public:
    CFileTransfer();
    // Stops the transfer, leaves the registry (waiting for a handler that
    // runs) and frees it.
    ~CFileTransfer() override;

    virtual bool GetName(char16_t* buffer, int capacity);
    virtual uint32_t GetFileCount();
    virtual HRESULT GetFileInfo(int index, TransferFileInfo* info);
    virtual HRESULT SetFocus(int index, uint32_t window, uint32_t focusOnly);
    virtual uint32_t GetStatus();
    virtual bool GetProgress(uint32_t* total, uint32_t* done);
    // Ends the thread, drops the channels, sends FILE_STOP and closes every
    // session; queued nodes go back. Cancels a timed request.
    virtual void Stop();
    // folder: the transfer's local folder (UTF-8, "/" appended when missing).
    virtual HRESULT Start(const GUID& fileGuid, uint32_t transferId, uint32_t userId, uint32_t checkCode,
                          uint16_t appId, const char* serverAddress, const std::string& folder,
                          const GRAIN_NOTIFY& owner);
    virtual bool Bind(ISessionManager* sessions, IWMsgBufferAllocator* buffers, ReelplayMarshal marshal);

    // Leaves the registry: records and nodes no longer reach this transfer;
    // waits while a handler of it runs. Derived destructors call it first.
    void Retire();

    // Runs one node (the protocol work). False for a null node.
    bool HandleMessage(CMsgMpNode* node);

    // Nodes handed to the marshal callback and not yet run.
    uint32_t NodesOutstanding() const { return m_outstanding.load(); }
    uint32_t Key() const { return m_key; }
    void SetClock(TransferClock clock) { m_clock = std::move(clock); }
    // A timed request waits to be repeated.
    bool RetryPending() const { return m_retryAt.load() != 0; }

    // Data reader: each goes to the channel of the file id.
    int OnEndOfData(uint32_t fileId, uint16_t session) override;
    int OnReceivedAll(uint32_t fileId, uint16_t session) override;
    int OnSeek(uint32_t fileId, uint32_t offset, uint16_t session) override;
    int OnDataBlock(uint32_t fileId, uint32_t offset, const uint8_t* data, uint32_t length, uint16_t session) override;

    unsigned ThreadProcEx() override;

protected:
    friend class TransferMsgHandler;
    friend HRESULT fileTransferNotify(const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD);

    virtual bool OpenMainSession();
    virtual void OnSessionEvent(const SESSION_EVENT& event);
    void Notify(DWORD event, uint16_t index);
    bool OpenChannel(CFileChannel* channel, uint32_t fileId, uint32_t token, uint32_t size, const std::string& path,
                     uint32_t mode, uint32_t append);
    void RemoveChannel(uint32_t fileId);
    void KeepSpareSession(uint16_t session);
    uint16_t TakeSpareSession();
    bool OnSpareSessionEvent(DWORD kind, uint16_t session);
    CFileChannel* ChannelOf(uint32_t fileId);
    // A record of kind 5 for this transfer with the given message.
    GRAIN_NOTIFY Record(DWORD message) const;
    // Fails the transfer: status and TRANSFER_FAILED.
    void Fail(uint32_t status);
    // Pushes one node of this transfer's own (1126, 1128).
    bool PostSelf(uint32_t message, uint32_t param1, uint32_t param2);
    bool StopRequested() const { return m_threadStop.load() != 0; }
    int64_t Now() const { return m_clock ? m_clock() : SteadyMilliseconds(); }
    // Asks the thread to post MSG_RETRY_REQUEST for index after ms.
    void ScheduleRetry(uint32_t index, int64_t ms);

    // The local path of a file that GetFileInfo gives: the folder and the
    // file's name with "/" between its parts.
    virtual std::u16string ItemPath(size_t index) const;

    virtual void OnMainConnected(uint16_t) {}
    virtual void OnMainClosed(uint16_t) {}
    virtual void OnMainCreateFailed(uint16_t) {}
    virtual void OnMainReconnected(uint16_t) {}
    virtual void OnMainDisconnected(uint16_t) {}
    virtual void OnMainWritable(uint16_t) {}
    virtual void OnChannelDone(uint32_t) {}
    virtual void OnChannelFailed(uint32_t) {}
    virtual void OnJobDone(uint32_t) {}
    virtual void OnJobFailed(uint32_t) {}
    virtual void OnFocus(uint32_t) {}
    virtual void OnRetry(uint32_t) {}

    CFileMsgProcessor m_processor;
    ISessionManager* m_sessions = nullptr;
    IWMsgBufferAllocator* m_buffers = nullptr;
    ReelplayMarshal m_marshal = nullptr;
    GRAIN_NOTIFY m_owner{};
    std::map<uint32_t, CFileChannel*> m_channels;
    uint32_t m_listKnown = 0;
    std::atomic<uint32_t> m_threadStop{1};
    GUID m_fileGuid{};
    uint32_t m_userId = 0;
    uint32_t m_transferId = 0;
    uint32_t m_checkCode = 0;
    uint16_t m_appId = 4;
    uint16_t m_mainSession = 0;
    std::atomic<uint32_t> m_totalSize{0};
    std::atomic<uint32_t> m_completedBytes{0};
    std::atomic<uint32_t> m_status{0};
    std::u16string m_name;
    std::u16string m_strFilePath;  // the folder as the owner sees it
    std::string m_folder;          // the same, local (UTF-8, ends in "/")
    std::string m_serverAddress;
    std::atomic<uint32_t> m_fileCount{0};
    int32_t m_focus = -1;
    std::atomic<uint32_t> m_window{2};
    std::atomic<uint32_t> m_focusOnly{0};
    std::vector<FileItem> m_files;
    uint32_t m_reuse = 1;
    uint16_t m_spare[2] = {0, 0};
    MsgQueue m_queue{1000};
    std::atomic<int64_t> m_lastActivity{0};

    // Serialises HandleMessage, Stop's clean-up and the queries that walk the
    // lists. Recursive: an owner's callback may query from inside a handler.
    mutable std::recursive_mutex m_handlerMu;

private:
    void ReturnQueuedNodes();

    uint32_t m_key = 0;
    TransferMsgHandler* m_handler = nullptr;  // the registry's
    std::atomic<uint32_t> m_outstanding{0};
    TransferClock m_clock;
    std::atomic<int64_t> m_retryAt{0};
    std::atomic<uint32_t> m_retryIndex{0};
    int64_t m_progressTick = 0;
};

// The pool every transfer's nodes come from: nodes outlive any one transfer,
// so one still waiting on the owner's thread stays valid after its transfer
// is gone.
MsgPool& TransferNodePool();

}  // namespace kvreelplay
