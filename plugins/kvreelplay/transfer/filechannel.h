// The data channels: one per file in flight, driving that file's data
// session. CFileSendChannel reads the file and pushes DATA_BLOCKs from the
// offset the receiver asks for, keeping at most one refused block until the
// session may take data again; CFileRecvChannel writes the blocks that
// continue the file and asks again from its end for anything else. Each
// channel ends with one report to its transfer: the record's function called
// with (its message, 3 done or 1 failed, file id), the cause in ErrorCode.
//
// Threads: wherever the transfer's handler runs; a channel is never touched by
// two threads (BytesDone may be read from another).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "filemsg.h"
#include "nexel32/grainnotify.h"
#include "nexel32/imsgbuffer.h"

struct ISessionManager;

namespace kvreelplay {

// Channel states.
enum ChannelState : int32_t {
    CHANNEL_IDLE = 0,
    CHANNEL_SETUP = 1,
    CHANNEL_SEND_BIND = 2,
    CHANNEL_RECV_BIND = 3,
    CHANNEL_SEEK = 4,  // receiver: DATA_SEEK to send; sender: bound, waiting for it
    CHANNEL_SENDING = 5,
    CHANNEL_RECEIVING = 6,
    CHANNEL_SEND_END = 7,
    CHANNEL_SEND_ACK = 8,
    CHANNEL_DONE = 9,
    CHANNEL_FAILED = 10,
};

// Causes of a failure.
constexpr uint32_t CHANNEL_ERR_CREATE = 2;   // the data session could not be created
constexpr uint32_t CHANNEL_ERR_CLOSED = 3;   // the session closed, or a block could not be sent
constexpr uint32_t CHANNEL_ERR_OPEN = 4;     // the file could not be opened
constexpr uint32_t CHANNEL_ERR_SEEK = 5;     // seeking failed, or the file ended early
constexpr uint32_t CHANNEL_ERR_WRITE = 6;    // writing the file failed
constexpr uint32_t CHANNEL_ERR_BUFFER = 12;  // no data buffer

// The end report's code.
constexpr uint32_t CHANNEL_REPORT_FAILED = 1;
constexpr uint32_t CHANNEL_REPORT_DONE = 3;

class CFileChannel {
public:
    virtual ~CFileChannel();
    CFileChannel(const CFileChannel&) = delete;
    CFileChannel& operator=(const CFileChannel&) = delete;

    // False when any is missing.
    virtual bool Init(IWMsgBufferAllocator* buffers, ISessionManager* sessions, CFileMsgProcessor* writer);
    // path: the local file. mode: 1 send, 0 receive.
    virtual bool Setup(uint32_t fileId, uint32_t token, uint32_t size, const std::string& path, uint32_t mode,
                       uint32_t append, uint32_t reuse, uint16_t session, const GRAIN_NOTIFY& report);
    // Closes the session (unless it is to be reused) and the file; idle.
    virtual void Reset();

    virtual int OnSeek(uint32_t offset, uint16_t session) = 0;
    virtual int OnEndOfData(uint16_t session) = 0;
    virtual int OnReceivedAll(uint16_t session) = 0;
    virtual int OnDataBlock(uint32_t offset, const uint8_t* data, uint32_t length, uint16_t session) = 0;
    virtual void OnWritable(uint16_t session) = 0;
    virtual void OnConnected(uint16_t session) = 0;
    virtual void OnCreateFailed(uint16_t session);
    virtual void OnDisconnected(uint16_t session) = 0;
    virtual void OnReconnected(uint16_t session) = 0;
    virtual void OnClosed(uint16_t session);

    int32_t State() const { return m_state; }
    uint32_t ErrorCode() const { return m_error; }
    uint32_t BytesDone() const { return m_done.load(std::memory_order_relaxed); }
    uint32_t FileId() const { return m_fileId; }
    uint16_t Session() const { return m_session; }

protected:
    CFileChannel() = default;
    // Opens the file once: for reading (sending) or writing (receiving).
    bool OpenFile();
    void CloseFile();
    void Fail(uint32_t error);
    void Report(uint32_t code);

    IWMsgBufferAllocator* m_buffers = nullptr;
    ISessionManager* m_sessions = nullptr;
    CFileMsgProcessor* m_writer = nullptr;
    uint32_t m_fileId = 0;
    uint32_t m_token = 0;
    int32_t m_state = CHANNEL_IDLE;
    std::atomic<uint32_t> m_done{0};
    uint32_t m_size = 0;
    std::string m_path;
    uint32_t m_mode = 0;
    uint32_t m_append = 0;
    int m_fd = -1;
    GRAIN_NOTIFY m_report{};
    uint32_t m_reuse = 0;
    uint16_t m_session = 0;
    uint32_t m_error = 0;
};

class CFileRecvChannel : public CFileChannel {
public:
    CFileRecvChannel() = default;
    ~CFileRecvChannel() override;
    // Needs mode 0; creates the path's folders.
    bool Setup(uint32_t fileId, uint32_t token, uint32_t size, const std::string& path, uint32_t mode, uint32_t append,
               uint32_t reuse, uint16_t session, const GRAIN_NOTIFY& report) override;
    void Reset() override;

    int OnSeek(uint32_t, uint16_t) override { return 0; }
    int OnEndOfData(uint16_t session) override;
    int OnReceivedAll(uint16_t) override { return 0; }
    int OnDataBlock(uint32_t offset, const uint8_t* data, uint32_t length, uint16_t session) override;
    void OnWritable(uint16_t) override {}
    void OnConnected(uint16_t session) override;
    void OnDisconnected(uint16_t) override {}
    void OnReconnected(uint16_t) override {}

private:
    // Sends what the state calls for; a refused send leaves the state.
    void StepReceive();
};

class CFileSendChannel : public CFileChannel {
public:
    CFileSendChannel() = default;
    ~CFileSendChannel() override;
    // Needs mode 1.
    bool Setup(uint32_t fileId, uint32_t token, uint32_t size, const std::string& path, uint32_t mode, uint32_t append,
               uint32_t reuse, uint16_t session, const GRAIN_NOTIFY& report) override;
    void Reset() override;

    int OnSeek(uint32_t offset, uint16_t session) override;
    int OnEndOfData(uint16_t) override { return 0; }
    int OnReceivedAll(uint16_t session) override;
    int OnDataBlock(uint32_t, const uint8_t*, uint32_t, uint16_t) override { return 0; }
    void OnWritable(uint16_t session) override;
    void OnConnected(uint16_t session) override;
    void OnDisconnected(uint16_t session) override;
    void OnReconnected(uint16_t session) override;

    bool Paused() const { return m_paused != 0; }

private:
    void StepSend();
    void PumpData();
    void ReleaseBuffer();

    IDataBuffer* m_pending = nullptr;
    // The offset of the block kept in m_pending (the buffer's 16-bit tag
    // cannot hold it).
    uint32_t m_keptOffset = 0;
    uint32_t m_paused = 1;
};

}  // namespace kvreelplay
