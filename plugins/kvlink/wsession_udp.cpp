#include "kvtrace.h"
#include "networkmsgcallback.h"
#include "sessionconnector.h"
#include "sessionpacket.h"
#include "sessionreconnector.h"
#include "wsession.h"

// UDP: datagrams received on the session's socket (data, bye, and the
// responses and requests of a reconnect), and the send buffer growth.

namespace {

constexpr DWORD kUdpSendBufferMax = 0x40000;

}  // namespace

void CWSession::OnUdpRecvComplete(DWORD socket, GRAIN_MSG* record, int* release) {
    *release = 1;
    if (m_state == SESSION_STATE_CLOSED || !record) return;
    // A record read in place goes to the consumer with its event and may be
    // handed back before this returns: only this copy is used after the push.
    const DWORD recordLength = record->length;
    SessionPacketHead head{};
    if (!ParsePacketHead(record->data, record->length, &head)) return;
    if (head.type == kPacketSessionResponse) {
        // Responses for a connect or reconnect on a shared socket go to that
        // worker's thread.
        if (m_state == SESSION_STATE_CONNECTING && m_connector) {
            if (m_connector->PostThreadMsg(KVLINK_MSG_SESSION_RESPONSE, reinterpret_cast<WPARAM>(record), 0))
                *release = 0;
        } else if (m_state == SESSION_STATE_RECONNECTING && m_reconnector) {
            if (m_reconnector->PostThreadMsg(KVLINK_MSG_SESSION_RESPONSE, reinterpret_cast<WPARAM>(record), 0))
                *release = 0;
        }
        return;
    }
    if (head.type == kPacketReconnectRequest) OnReconnectRequest(socket, record, 0);
    if (m_state == SESSION_STATE_WAITING && m_accepted && (head.type == kPacketData || head.type == kPacketActive) &&
        PeerAddressAllowed(record->remoteIp))
        SwitchSocket(socket, record, 0);
    if (m_tcp || socket != m_socket) return;
    if (record->remoteIp != m_remoteIp || record->remotePort != m_remotePort) {
        char a[16], b[16];
        KVTRACE(kSrc, "Session Remote Addr Changed,sessionid = %d,Old IP = %s,Port = %d,New IP = %s,Port = %d.\n",
                m_sessionId, IpText(m_remoteIp, a), m_remotePort, IpText(record->remoteIp, b), record->remotePort);
        if (m_accepted) {
            // Only the same host may move to a new port (a NAT rebinding).
            if (!PeerAddressAllowed(record->remoteIp)) return;
            m_remoteIp = record->remoteIp;
            m_remotePort = record->remotePort;
        }
    }
    m_localIp = record->localIp;
    m_localPort = record->localPort;
    if (head.type == kPacketData && m_state == SESSION_STATE_CONNECTED) {
        const DWORD h = SessionDataHeadSize(m_sessionType);
        if (record->length < h) return;
        if (m_kcp.IsCreated()) {
            ReceiveKcpDatagram(socket, record, h);
            ++m_recvPackets;
            m_lastRecvTime = Now();
            m_recvBytes += record->length;
            return;
        }
        SESSION_EVENT2* e = m_config->GetEvent();
        if (!e) return;
        e->socket = socket;
        e->tcp = 0;
        if (m_securityKind != SESSION_SECURITY_NONE && m_security) {
            IWMsgBuffer* plain = m_config->Allocator()->AllocBuffer(record->length);
            if (!plain) {
                KVTRACE(kSrc,
                        "Process udp data packet failed,alloc decrypt buffer failed,sessionid = %d,sock = "
                        "%d,\t\t\t\t\t\t datalen = %d.\n",
                        m_sessionId, socket, record->length);
                m_config->PutEvent(e);
                return;
            }
            DWORD used = 0;
            if (!m_security->Decrypt(record->data + h, record->length - h, nullptr, plain->GetData(),
                                     plain->GetCapacity(), &used)) {
                plain->Release();
                m_config->PutEvent(e);
                return;
            }
            plain->SetDataLength(used);
            e->buffer = plain;
            e->event.data = plain->GetData();
            e->event.length = used;
        } else {
            // Read in place: the event hands the record back when released
            // (also when the push fails).
            e->hostMsg = record;
            e->event.data = record->data + h;
            e->event.length = record->length - h;
            *release = 0;
        }
        e->event.kind = SESSION_EVENT_DATA;
        e->event.sessionId = m_sessionId;
        e->event.userData1 = m_userData1;
        e->event.userData2 = m_userData2;
        PushEvent(e, false);
        m_firstDataReceived = 1;
    } else if (head.type == kPacketBye) {
        KVTRACE(kSrc, "Receive Session Bye,sessionid = %d,dstsessionid = %d.\n", m_sessionId, m_peerSessionId);
        CloseLocal();
        CloseSocket();
    }
    ++m_recvPackets;
    m_lastRecvTime = Now();
    m_recvBytes += recordLength;
}

void CWSession::GrowUdpSendBuffer() {
    DWORD cur = 0, len = 4;
    m_config->Network()->GetUdpOption(m_socket, WNET_OPT_SNDBUF, &cur, &len);
    if (cur < kUdpSendBufferMax) {
        KVTRACE(kSrc, "Adjust session sock send buffer,sessionid = %d,sock = %d,old size = %d,current size = %d.\n",
                m_sessionId, m_socket, cur, cur * 2);
        DWORD nv = cur * 2;
        len = 4;
        m_config->Network()->SetUdpOption(m_socket, WNET_OPT_SNDBUF, &nv, &len);
    }
}
