#include "kvtrace.h"
#include "wsession.h"

// KCP: the control block's updates, its datagrams out as data packets and in
// from received data packets.

void CWSession::OnTick() {
    UpdateKcp();
    // Messages left in KCP while the consumer's queue was full.
    if (m_kcp.HasMessage() && m_state == SESSION_STATE_CONNECTED) {
        const DWORD socket = m_socket;
        if (m_kcp.Receive([&](const uint8_t* data, int size) { return DeliverKcpMessage(socket, data, size); },
                          KcpRoom()) > 0)
            CheckWritable();
    }
}

size_t CWSession::KcpRoom() const {
    // KCP has acknowledged what it holds: a message is taken out only when
    // the queue has room for it, and the rest waits in KCP, whose receive
    // window then holds the sender back.
    if (!m_queue) return SIZE_MAX;
    const size_t count = m_queue->Count();
    return count < m_queue->Capacity() ? m_queue->Capacity() - count : 0;
}

bool CWSession::DeliverKcpMessage(DWORD socket, const uint8_t* data, int size) {
    IWMsgBuffer* buffer = m_config->Allocator()->AllocBuffer(static_cast<DWORD>(size));
    if (!buffer) {
        KVTRACE(kSrc,
                "Process udp data packet failed,alloc real buffer failed,sessionid = %d,sock = %d,\t\t\t\t\t\t\t "
                "datalen = %d.\n",
                m_sessionId, socket, size);
        return false;
    }
    buffer->Write(data, static_cast<DWORD>(size));
    SESSION_EVENT2* e = m_config->GetEvent();
    if (!e) {
        buffer->Release();
        return false;
    }
    e->socket = socket;
    e->tcp = 0;
    e->buffer = buffer;
    e->event.kind = SESSION_EVENT_DATA;
    e->event.sessionId = m_sessionId;
    e->event.data = buffer->GetData();
    e->event.length = static_cast<DWORD>(size);
    e->event.userData1 = m_userData1;
    e->event.userData2 = m_userData2;
    PushEvent(e, true);
    return true;
}

void CWSession::UpdateKcp() { m_kcp.Update(); }

int CWSession::OnKcpOutput(const uint8_t* datagram, int length, ikcpcb* /*kcp*/, void* session) {
    auto* self = static_cast<CWSession*>(session);
    if (self && self->m_socket != 0 && length > 0) self->SendPacket(datagram, static_cast<DWORD>(length));
    return 0;
}

void CWSession::ReceiveKcpDatagram(DWORD socket, const GRAIN_MSG* record, DWORD headSize) {
    const BYTE* payload = record->data + headSize;
    DWORD length = record->length - headSize;
    IWMsgBuffer* plain = nullptr;
    if (m_securityKind != SESSION_SECURITY_NONE && m_security) {
        plain = m_config->Allocator()->AllocBuffer(record->length);
        if (!plain) {
            KVTRACE(kSrc,
                    "Process udp data packet failed,alloc decrypt buffer failed,sessionid = %d,sock = %d,\t\t\t\t\t\t "
                    "datalen = %d.\n",
                    m_sessionId, socket, record->length);
            return;
        }
        DWORD used = 0;
        if (!m_security->Decrypt(payload, length, nullptr, plain->GetData(), plain->GetCapacity(), &used)) {
            plain->Release();
            return;
        }
        payload = plain->GetData();
        length = used;
    }
    m_kcp.Input(
        payload, length, [&](const uint8_t* data, int size) { return DeliverKcpMessage(socket, data, size); },
        KcpRoom());
    if (plain) plain->Release();
    m_firstDataReceived = 1;
    CheckWritable();
}
