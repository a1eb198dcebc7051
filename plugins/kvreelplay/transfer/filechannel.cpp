/*
 * Carries one file over one session, with a receiving and a sending channel on a shared base that
 * holds the descriptor, session id, state and owner's notification. After Init and Setup, session
 * events and peer messages drive a small state machine. The receiver binds, asks for an offset
 * with a seek, writes blocks strictly in order and acknowledges once it has the full size. The
 * sender binds, waits for that seek, pumps blocks until the session is full or the file is
 * through, sends the end message and reports success when the acknowledgement comes. Because the
 * receiver chooses the offset, resuming and repairing a gap use the same message.
 */
#include "filechannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "kvlink/isessionmanager.h"

namespace kvreelplay {

// ---- common ----

CFileChannel::~CFileChannel() { CloseFile(); }

// All three pointers must be set before a connection event arrives, because the step functions and
// the pump use the writer and the allocator unchecked.
bool CFileChannel::Init(IWMsgBufferAllocator* buffers, ISessionManager* sessions, CFileMsgProcessor* writer) {
    if (!buffers || !sessions || !writer) return false;
    m_buffers = buffers;
    m_sessions = sessions;
    m_writer = writer;
    return true;
}

bool CFileChannel::Setup(uint32_t fileId, uint32_t token, uint32_t size, const std::string& path, uint32_t mode,
                         uint32_t append, uint32_t reuse, uint16_t session, const GRAIN_NOTIFY& report) {
    if (path.empty()) return false;
    m_fileId = fileId;
    m_token = token;
    m_size = size;
    m_path = path;
    m_mode = mode;
    m_append = append;
    m_reuse = reuse;
    m_session = session;
    m_report = report;
    return true;
}

void CFileChannel::Reset() {
    // A session marked as reused stays open; only one the channel had to itself is closed. This
    // has to run before the two fields it tests are cleared.
    if (m_session != 0 && !m_reuse && m_sessions) m_sessions->CloseSession(m_session);
    m_reuse = 0;
    m_session = 0;
    m_fileId = 0;
    m_token = 0;
    m_size = 0;
    m_mode = 0;
    m_append = 0;
    m_path.clear();
    m_report = GRAIN_NOTIFY{};
    m_state = CHANNEL_IDLE;
}

bool CFileChannel::OpenFile() {
    // A descriptor that is already open is kept, so connecting again does not truncate what has
    // been written.
    if (m_fd >= 0) return true;
    if (m_mode == 1) {
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        // The last part is never followed: a link put there after the name
        // was checked cannot redirect the write.
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (m_append ? 0 : O_TRUNC);
        m_fd = ::open(m_path.c_str(), flags, 0600);
    }
    if (m_fd < 0) return false;
    struct stat st;
    // Checks the opened descriptor rather than the path, so the answer is about the very file that
    // will be used; directories and devices are refused.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFile();
        return false;
    }
    return true;
}

void CFileChannel::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    // The reset to -1 makes repeated calls harmless, which the destructors rely on: the derived
    // one and the base one both close.
    m_fd = -1;
}

void CFileChannel::Report(uint32_t code) { GrainNotify(m_report, code, static_cast<LPARAM>(m_fileId)); }

void CFileChannel::Fail(uint32_t error) {
    m_error = error;
    m_state = CHANNEL_FAILED;
    Report(CHANNEL_REPORT_FAILED);
}

void CFileChannel::OnCreateFailed(uint16_t session) {
    if (session != m_session) return;
    Fail(CHANNEL_ERR_CREATE);
}

void CFileChannel::OnClosed(uint16_t session) {
    if (m_sessions && session != 0) m_sessions->CloseSession(session);
    if (session != m_session) return;
    // Cleared so that a later Reset does not close the same id again.
    m_session = 0;
    Fail(CHANNEL_ERR_CLOSED);
}

// ---- receiving ----

CFileRecvChannel::~CFileRecvChannel() { CloseFile(); }

bool CFileRecvChannel::Setup(uint32_t fileId, uint32_t token, uint32_t size, const std::string& path, uint32_t mode,
                             uint32_t append, uint32_t reuse, uint16_t session, const GRAIN_NOTIFY& report) {
    if (mode != 0) return false;
    // The path needs a folder part other than the root: "a.bin" and "/a.bin" are refused, while
    // "/x/y/a.bin" creates "/x/y" first.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    std::error_code ec;
    std::filesystem::create_directories(path.substr(0, slash), ec);
    if (ec) return false;
    m_state = CHANNEL_SETUP;
    return CFileChannel::Setup(fileId, token, size, path, mode, append, reuse, session, report);
}

void CFileRecvChannel::Reset() {
    CloseFile();
    CFileChannel::Reset();
}

// The length already on disk is the resume point. With m_size 1000, a file of 400 bytes leads to a
// seek to 400, one of 1200 is emptied and starts at 0, and one of 1000 goes straight to the
// acknowledgement.
void CFileRecvChannel::OnConnected(uint16_t session) {
    if (session != m_session) return;
    if (!OpenFile()) {
        Fail(CHANNEL_ERR_OPEN);
        return;
    }
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0) {
        Fail(CHANNEL_ERR_OPEN);
        return;
    }
    uint64_t have = static_cast<uint64_t>(end);
    if (have > m_size) {
        // More than the file's size can never become the file: start again.
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
            Fail(CHANNEL_ERR_WRITE);
            return;
        }
        have = 0;
    }
    m_done = static_cast<uint32_t>(have);
    m_state = CHANNEL_RECV_BIND;
    StepReceive();
    // A file that is already complete, or has size 0, gets no block that could trigger the
    // acknowledgement, so it is started here.
    if (m_state == CHANNEL_RECEIVING && BytesDone() == m_size) {
        m_state = CHANNEL_SEND_ACK;
        StepReceive();
    }
}

// A write that does not return S_OK leaves the state unchanged, so the next call repeats the same
// step.
void CFileRecvChannel::StepReceive() {
    switch (m_state) {
        case CHANNEL_RECV_BIND:
            if (m_writer->WriteDataRecvBind(m_session, m_fileId, static_cast<uint8_t>(m_reuse), m_token) != S_OK)
                return;
            m_state = CHANNEL_SEEK;
            StepReceive();
            return;
        case CHANNEL_SEEK:
            if (m_writer->WriteDataSeek(m_session, m_fileId, BytesDone()) == S_OK) m_state = CHANNEL_RECEIVING;
            return;
        case CHANNEL_SEND_ACK:
            if (m_writer->WriteDataAck(m_session, m_fileId) != S_OK) return;
            m_state = CHANNEL_DONE;
            Report(CHANNEL_REPORT_DONE);
            return;
        default:
            return;
    }
}

int CFileRecvChannel::OnDataBlock(uint32_t offset, const uint8_t* data, uint32_t length, uint16_t session) {
    if (session != m_session || m_fd < 0) return 0;
    if (m_state == CHANNEL_DONE || m_state == CHANNEL_FAILED) return 0;
    // The sum is made in 64 bits because it could wrap in 32: offset 4294967290 plus length 10
    // would give 4 and pass the size check.
    if (length > kMaxBlockBytes || static_cast<uint64_t>(offset) + length > m_size) return 0;
    // Only the next byte in order is accepted. With 400 bytes done, a block at 600 or a repeated
    // one at 200 is dropped and the sender is asked to go on from 400.
    if (offset != BytesDone()) {
        m_state = CHANNEL_SEEK;
        StepReceive();
        return 0;
    }
    size_t written = 0;
    // One write may take only part of the block, so the rest is offered again.
    while (written < length) {
        const ssize_t w = ::write(m_fd, data + written, length - written);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            Fail(CHANNEL_ERR_WRITE);
            return 0;
        }
        written += static_cast<size_t>(w);
    }
    m_done = BytesDone() + length;
    if (BytesDone() == m_size) {
        m_state = CHANNEL_SEND_ACK;
        StepReceive();
    }
    return 1;
}

int CFileRecvChannel::OnEndOfData(uint16_t session) {
    if (session != m_session) return 0;
    if (m_state == CHANNEL_DONE || m_state == CHANNEL_FAILED) return 0;
    // The sender believes it is finished; if bytes are missing, a seek to the first missing one
    // makes it send again.
    if (BytesDone() < m_size) {
        m_state = CHANNEL_SEEK;
        StepReceive();
    }
    return 1;
}

// ---- sending ----

CFileSendChannel::~CFileSendChannel() {
    ReleaseBuffer();
    CloseFile();
}

bool CFileSendChannel::Setup(uint32_t fileId, uint32_t token, uint32_t size, const std::string& path, uint32_t mode,
                             uint32_t append, uint32_t reuse, uint16_t session, const GRAIN_NOTIFY& report) {
    if (mode != 1) return false;
    if (!CFileChannel::Setup(fileId, token, size, path, mode, append, reuse, session, report)) return false;
    m_state = CHANNEL_SETUP;
    return true;
}

void CFileSendChannel::ReleaseBuffer() {
    if (m_pending) m_pending->Release();
    m_pending = nullptr;
}

void CFileSendChannel::Reset() {
    ReleaseBuffer();
    m_paused = 1;
    CloseFile();
    CFileChannel::Reset();
}

void CFileSendChannel::OnConnected(uint16_t session) {
    if (session != m_session) return;
    if (!OpenFile()) {
        Fail(CHANNEL_ERR_OPEN);
        return;
    }
    m_paused = 0;
    m_state = CHANNEL_SEND_BIND;
    StepSend();
}

// After a successful bind the state is CHANNEL_SEEK, which has no case here, so further steps do
// nothing until OnSeek arrives. A refused bind or end message is tried again on the next writable
// or reconnected event.
void CFileSendChannel::StepSend() {
    switch (m_state) {
        case CHANNEL_SEND_BIND:
            if (m_writer->WriteDataSendBind(m_session, m_fileId, static_cast<uint8_t>(m_reuse), m_token) == S_OK)
                m_state = CHANNEL_SEEK;
            return;
        case CHANNEL_SENDING:
            PumpData();
            return;
        case CHANNEL_SEND_END:
            if (m_writer->WriteDataEnd(m_session, m_fileId) == S_OK) m_state = CHANNEL_DONE;
            return;
        default:
            return;
    }
}

int CFileSendChannel::OnSeek(uint32_t offset, uint16_t session) {
    // Also after DATA_END: a receiver that misses bytes asks again.
    if (session != m_session || m_fd < 0 || m_state == CHANNEL_FAILED) return 0;
    // An offset equal to the size is valid: the pump then reads nothing and goes directly to the
    // end message.
    if (offset > m_size || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        Fail(CHANNEL_ERR_SEEK);
        return 0;
    }
    m_done = offset;
    // Drops a block kept from a refused send, which belongs to the old position; length 0 makes
    // the pump read afresh.
    if (m_pending) m_pending->SetDataLength(0);
    m_state = CHANNEL_SENDING;
    StepSend();
    return 1;
}

// Sends block after block until the writer answers E_PENDING, the offered size is reached or
// something fails.
void CFileSendChannel::PumpData() {
    if (m_paused || m_state != CHANNEL_SENDING) return;
    if (!m_pending) {
        // Room for the message head before the block: the file is read into
        // place and the message goes out without a copy.
        m_pending = m_buffers->AllocBuffer(kDataBlockHeader + kMaxBlockBytes);
        if (!m_pending || m_pending->GetCapacity() < kDataBlockHeader + kMaxBlockBytes) {
            ReleaseBuffer();
            m_error = CHANNEL_ERR_BUFFER;
            Report(CHANNEL_REPORT_FAILED);
            return;
        }
        m_pending->SetDataLength(0);
    }
    for (;;) {
        uint8_t* message = m_pending->GetData();
        uint8_t* data = message + kDataBlockHeader;
        // The buffer's length counts the block's bytes only.
        uint32_t length = m_pending->GetDataLength();
        uint32_t offset = m_keptOffset;
        if (length == 0) {
            offset = BytesDone();
            ssize_t got = 0;
            // Reads until the block is full, so a short block means the file ended or a read
            // failed, not merely that one read returned less.
            while (got < static_cast<ssize_t>(kMaxBlockBytes)) {
                const ssize_t r = ::read(m_fd, data + got, kMaxBlockBytes - static_cast<size_t>(got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;
                got += r;
            }
            // Never past the size that was offered.
            length = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(got), m_size - BytesDone()));
            // Counts the block before it is sent, which is why a put-off block needs its own
            // m_keptOffset.
            m_done = BytesDone() + length;
        }
        if (length > 0) {
            const HRESULT hr = m_writer->WriteDataBlockInPlace(m_session, message, m_fileId, offset, length);
            // The filled buffer stays with the channel, and OnWritable resumes from here through
            // StepSend.
            if (hr == E_PENDING) {
                m_pending->SetDataLength(length);
                m_keptOffset = offset;
                return;
            }
            if (hr != S_OK) {
                Fail(CHANNEL_ERR_CLOSED);
                return;
            }
        }
        m_pending->SetDataLength(0);
        // Tested before the short-block check, since the last block of a file may well be short.
        if (BytesDone() == m_size) {
            m_state = CHANNEL_SEND_END;
            StepSend();
            return;
        }
        if (length < kMaxBlockBytes) {
            m_error = CHANNEL_ERR_SEEK;
            Report(CHANNEL_REPORT_FAILED);
            return;
        }
    }
}

// Success is reported only here, on the receiver's word, although the state may already be
// CHANNEL_DONE since the end message.
int CFileSendChannel::OnReceivedAll(uint16_t session) {
    if (session != m_session) return 0;
    if (m_state == CHANNEL_FAILED) return 0;
    if (!m_reuse) {
        if (m_sessions && m_session) m_sessions->CloseSession(m_session);
        // Cleared so that Reset does not close the session a second time.
        m_session = 0;
    }
    m_state = CHANNEL_DONE;
    Report(CHANNEL_REPORT_DONE);
    return 1;
}

void CFileSendChannel::OnWritable(uint16_t session) {
    if (session != m_session) return;
    StepSend();
}

// Only pauses the pump; the state, file position and any kept block stay as they are for
// OnReconnected to continue with.
void CFileSendChannel::OnDisconnected(uint16_t session) {
    if (session != m_session) return;
    m_paused = 1;
}

void CFileSendChannel::OnReconnected(uint16_t session) {
    if (session != m_session) return;
    m_paused = 0;
    StepSend();
}

}  // namespace kvreelplay
