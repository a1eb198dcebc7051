#include <cstring>

#include "kvtrace.h"
#include "networkmsgcallback.h"
#include "platform/threadmsg.h"
#include "sessionpacket.h"
#include "wsession.h"

// TCP: the reliable sending path with its acknowledgements and resends, and
// the receiving path (packets from the stream reader, flow control).

size_t CWSession::AckBufferCount() { return m_ackBuffer.Count(); }

HRESULT CWSession::SendReliable(IWMsgBuffer* packet, DWORD length) {
    SendAckIfDue();
    // While a stream runs (many packets unacknowledged), a system call per
    // small packet is what limits it: the working thread sends whatever
    // gathered meanwhile at once, and the consumer's thread goes on. An idle
    // session still sends each packet at once. The wire bytes are the same.
    if (packet->GetDataLength() < kBatchBelow && m_state == SESSION_STATE_CONNECTED && m_socket != 0 &&
        m_tcpRecvNotify.kind == GRAIN_NOTIFY_THREAD) {
        bool deferred = false;
        bool start = false;
        {
            GRAINLIB::WAutoLock lk(m_ackBuffer.Lock());
            if (m_ackBuffer.IsBatching() || m_ackBuffer.Count() >= kBatchAfterPackets) {
                start = m_ackBuffer.AppendDeferred(packet, m_nextSendSeqNum);
                ++m_nextSendSeqNum;
                deferred = true;
            }
        }
        if (deferred) {
            packet->Release();
            if (start) {
                m_batchSocket = m_socket;
                m_batchConfig = m_config;
                StartBatchSend();
            }
            return S_OK;
        }
    }
    bool sent = false;
    {
        GRAINLIB::WAutoLock lk(m_ackBuffer.Lock());
        sent = m_ackBuffer.Append(packet, m_nextSendSeqNum, [this](IWMsgBuffer* p) { return SendBuffer(p); });
        ++m_nextSendSeqNum;
    }
    packet->Release();
    if (sent) {
        ++m_sentPackets;
        m_sentBytes += length;
        m_lastSendTime = Now();
    }
    return S_OK;
}

void CWSession::StartBatchSend() {
    if (platform::PostThreadMessage(m_tcpRecvNotify.threadId, KVLINK_MSG_SEND_BATCH, reinterpret_cast<WPARAM>(this),
                                    m_sessionId))
        return;
    // No working thread: send here.
    RunSendBatches();
}

void CWSession::RunSendBatches() {
    constexpr size_t kMaxPackets = 256;
    thread_local std::vector<BYTE> out;
    if (out.size() < kBatchBytes) out.resize(kBatchBytes);
    IWMsgBuffer* packets[kMaxPackets];
    for (;;) {
        DWORD generation = 0;
        const size_t count = m_ackBuffer.TakeBatch(packets, kMaxPackets, out.size(), &generation);
        if (count == 0) return;
        // Copied without the buffer's lock, which the consumer's sends take.
        DWORD bytes = 0;
        for (size_t i = 0; i < count; ++i) {
            const DWORD size = packets[i]->GetDataLength();
            std::memcpy(out.data() + bytes, packets[i]->GetData(), size);
            bytes += size;
            packets[i]->Release();
        }
        CGlobalConfig* config = m_batchConfig.load();
        const HRESULT hr =
            config ? config->Writer().SendRawData(out.data(), bytes, m_batchSocket.load(), 1, 0, 0) : E_POINTER;
        const bool sent = hr == S_OK;
        if (sent) {
            m_sentPackets += static_cast<DWORD>(count);
            m_sentBytes += bytes - static_cast<DWORD>(count) * kSessionSeqHeadSize;
            m_lastSendTime = config->Now();
        }
        // A refused batch waits for the socket's writable record
        // (OnTcpSendReady) or the next connection, as a refused single send.
        if (!m_ackBuffer.FinishBatch(count, generation, sent)) return;
    }
}

void CWSession::OnTcpSendReady() {
    if (m_ackBuffer.Unsent() > 0) ResendPackets();
    if (m_sendBlocked) PostEvent(SESSION_EVENT_WRITABLE);
}

void CWSession::SendAckIfDue() {
    const LONG pending = m_unackedRecv.load();
    if (pending <= 0 || m_socket == 0 || !m_tcp || m_sessionType != SESSION_TYPE_RELIABLE) return;
    const DWORD now = Now();
    if (pending < static_cast<LONG>(kAckEveryPackets) && now - m_lastAckTime < kAckIntervalMs) return;
    const HRESULT hr = m_config->Writer().WriteSessionAck(m_peerSessionId, m_lastRecvSeqNum, m_socket, m_tcp,
                                                          m_remoteIp, m_remotePort);
    if (SUCCEEDED(hr)) {
        m_lastAckTime = now;
        m_unackedRecv = 0;
    }
}

void CWSession::ProcessAck(WORD a) {
    m_ackBuffer.Acknowledge(a, m_sessionId);
    CheckWritable();
    if (m_closing && m_ackBuffer.Bytes() == 0) {
        KVTRACE(kSrc, "Session recv last data ack packet, so close connection, sessionid = %d.\n", m_sessionId);
        SendByeAndClose();
    }
}

void CWSession::ResendPackets() {
    // A run going on sends to the socket of now (after a reconnect).
    m_batchSocket = m_socket;
    m_batchConfig = m_config;
    if (m_ackBuffer.Unsent() <= 0) return;
    SendAckIfDue();
    // Many waiting packets go out in a few large sends rather than one each.
    if (m_state == SESSION_STATE_CONNECTED && m_tcp && m_socket != 0 && m_tcpRecvNotify.kind == GRAIN_NOTIFY_THREAD) {
        if (m_ackBuffer.BeginBatch()) StartBatchSend();
        return;
    }
    m_ackBuffer.ResendUnsent([this](IWMsgBuffer* p) {
        const HRESULT hr = SendBuffer(p);
        if (SUCCEEDED(hr)) m_lastSendTime = Now();
        return hr;
    });
}

void CWSession::ClearAckBuffer() { m_ackBuffer.Clear(); }

// ---- receiving ----

void CWSession::OnTcpRecvComplete(DWORD socket, GRAIN_MSG* record, int* release, bool keepable) {
    *release = 1;
    if (m_state == SESSION_STATE_CLOSED) {
        KVTRACE(kSrc, "OnTcpRecvComplete failed,session is closed,sessionid = %d,sock = %d.\n", m_sessionId, socket);
        return;
    }
    if (!(m_tcp && socket == m_socket)) {
        // The socket whose reconnect request this session accepted carries the
        // peer from its first byte on: switch before reading it.
        if (socket == m_pendingSocket && m_state == SESSION_STATE_WAITING && m_accepted)
            SwitchSocket(socket, record, 1);
    }
    if (m_tcp && socket == m_socket) {
        m_localIp = record->localIp;
        m_localPort = record->localPort;
        m_inReader = true;
        bool kept = false;
        const int r = m_reader.ProcessTcpPacket(record, m_sessionId, keepable ? m_config->Network() : nullptr, &kept);
        if (kept) *release = 0;
        m_inReader = false;
        if (m_readerResetPending) {
            m_readerResetPending = false;
            m_reader.Reset();
        }
        // One cumulative acknowledgement for all the data packets of this
        // read rather than one every third packet: a read carries many small
        // packets, and each acknowledgement costs both sides a send, a wake-up
        // and a receive.
        if (r != 0) SendAckIfDue();
        if (r == 0) {
            KVTRACE(kSrc, "Process tcp packet failed,sessionid = %d,sock = %d.\n", m_sessionId, socket);
            Disconnect();
            // A broken stream ends its connection in every state; a session
            // still waiting for its peer would otherwise keep the socket open.
            CloseSocket();
        }
        return;
    }
    KVTRACE(kSrc, "OnTcpRecvComplete failed,invalid sock,sessionid = %d,sock = %d,tcp = %d,param sock = %d.\n",
            m_sessionId, m_socket, m_tcp, socket);
}

int CWSession::OnTcpPacket(WORD /*dstSessionId*/, GRAIN_MSG* record, IWMsgBuffer* packet, WORD /*expected*/) {
    const BYTE* p = packet->GetData();
    const DWORD len = packet->GetDataLength();
    SessionPacketHead head{};
    if (!ParsePacketHead(p, len, &head) || head.size != len) {
        KVTRACE(kSrc,
                "Process tcp packet failed,invalid packet size,sessionid = %d,sock = %d,packet size = %d,datalen = "
                "%d.\n",
                m_sessionId, record ? record->socket : 0, head.size, len);
        return 0;
    }
    m_lastRecvTime = Now();
    switch (head.type) {
        case kPacketData:
            ProcessTcpDataPacket(packet);
            break;
        case kPacketBye:
            KVTRACE(kSrc, "Receive Session Bye,sessionid = %d,dstsessionid = %d.\n", m_sessionId, m_peerSessionId);
            CloseLocal();
            // Nothing more may come over a connection the peer said bye on.
            CloseSocket();
            break;
        case kPacketAck: {
            AckPacket ack{};
            if (ParseAckPacket(p, len, &ack)) {
                m_peerAckedSeqNum = ack.ackSeqNum;
                ProcessAck(ack.ackSeqNum);
            }
            break;
        }
        default:
            break;
    }
    ++m_recvPackets;
    m_recvBytes += head.size;
    return 1;
}

void CWSession::ProcessTcpDataPacket(IWMsgBuffer* packet) {
    if (m_state != SESSION_STATE_CONNECTED) {
        KVTRACE(kSrc, "Process tcp data packet failed,session isn't created,sessionid = %d,sock = %d.\n", m_sessionId,
                m_socket);
        return;
    }
    const BYTE* p = packet->GetData();
    const DWORD size = packet->GetDataLength();
    SESSION_EVENT2* e = nullptr;
    if (!m_closing) {
        e = m_config->GetEvent();
        if (!e) {
            KVTRACE(kSrc, "Process tcp data packet failed,alloca event failed,sessionid = %d,sock = %d.\n", m_sessionId,
                    m_socket);
            // Not delivered and not acknowledged: drop the connection so the
            // peer sends it again after the reconnect.
            if (m_sessionType == SESSION_TYPE_RELIABLE) Disconnect();
            return;
        }
    }
    DWORD h = kSessionHeadSize;
    if (m_sessionType == SESSION_TYPE_RELIABLE) {
        h = kSessionSeqHeadSize;
        if (size < h) {
            if (e) m_config->PutEvent(e);
            return;
        }
        const WORD seq = ReadU16BE(p + 5);
        if (m_firstDataReceived && seq != static_cast<WORD>(m_lastRecvSeqNum + 1))
            KVTRACE(kSrc, "Lost packet,sessionid = %d,last recvseqnum = %d,current seqnum = %d.\n", m_sessionId,
                    m_lastRecvSeqNum, seq);
        m_lastRecvSeqNum = seq;
        ++m_unackedRecv;
        // Inside a read the acknowledgement of small packets waits for the
        // read's last packet. Large ones fill the sender's window in a few
        // packets, so theirs goes as soon as it is due.
        if (!m_inReader || size >= CTcpPacketReader::kInPlaceFrom) SendAckIfDue();
    }
    if (m_closing || !e) return;
    e->socket = m_socket;
    e->tcp = 1;
    e->event.sessionId = m_sessionId;
    if (m_securityKind != SESSION_SECURITY_NONE && m_security) {
        IWMsgBuffer* plain = m_config->Allocator()->AllocBuffer(size);
        if (!plain) {
            KVTRACE(kSrc,
                    "Process tcp data packet failed,alloc decrypt buffer failed,sessionid = %d,sock = %d,datalen = "
                    "%d.\n",
                    m_sessionId, m_socket, size);
            m_config->PutEvent(e);
            return;
        }
        DWORD used = 0;
        if (!m_security->Decrypt(p + h, size - h, nullptr, plain->GetData(), plain->GetCapacity(), &used)) {
            KVTRACE(kSrc, "Process tcp data packet failed,decrypt data failed,sessionid = %d,sock = %d,datalen = %d.\n",
                    m_sessionId, m_socket, size);
            plain->Release();
            m_config->PutEvent(e);
            return;
        }
        plain->SetDataLength(used);
        e->buffer = plain;
        e->event.data = plain->GetData();
        e->event.length = used;
    } else {
        packet->AddRef();
        e->buffer = packet;
        e->event.data = p + h;
        e->event.length = size - h;
    }
    e->event.kind = SESSION_EVENT_DATA;
    e->event.userData1 = m_userData1;
    e->event.userData2 = m_userData2;
    // Data the peer already counts as delivered is never dropped for a full
    // queue: reading pauses instead (below), which bounds the overshoot.
    if (!PushEvent(e, true)) return;
    ReadFlowControl();
    if (!m_firstDataReceived) {
        KVTRACE(kSrc, "Received first data packet,sessionid = %d,sock = %d.\n", m_sessionId, m_socket);
        m_firstDataReceived = 1;
    }
}

void CWSession::ReadFlowControl() {
    SessionEventQueue* q = m_queue;
    if (!q || m_socket == 0 || !m_tcp) return;
    const size_t count = q->Count();
    const size_t cap = q->Capacity();
    if (count >= cap * 6 / 10 && !q->IsPaused()) {
        m_config->Network()->PauseRead(m_socket, 1);
        q->SetPaused(true);
        KVTRACE(kSrc, "Pause sock read,sock = %d,sessionid = %d.\n", m_socket, m_sessionId);
    } else if (count < cap * 2 / 10 && q->IsPaused()) {
        m_config->Network()->PauseRead(m_socket, 0);
        q->SetPaused(false);
        KVTRACE(kSrc, "Restore sock read,sock = %d,sessionid = %d.\n", m_socket, m_sessionId);
    }
}

void CWSession::ResumeReadIfDrained() {
    SessionEventQueue* q = m_queue;
    if (!q || !q->IsPaused() || m_socket == 0 || !m_config) return;
    if (q->Count() >= q->Capacity() / 5) return;
    m_config->Network()->PauseRead(m_socket, 0);
    q->SetPaused(false);
    KVTRACE(kSrc, "Restore sock read,sock = %d,sessionid = %d.\n", m_socket, m_sessionId);
}
