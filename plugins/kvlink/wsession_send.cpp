/*
 * Decides whether a session may send a message now, then hands it to KCP or wraps it as a data
 * packet for the socket. SendData checks the state and, for reliable sessions, the backlog;
 * SendPacket builds the packet, passes reliable TCP ones to SendReliable and writes the others
 * itself. A refusal is remembered in m_writablePending or m_sendBlocked, and CheckWritable turns
 * the first into a writable event once the backlog has shrunk.
 */
#include "kvtrace.h"
#include "sessionpacket.h"
#include "wsession.h"

// Sending shared by every transport: flow control of reliable sessions and
// the data packet; the TCP acknowledgement path is in wsession_tcp.cpp.

namespace {

constexpr DWORD kBlockedLogInterval = 60000;

}  // namespace

// Being over the byte limit blocks only when more than kBlockedMinPackets are waiting, so a few
// large packets may exceed it. kBlockedPackets blocks whatever their size.
bool CWSession::IsBlocked() {
    if (m_kcp.IsCreated()) return m_kcp.IsBlocked(m_bufferLimit);
    GRAINLIB::WAutoLock lk(m_ackBuffer.Lock());
    const size_t count = m_ackBuffer.Count();
    return (m_ackBuffer.Bytes() > m_bufferLimit && count > kBlockedMinPackets) || count >= kBlockedPackets;
}

HRESULT CWSession::SendData(const BYTE* data, DWORD length) {
    if (m_closing) return E_FAIL;
    if (m_state != SESSION_STATE_CONNECTED && m_state != SESSION_STATE_WAITING && m_state != SESSION_STATE_RECONNECTING)
        return E_FAIL;
    if (m_sessionType == SESSION_TYPE_RELIABLE) {
        const bool blocked = IsBlocked();
        // Written on a successful check too, which clears an older refusal; CheckWritable posts
        // nothing while it is 0.
        m_writablePending = blocked ? 1 : 0;
        if (blocked) {
            ++m_blockedCount;
            const DWORD now = Now();
            if (now - m_blockedLogTime > kBlockedLogInterval) {
                KVTRACE(kSrc, "AckBuffer blocked %d times,sessionid = %d,ack buffer len = %d,count = %d.\n",
                        m_blockedCount, m_sessionId, static_cast<int>(m_ackBuffer.Bytes()),
                        static_cast<int>(AckBufferCount()));
                m_blockedCount = 0;
                m_blockedLogTime = now;
            }
            return E_PENDING;
        }
    }
    if (m_kcp.IsCreated()) {
        // The peer takes each message into a buffer of this size: a longer one
        // would be sent but never received, and would stall every later one.
        if (length > CKcpChannel::kMaxMessage) {
            KVTRACE(kSrc, "Max data packet,datalen = %d,session = %d.\n", length, m_sessionId);
            return E_INVALIDARG;
        }
        return m_kcp.Send(data, length);
    }
    return SendPacket(data, length);
}

HRESULT CWSession::SendBuffer(IWMsgBuffer* packet) {
    return m_config->Writer().SendMsgBuffer(packet, m_socket, m_tcp, m_remoteIp, m_remotePort);
}

HRESULT CWSession::SendPacket(const BYTE* data, DWORD length) {
    IWMsgBuffer* packet =
        m_config->Writer().MakeSessionData(m_peerSessionId, m_nextSendSeqNum, m_security, m_sessionType, data, length);
    if (!packet) {
        KVTRACE(kSrc, "Send data failed,out of memory,sessionid = %d,datalen = %d.\n", m_sessionId, length);
        return E_OUTOFMEMORY;
    }
    const DWORD size = packet->GetDataLength();
    if (size > kMaxSessionPacketSize) {
        KVTRACE(kSrc, "Max data packet,datalen = %d,session = %d.\n", length, m_sessionId);
        packet->Release();
        return E_INVALIDARG;
    }
    // SendReliable takes over the packet's reference; the paths below release it here.
    if (m_sessionType == SESSION_TYPE_RELIABLE && m_tcp) return SendReliable(packet, length);
    const HRESULT hr = SendBuffer(packet);
    // OnTcpSendReady reads this to tell the consumer that the socket takes data again.
    m_sendBlocked = hr == E_PENDING ? 1 : 0;
    packet->Release();
    if (hr == E_PENDING) {
        if (!m_tcp && m_socket != 0) GrowUdpSendBuffer();
        return hr;
    }
    if (hr == S_OK) {
        ++m_sentPackets;
        m_sentBytes += length;
        m_lastSendTime = Now();
    }
    return hr;
}

void CWSession::CheckWritable() {
    if (m_writablePending && !IsBlocked()) {
        m_writablePending = 0;
        // If the event cannot be posted the flag is set again, so a later call retries.
        if (!PostEvent(SESSION_EVENT_WRITABLE)) m_writablePending = 1;
    }
}
