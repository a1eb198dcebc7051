#include "kvtrace.h"
#include "sessionpacket.h"
#include "wsession.h"

// TCP: the reliable sending path with its acknowledgements and resends, and
// the receiving path (packets from the stream reader, flow control).

size_t CWSession::AckBufferCount() { return m_ackBuffer.Count(); }

HRESULT CWSession::SendReliable(IWMsgBuffer* packet, DWORD length) {
    SendAckIfDue();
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
    if (m_ackBuffer.Unsent() <= 0) return;
    SendAckIfDue();
    m_ackBuffer.ResendUnsent([this](IWMsgBuffer* p) {
        const HRESULT hr = SendBuffer(p);
        if (SUCCEEDED(hr)) m_lastSendTime = Now();
        return hr;
    });
}

void CWSession::ClearAckBuffer() { m_ackBuffer.Clear(); }

// ---- receiving ----

void CWSession::OnTcpRecvComplete(DWORD socket, GRAIN_MSG* record, int* release) {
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
        const int r = m_reader.ProcessTcpPacket(record, m_sessionId);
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
        // Inside a read the acknowledgement waits for the read's last packet.
        if (!m_inReader) SendAckIfDue();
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
