#include "wsession.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "kvtrace.h"
#include "networkmsgcallback.h"
#include "sessionconnector.h"
#include "sessionpacket.h"
#include "sessionreconnector.h"
#include "sessionsecurity.h"

namespace {

constexpr const char* kSrc = "sessionmanager/wsession";

// x in [p, q) over 16-bit sequence numbers.
bool InRange(WORD x, WORD p, WORD q) {
    if (p <= q) return p <= x && x < q;
    return x >= p || x < q;
}

constexpr DWORD kRepeatWindow = 15536;
constexpr DWORD kBlockedLogInterval = 60000;
constexpr DWORD kStatsWindow = 5000;
constexpr DWORD kUdpSendBufferMax = 0x40000;

}  // namespace

CWSession::CWSession() {
    m_lastAckTime = 0;
    m_windowStart = 0;
}

CWSession::~CWSession() { Reset(); }

const char* CWSession::IpText(DWORD ip, char (&buf)[16]) const {
    in_addr a;
    a.s_addr = ip;
    if (!inet_ntop(AF_INET, &a, buf, sizeof(buf))) buf[0] = 0;
    return buf;
}

bool CWSession::Init(CGlobalConfig* config, SessionEventQueue* queue, const GRAIN_NOTIFY& udpNotify,
                     const GRAIN_NOTIFY& tcpNotify) {
    if (!config || !queue) return false;
    m_config = config;
    m_queue = queue;
    m_udpRecvNotify = udpNotify;
    m_tcpRecvNotify = tcpNotify;
    m_lastAckTime = Now();
    m_windowStart = m_lastAckTime;
    return m_reader.Init(config->Allocator(), this);
}

// ---- establishing ----

void CWSession::SetConnected() {
    m_closedReported = 0;
    m_state = SESSION_STATE_CONNECTED;
    m_lastRecvTime = m_establishedTime = Now();
    if (m_transport == ADDR_TYPE_KCP && !m_kcp.IsCreated()) m_kcp.Create(this, &CWSession::OnKcpOutput);
    PostEvent(m_accepted ? SESSION_EVENT_ACCEPTED : SESSION_EVENT_CREATED);
}

bool CWSession::AcceptSession(WORD peerSessionId, BYTE sessionType, BYTE securityKind, const GRAIN_NOTIFY* notify,
                              DWORD tcp, DWORD socket, DWORD localIp, WORD localPort, DWORD remoteIp, WORD remotePort,
                              WORD appId) {
    if (!notify || !m_config || m_state != SESSION_STATE_CLOSED) return false;
    ISessionSecurity* security = GetSessionSecurity(securityKind);
    if (!security) return false;
    m_security = security;
    m_peerSessionId = peerSessionId;
    m_sessionType = sessionType;
    m_securityKind = securityKind;
    m_appId = appId;
    m_socket = socket;
    m_tcp = tcp ? 1 : 0;
    m_remoteIp = remoteIp;
    m_remotePort = remotePort;
    m_localIp = localIp;
    m_localPort = localPort;
    m_notify = *notify;
    m_accepted = 1;
    m_acceptedPeerIp = remoteIp;
    m_transport = m_tcp ? ADDR_TYPE_TCP : (sessionType == SESSION_TYPE_PLAIN ? ADDR_TYPE_UDP : ADDR_TYPE_KCP);
    m_server = ServerEndpoint{localIp, localPort, m_transport};
    char l[16], r[16];
    KVTRACE(kSrc,
            "Accept Session,sessiontype = %d,local sessionid = %d,peer sessionid = %d,tcp = %d,sock = %d,LocalIP = "
            "%s,\t\t LocalPort = %d,dwRemoteIP = %s,dwRemotePort = %d,AppID = %d,Notify ThreadID = %d,ThreadMsg = "
            "%d.\n",
            sessionType, m_sessionId, peerSessionId, m_tcp, socket, IpText(localIp, l), localPort, IpText(remoteIp, r),
            remotePort, appId, m_notify.kind == GRAIN_NOTIFY_THREAD ? m_notify.threadId : 0, m_notify.message);
    if (m_tcp) m_config->Network()->SetSockUserData(socket, m_sessionId);
    SetConnected();
    return true;
}

bool CWSession::ConnectSession(const char* addrList, BYTE sessionType, WORD appId, const GRAIN_NOTIFY* notify,
                               DWORD sharedUdpSocket, DWORD shareTcp) {
    if (!addrList || !notify || !m_config || m_state != SESSION_STATE_CLOSED) return false;
    m_appId = appId;
    m_sessionType = sessionType;
    m_notify = *notify;
    m_sharedUdpSocket = sharedUdpSocket;
    m_shareTcp = shareTcp;
    m_state = SESSION_STATE_CONNECTING;
    m_accepted = 0;
    m_connector = std::make_unique<CSessionConnector>();
    if (!m_connector->Init(m_config, this) ||
        !m_connector->Start(addrList, &m_serverList, sessionType, appId, m_sessionId, sharedUdpSocket, shareTcp)) {
        m_connector.reset();
        m_state = SESSION_STATE_CLOSED;
        return false;
    }
    return true;
}

void CWSession::OnConnected(const ServerEndpoint& server, ISessionSecurity* security, BYTE securityKind,
                            WORD peerSessionId, DWORD socket, DWORD localIp, WORD localPort) {
    m_socket = socket;
    m_tcp = server.addrType == ADDR_TYPE_TCP ? 1 : 0;
    if (m_state == SESSION_STATE_CLOSED) {
        ReleaseSessionSecurity(security);
        CloseSocket();
        return;
    }
    m_security = security;
    m_securityKind = securityKind;
    m_peerSessionId = peerSessionId;
    m_remoteIp = server.address;
    m_remotePort = server.port;
    m_localIp = localIp;
    m_localPort = localPort;
    m_server = server;
    m_transport = server.addrType;
    IWNetwork* net = m_config->Network();
    if (m_tcp) {
        net->SetSockNotify(socket, &m_tcpRecvNotify);
    } else {
        net->SetUdpNotify(socket, &m_udpRecvNotify);
    }
    char l[16], r[16];
    KVTRACE(kSrc,
            "Session Created,local sessionid = %d,peer sessionid = %d,sessiontype = %d,tcp = %d,sock = %d,LocalIP = "
            "%s,\t\t LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n",
            m_sessionId, peerSessionId, m_sessionType, m_tcp, socket, IpText(localIp, l), localPort,
            IpText(m_remoteIp, r), m_remotePort);
    SetConnected();
    m_config->Writer().WriteSessionActive(m_peerSessionId, m_socket, m_tcp, m_remoteIp, m_remotePort);
}

void CWSession::OnConnectFailed() {
    PostEvent(SESSION_EVENT_CREATE_FAILED);
    m_state = SESSION_STATE_CLOSED;
}

// ---- losing and resuming the connection ----

void CWSession::Disconnect() {
    if (m_state == SESSION_STATE_WAITING || m_state == SESSION_STATE_RECONNECTING) return;
    CloseSocket();
    if (m_state == SESSION_STATE_CLOSED) return;
    KVTRACE(kSrc, "Session Disconnect,so reconnect session,sessionid = %d.\n", m_sessionId);
    ResetReader();
    PostEvent(SESSION_EVENT_RECONNECTING);
    m_disconnectTime = Now();
    if (m_accepted) {
        m_state = SESSION_STATE_WAITING;
        return;
    }
    m_state = SESSION_STATE_RECONNECTING;
    StopWorkers();
    m_reconnector = std::make_unique<CSessionReconnector>();
    if (!m_reconnector->Init(m_config, this) ||
        !m_reconnector->Start(&m_serverList, &m_server, m_sessionType, m_appId, m_sessionId, m_peerSessionId,
                              m_securityKind, m_lastRecvSeqNum, 3 * m_timeout, m_sharedUdpSocket, m_shareTcp)) {
        m_reconnector.reset();
        OnReconnectFailed();
    }
}

void CWSession::ResetReader() {
    // Inside the reader's own callback the packet in hand must stay valid.
    if (m_inReader)
        m_readerResetPending = true;
    else
        m_reader.Reset();
}

void CWSession::OnTcpClosed(DWORD socket) {
    if (socket != m_socket || !m_tcp || socket == 0) return;
    m_socket = 0;
    KVTRACE(kSrc, "tcp sock closed,so session disconnect,sessionid = %d,sock = %d,\n", m_sessionId, socket);
    Disconnect();
}

void CWSession::OnUdpClosed(DWORD socket) {
    if (socket != 0 && socket == m_sharedUdpSocket) m_sharedUdpSocket = 0;
    if (socket != m_socket || m_tcp || socket == 0) return;
    m_socket = 0;
    KVTRACE(kSrc, "Udp sock closed,so session disconnect,sessionid = %d,sock = %d,\n", m_sessionId, socket);
    Disconnect();
}

bool CWSession::PeerAddressAllowed(DWORD ip) const {
    // A session accepted from one host cannot be moved to another: the two
    // 16-bit ids alone are easy to guess.
    return !m_accepted || ip == m_acceptedPeerIp;
}

bool CWSession::OnReconnectRequest(DWORD socket, const GRAIN_MSG* record, DWORD tcp) {
    ReconnectRequestPacket req{};
    if (!record || !ParseReconnectRequest(record->data, record->length, &req)) return false;
    KVTRACE(kSrc,
            "On Reconnect Request,sessionid = %d,src sessionid = %d,ack seqnum = %d,local send seqnum = %d,\t\t recv "
            "last seqnum = %d,ack buffer size = %d.\n",
            m_sessionId, req.srcSessionId, req.lastRecvSeqNum, m_nextSendSeqNum, m_lastRecvSeqNum,
            static_cast<int>(AckBufferCount()));
    bool accepted = false;
    if (!m_accepted) {
        KVTRACE(kSrc, "Session is not accepted,so reject reconnect request,sessionid = %d,dst sessionid = %d.\n",
                m_sessionId, m_peerSessionId);
    } else if (req.sessionType != m_sessionType) {
        KVTRACE(kSrc,
                "Session reject reconnect request,invalid session type sessionid = %d,dst sessionid = %d,\t\t\t\t "
                "sessiontype = %d,request sessiontype = %d.\n",
                m_sessionId, m_peerSessionId, m_sessionType, req.sessionType);
    } else if (req.securityKind != m_securityKind) {
        KVTRACE(kSrc,
                "Session reject reconnect request,invalid security type sessionid = %d,dst sessionid = %d,\t\t\t\t "
                "securitytype = %d,request securitytype = %d.\n",
                m_sessionId, m_peerSessionId, m_securityKind, req.securityKind);
    } else if (req.dstSessionId != m_sessionId) {
        KVTRACE(kSrc,
                "Session reject reconnect request,invalid sessionid,sessionid = %d,dst sessionid = %d,\t\t\t\t request "
                "sessionid = %d.\n",
                m_sessionId, m_peerSessionId, req.dstSessionId);
    } else if (req.srcSessionId != m_peerSessionId) {
        KVTRACE(kSrc,
                "Session reject reconnect request,invalid src sessionid,sessionid = %d,dst sessionid = %d,\t\t\t\t "
                "request src sessionid = %d.\n",
                m_sessionId, m_peerSessionId, req.srcSessionId);
    } else if (!PeerAddressAllowed(record->remoteIp)) {
        char a[16], b[16];
        KVTRACE(kSrc, "Session reject reconnect request,foreign address,sessionid = %d,peer ip = %s,request ip = %s.\n",
                m_sessionId, IpText(m_acceptedPeerIp, a), IpText(record->remoteIp, b));
    } else if (m_state == SESSION_STATE_CLOSED) {
        // Nothing left to resume.
    } else {
        accepted = true;
    }
    if (accepted) {
        m_peerAckedSeqNum = req.lastRecvSeqNum;
        if (tcp) {
            m_config->Network()->SetSockUserData(socket, m_sessionId);
            m_pendingSocket = socket;
        }
    }
    m_config->Writer().WriteSessionResponse(m_peerSessionId, m_sessionId, accepted ? 0 : 15, m_securityKind,
                                            m_lastRecvSeqNum, socket, tcp, record->remoteIp, record->remotePort);
    if (accepted && m_state == SESSION_STATE_CONNECTED) {
        KVTRACE(kSrc, "Receive peer reconnectreq,so session disconnect,sessionid = %d,sock = %d.\n", m_sessionId,
                m_socket);
        Disconnect();
    }
    return accepted;
}

void CWSession::SwitchSocket(DWORD socket, const GRAIN_MSG* record, DWORD tcp) {
    if (m_state != SESSION_STATE_WAITING || !m_accepted) return;
    m_socket = socket;
    m_remoteIp = record->remoteIp;
    m_remotePort = record->remotePort;
    m_localIp = record->localIp;
    m_localPort = record->localPort;
    m_tcp = tcp ? 1 : 0;
    if (m_tcp) m_config->Network()->SetSockUserData(socket, m_sessionId);
    m_pendingSocket = 0;
    Resume();
}

void CWSession::OnReconnected(const ServerEndpoint& server, ISessionSecurity* security, BYTE securityKind,
                              WORD peerLastRecvSeqNum, DWORD socket, DWORD localIp, WORD localPort) {
    m_socket = socket;
    m_tcp = server.addrType == ADDR_TYPE_TCP ? 1 : 0;
    if (m_state == SESSION_STATE_CLOSED) {
        ReleaseSessionSecurity(security);
        CloseSocket();
        return;
    }
    if (m_security != security) ReleaseSessionSecurity(m_security);
    m_security = security;
    m_securityKind = securityKind;
    m_peerAckedSeqNum = peerLastRecvSeqNum;
    m_remoteIp = server.address;
    m_remotePort = server.port;
    m_localIp = localIp;
    m_localPort = localPort;
    m_server = server;
    IWNetwork* net = m_config->Network();
    if (m_tcp)
        net->SetSockNotify(socket, &m_tcpRecvNotify);
    else
        net->SetUdpNotify(socket, &m_udpRecvNotify);
    Resume();
}

void CWSession::OnReconnectFailed() { CloseLocal(); }

void CWSession::Resume() {
    if (m_state != SESSION_STATE_WAITING && m_state != SESSION_STATE_RECONNECTING) return;
    ResetReader();
    m_config->Writer().WriteSessionActive(m_peerSessionId, m_socket, m_tcp, m_remoteIp, m_remotePort);
    if (m_tcp && m_sessionType == SESSION_TYPE_RELIABLE) {
        GRAINLIB::WAutoLock lk(&m_lock);
        // Everything the old connection sent and the peer did not get goes again.
        ProcessAck(m_peerAckedSeqNum);
        m_unsentCount = static_cast<LONG>(m_ackBuffer.size());
        ResendPackets();
    }
    m_state = SESSION_STATE_CONNECTED;
    m_lastRecvTime = Now();
    PostEvent(SESSION_EVENT_RECONNECTED);
    char l[16], r[16];
    KVTRACE(kSrc,
            "Session reconnected,sessionid= %d,send failed = %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort "
            "= %d,\t\t sock = %d.\n",
            m_sessionId, static_cast<int>(m_unsentCount.load()), IpText(m_localIp, l), m_localPort,
            IpText(m_remoteIp, r), m_remotePort, m_socket);
}

// ---- closing ----

void CWSession::CloseLocal() {
    if (m_state == SESSION_STATE_CLOSED && m_closedReported) return;
    m_state = SESSION_STATE_CLOSED;
    m_closedReported = PostEvent(SESSION_EVENT_CLOSED) ? 1 : 0;
}

bool CWSession::CloseSession() {
    SignalWorkersStop();
    m_appClosed = true;
    m_queue = nullptr;
    if (!m_tcp || m_sessionType != SESSION_TYPE_RELIABLE || m_state == SESSION_STATE_CLOSED ||
        m_unsentCount.load() <= 0) {
        SendByeAndClose();
        return true;
    }
    if (m_closing) return false;
    m_closing = 1;
    m_closingTime = Now();
    m_closedReported = 1;
    m_notify = GRAIN_NOTIFY{};
    KVTRACE(kSrc, "Pre close reliable session, sessionid = %d, sock = %d, ackbuffer size = %d.\n", m_sessionId,
            m_socket, static_cast<int>(m_bufferedBytes.load()));
    return false;
}

void CWSession::SendByeAndClose() {
    if (m_state != SESSION_STATE_CLOSED && m_socket != 0) {
        const int times = m_tcp ? 1 : 3;
        for (int i = 0; i < times; ++i)
            m_config->Writer().WriteSessionBye(m_peerSessionId, m_socket, m_tcp, m_remoteIp, m_remotePort);
        KVTRACE(kSrc, "Send Session Bye,sessionid = %d,dstsessionid = %d.\n", m_sessionId, m_peerSessionId);
    }
    m_closedReported = 1;
    m_state = SESSION_STATE_CLOSED;
    CloseSocket();
}

void CWSession::CloseSocket() {
    if (m_socket == 0) return;
    IWNetwork* net = m_config ? m_config->Network() : nullptr;
    if (net) {
        if (m_tcp)
            net->CloseTcp(m_socket);
        else if (!m_accepted && m_socket != m_sharedUdpSocket)
            net->CloseUdp(m_socket);
    }
    KVTRACE(kSrc, "Close Session Socket,sessionid = %d,sock = %d,tcp = %d.\n", m_sessionId, m_socket, m_tcp);
    m_socket = 0;
}

void CWSession::SignalWorkersStop() {
    if (m_connector) m_connector->SignalStop();
    if (m_reconnector) m_reconnector->SignalStop();
}

namespace {
bool OnWorkerThread(const GRAINLIB::WThread* worker) {
    return worker && worker->GetThreadID() != 0 && worker->GetThreadID() == platform::CurrentThreadId();
}
}  // namespace

void CWSession::StopWorkers() {
    // A worker cannot be joined or freed from its own thread.
    if (OnWorkerThread(m_reconnector.get())) m_retiredWorkers.push_back(std::move(m_reconnector));
    if (OnWorkerThread(m_connector.get())) m_retiredWorkers.push_back(std::move(m_connector));
    FreeRetiredWorkers();
    if (m_reconnector) m_reconnector->Stop();
    if (m_connector) m_connector->Stop();
    m_reconnector.reset();
    m_connector.reset();
}

void CWSession::FreeRetiredWorkers() {
    for (auto it = m_retiredWorkers.begin(); it != m_retiredWorkers.end();) {
        if (OnWorkerThread(it->get())) {
            ++it;
            continue;
        }
        (*it)->StopThread();
        it = m_retiredWorkers.erase(it);
    }
}

void CWSession::FreeFinishedWorkers() {
    FreeRetiredWorkers();
    if (m_reconnector && m_reconnector->IsFinished()) {
        m_reconnector->Stop();
        m_reconnector.reset();
    }
    if (m_connector && m_connector->IsFinished()) {
        m_connector->Stop();
        m_connector.reset();
    }
}

void CWSession::Reset() {
    StopWorkers();
    if (m_config) SendByeAndClose();
    ClearAckBuffer();
    m_serverList.clear();
    m_reader.Reset();
    m_inReader = false;
    m_readerResetPending = false;
    if (m_security) ReleaseSessionSecurity(m_security);
    m_security = nullptr;
    m_config = nullptr;
    m_queue = nullptr;
    m_notify = GRAIN_NOTIFY{};
    m_udpRecvNotify = GRAIN_NOTIFY{};
    m_tcpRecvNotify = GRAIN_NOTIFY{};
    m_shareTcp = 0;
    m_sendBlocked = 0;
    m_writablePending = 0;
    m_blockedCount = 0;
    m_bufferedBytes = 0;
    m_bufferLimit = kDefaultBufferLimit;
    m_nextSendSeqNum = 0;
    m_unsentCount = 0;
    m_sessionId = 0;
    m_peerSessionId = 0;
    m_accepted = 0;
    m_state = SESSION_STATE_CLOSED;
    m_closedReported = 1;
    m_sessionType = 0;
    m_tcp = 0;
    m_appId = 0;
    m_securityKind = 0;
    m_sharedUdpSocket = 0;
    m_socket = 0;
    m_remoteIp = 0;
    m_remotePort = 0;
    m_localIp = 0;
    m_localPort = 0;
    m_userData1 = 0;
    m_userData2 = 0;
    m_keepAlive = kDefaultKeepAlive;
    m_transport = 0;
    m_kcp.Release();
    m_firstDataReceived = 0;
    m_closing = 0;
    m_unackedRecv = 0;
    m_lastRecvSeqNum = 0xFFFF;
    m_peerAckedSeqNum = 0;
    m_timeout = kDefaultTimeout;
    m_recvBytes = m_recvPackets = m_sentBytes = m_sentPackets = 0;
    m_appClosed = false;
    m_acceptedPeerIp = 0;
    m_pendingSocket = 0;
}

// ---- periodic work ----

bool CWSession::CheckSessionTimeout() {
    bool result = true;
    if (!m_config) return true;
    SendAckIfDue();
    const DWORD now = Now();
    if (m_closing) {
        if (m_state == SESSION_STATE_CLOSED || m_bufferedBytes.load() == 0 || now - m_closingTime >= m_timeout / 2) {
            SendByeAndClose();
            KVTRACE(kSrc,
                    "CheckSessionTimeout, close applayerclosed session, sessionid = %d, session state = %d ackbuffer "
                    "size = %d.\n",
                    m_sessionId, m_state.load(), static_cast<int>(m_bufferedBytes.load()));
            return false;
        }
    }
    bool close = false;
    if (m_state == SESSION_STATE_WAITING && now - m_disconnectTime >= 3 * m_timeout) {
        KVTRACE(kSrc, "Session disconnect timeout,so close session,sessionid = %d.\n", m_sessionId);
        close = true;
    }
    if (close || (m_state == SESSION_STATE_CLOSED && !m_closedReported)) {
        result = false;
        CloseLocal();
    }
    if (m_state == SESSION_STATE_CONNECTED) {
        FreeFinishedWorkers();
        UpdateStatistics(now);
        if (now - m_lastSendTime >= m_keepAlive) {
            const HRESULT hr =
                m_config->Writer().WriteSessionActive(m_peerSessionId, m_socket, m_tcp, m_remoteIp, m_remotePort);
            if (FAILED(hr))
                KVTRACE(kSrc, "WriteSessionActive failed,sessionid = %d,sock = %d,hr = %08x.\n", m_sessionId, m_socket,
                        static_cast<unsigned>(hr));
        }
        if (static_cast<int32_t>(now - m_lastRecvTime) > 0 && now - m_lastRecvTime >= m_timeout) {
            KVTRACE(kSrc, "RecvTimeout,so session disconnect,sessionid = %d,sock = %d.\n", m_sessionId, m_socket);
            Disconnect();
        } else if (m_sessionType == SESSION_TYPE_RELIABLE && IsBlocked() && now - m_lastSendTime >= m_timeout + 30000) {
            KVTRACE(kSrc, "ERROR:Session last recv ack timeout,so clear ack buffer,ack count = %d.\n",
                    static_cast<int>(AckBufferCount()));
            Disconnect();
        } else if (m_accepted && !m_firstDataReceived && now - m_establishedTime >= m_timeout) {
            KVTRACE(kSrc, "Session first recv timeout,so close session,sessionid = %d.\n", m_sessionId);
            result = false;
            CloseLocal();
        }
    }
    return result;
}

void CWSession::OnTick() { UpdateKcp(); }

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
    m_kcp.Input(payload, length, [&](const uint8_t* data, int size) {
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
        PushEvent(e, false);
        return true;
    });
    if (plain) plain->Release();
    m_firstDataReceived = 1;
    CheckWritable();
}

void CWSession::UpdateStatistics(DWORD now) {
    if (now - m_windowStart < kStatsWindow) return;
    const double rate = static_cast<double>(m_recvBytes) * 8.0 / static_cast<double>(now - m_windowStart);
    if (!m_tcp && m_socket != 0) {
        IWNetwork* net = m_config->Network();
        if (rate >= 500.0) {
            DWORD v = 0, len = 4;
            net->GetUdpOption(m_socket, WNET_OPT_RECVQUEUE, &v, &len);
            if (v < 65536) {
                KVTRACE(kSrc,
                        "Adjust session sock sorecvbuffer,sessionid = %d,sock = %d,recvbitrate = %.2fkbps,\t\t\t\t\t\t "
                        "old size = %d,current size = %d.\n",
                        m_sessionId, m_socket, rate, v, 65536);
                DWORD nv = 65536;
                len = 4;
                net->SetUdpOption(m_socket, WNET_OPT_RECVQUEUE, &nv, &len);
            }
            if (rate >= 1000.0) {
                DWORD target = static_cast<DWORD>(rate * 32);
                if (target > 262144) target = 262144;
                DWORD cur = 0;
                len = 4;
                net->GetUdpOption(m_socket, WNET_OPT_RCVBUF, &cur, &len);
                if (cur < target) {
                    KVTRACE(kSrc,
                            "Adjust session sock recvbuffer,sessionid = %d,sock = %d,recvbitrate = %.2fkbps,old "
                            "\t\t\t\t\t\t\t size = %d,current size = %d.\n",
                            m_sessionId, m_socket, rate, cur, target);
                    len = 4;
                    net->SetUdpOption(m_socket, WNET_OPT_RCVBUF, &target, &len);
                }
            }
        }
    }
    m_recvBytes = m_recvPackets = m_sentBytes = m_sentPackets = 0;
    m_windowStart = now;
}

// ---- events ----

bool CWSession::PostEvent(DWORD kind) {
    if (m_closing) return true;
    if (!m_config) return false;
    SESSION_EVENT2* e = m_config->GetEvent();
    if (!e) return false;
    e->event.kind = kind;
    e->event.sessionId = m_sessionId;
    e->event.userData1 = m_userData1;
    e->event.userData2 = m_userData2;
    return PushEvent(e, false);
}

bool CWSession::PushEvent(SESSION_EVENT2* e, bool keepOverCapacity) {
    const DWORD kind = e->event.kind;
    if (!m_queue) {
        KVTRACE(kSrc, "Failed to push event to null queue,sessionid = %d,event = %d.\n", m_sessionId, kind);
        m_config->ReleaseEvent(e);
        return false;
    }
    bool pushed = m_queue->Push(e);
    if (!pushed && keepOverCapacity) pushed = m_queue->PushOverCapacity(e);
    if (!pushed) {
        KVTRACE(kSrc, "Failed to push event to queue,sessionid = %d,event = %d,queue msg count = %d.\n", m_sessionId,
                kind, static_cast<int>(m_queue->Count()));
        m_config->ReleaseEvent(e);
        return false;
    }
    if (m_queue->Count() == 1 || m_config->NotifyFirst() == 0) return Deliver(kind);
    return true;
}

bool CWSession::Deliver(DWORD kind) {
    if (!GrainNotify(m_notify, kind, m_sessionId)) {
        KVTRACE(kSrc, "Failed to notify session event,sessionid = %d,event = %d,\n", m_sessionId, kind);
        return false;
    }
    return true;
}

// ---- settings ----

HRESULT CWSession::GetSessionInfo(SESSION_INFO* info) {
    if (m_closing) return E_FAIL;
    if (!info) return E_POINTER;
    info->sessionType = m_sessionType;
    info->tcp = m_tcp;
    info->localIp = m_localIp;
    info->localPort = m_localPort;
    info->remoteIp = m_remoteIp;
    info->remotePort = m_remotePort;
    info->state = m_state;
    return S_OK;
}

HRESULT CWSession::SetSessionNotify(const GRAIN_NOTIFY* notify) {
    if (m_closing) return E_FAIL;
    if (!notify) return E_POINTER;
    m_notify = *notify;
    KVTRACE(kSrc, "Set Session Notify,sessionid = %d,ThreadID = %d,ThreadMsg = %d.\n", m_sessionId,
            notify->kind == GRAIN_NOTIFY_THREAD ? notify->threadId : 0, notify->message);
    return S_OK;
}

HRESULT CWSession::SetSessionUserData(DWORD userData1, DWORD userData2) {
    if (m_closing) return E_FAIL;
    m_userData1 = userData1;
    m_userData2 = userData2;
    return S_OK;
}

HRESULT CWSession::GetSessionUserData(DWORD* userData1, DWORD* userData2) {
    if (m_closing) return E_FAIL;
    if (userData1) *userData1 = m_userData1;
    if (userData2) *userData2 = m_userData2;
    return S_OK;
}

HRESULT CWSession::SetSessionTimeout(DWORD ms) {
    if (m_closing) return E_FAIL;
    if (ms != m_timeout) {
        m_timeout = ms;
        m_keepAlive = ms / 4 > kDefaultKeepAlive ? kDefaultKeepAlive : ms / 4;
    }
    return S_OK;
}

HRESULT CWSession::SetSockOption(DWORD hostOption, const void* value, DWORD length) {
    if (m_socket == 0) return S_OK;
    DWORD len = length;
    if (m_tcp)
        m_config->Network()->SetTcpOption(m_socket, hostOption, value, &len);
    else
        m_config->Network()->SetUdpOption(m_socket, hostOption, value, &len);
    return S_OK;
}

HRESULT CWSession::GetSockOption(DWORD hostOption, void* value, DWORD* length) {
    if (m_socket == 0) return S_OK;
    if (m_tcp)
        m_config->Network()->GetTcpOption(m_socket, hostOption, value, length);
    else
        m_config->Network()->GetUdpOption(m_socket, hostOption, value, length);
    return S_OK;
}

namespace {
DWORD HostOptionOf(DWORD option) {
    switch (option) {
        case SESSION_OPT_SOCK_8199:
            return WNET_OPT_SENDQUEUE;
        case SESSION_OPT_SNDBUF:
            return WNET_OPT_SNDBUF;
        case SESSION_OPT_SOCK_8200:
            return WNET_OPT_RECVQUEUE;
        case SESSION_OPT_RCVBUF:
            return WNET_OPT_RCVBUF;
        default:
            return 0;
    }
}
}  // namespace

HRESULT CWSession::SetSessionOption(DWORD option, const void* value, DWORD length) {
    if (m_closing) return E_FAIL;
    if (!value) return E_INVALIDARG;
    if (const DWORD host = HostOptionOf(option)) return SetSockOption(host, value, length);
    if (option == SESSION_OPT_ACKBUF_LIMIT && length == 4) {
        LONG v;
        std::memcpy(&v, value, 4);
        m_bufferLimit = v;
    } else if (option == SESSION_OPT_TIMEOUT && length == 4) {
        DWORD v;
        std::memcpy(&v, value, 4);
        SetSessionTimeout(v);
    }
    return S_OK;
}

HRESULT CWSession::GetSessionOption(DWORD option, void* value, DWORD* length) {
    if (m_closing) return E_FAIL;
    if (!value) {
        if (length) *length = 4;
        return E_INVALIDARG;
    }
    if (!length) return E_INVALIDARG;
    if (const DWORD host = HostOptionOf(option)) return GetSockOption(host, value, length);
    if (option == SESSION_OPT_ACKBUF_LIMIT && *length == 4) {
        std::memcpy(value, &m_bufferLimit, 4);
    } else if (option == SESSION_OPT_TIMEOUT && *length == 4) {
        std::memcpy(value, &m_timeout, 4);
    }
    return S_OK;
}

// ---- sending ----

size_t CWSession::AckBufferCount() {
    GRAINLIB::WAutoLock lk(&m_lock);
    return m_ackBuffer.size();
}

bool CWSession::IsBlocked() {
    if (m_kcp.IsCreated()) return m_kcp.IsBlocked(m_bufferLimit);
    GRAINLIB::WAutoLock lk(&m_lock);
    const size_t count = m_ackBuffer.size();
    return (m_bufferedBytes.load() > m_bufferLimit && count > kBlockedMinPackets) || count >= kBlockedPackets;
}

HRESULT CWSession::SendData(const BYTE* data, DWORD length) {
    if (m_closing) return E_FAIL;
    if (m_state != SESSION_STATE_CONNECTED && m_state != SESSION_STATE_WAITING && m_state != SESSION_STATE_RECONNECTING)
        return E_FAIL;
    if (m_sessionType == SESSION_TYPE_RELIABLE) {
        const bool blocked = IsBlocked();
        m_writablePending = blocked ? 1 : 0;
        if (blocked) {
            ++m_blockedCount;
            const DWORD now = Now();
            if (now - m_blockedLogTime > kBlockedLogInterval) {
                KVTRACE(kSrc, "AckBuffer blocked %d times,sessionid = %d,ack buffer len = %d,count = %d.\n",
                        m_blockedCount, m_sessionId, static_cast<int>(m_bufferedBytes.load()),
                        static_cast<int>(AckBufferCount()));
                m_blockedCount = 0;
                m_blockedLogTime = now;
            }
            return E_PENDING;
        }
    }
    if (m_kcp.IsCreated()) return m_kcp.Send(data, length);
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
    HRESULT hr;
    if (m_sessionType == SESSION_TYPE_RELIABLE && m_tcp) {
        SendAckIfDue();
        bool sent = false;
        {
            GRAINLIB::WAutoLock lk(&m_lock);
            if (m_unsentCount.load() > 0) {
                ++m_unsentCount;
            } else if (SendBuffer(packet) == S_OK) {
                sent = true;
            } else {
                ++m_unsentCount;
            }
            packet->SetTag(m_nextSendSeqNum);
            packet->AddRef();
            m_ackBuffer.push_back(packet);
            m_bufferedBytes += static_cast<LONG>(size);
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
    hr = SendBuffer(packet);
    m_sendBlocked = hr == E_PENDING ? 1 : 0;
    packet->Release();
    if (hr == E_PENDING) {
        if (!m_tcp && m_socket != 0) {
            DWORD cur = 0, len = 4;
            m_config->Network()->GetUdpOption(m_socket, WNET_OPT_SNDBUF, &cur, &len);
            if (cur < kUdpSendBufferMax) {
                KVTRACE(kSrc,
                        "Adjust session sock send buffer,sessionid = %d,sock = %d,old size = %d,current size = %d.\n",
                        m_sessionId, m_socket, cur, cur * 2);
                DWORD nv = cur * 2;
                len = 4;
                m_config->Network()->SetUdpOption(m_socket, WNET_OPT_SNDBUF, &nv, &len);
            }
        }
        return hr;
    }
    if (hr == S_OK) {
        ++m_sentPackets;
        m_sentBytes += length;
        m_lastSendTime = Now();
    }
    return hr;
}

void CWSession::OnTcpSendReady() {
    if (m_unsentCount.load() > 0) ResendPackets();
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
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        if (!m_ackBuffer.empty()) {
            const WORD start = m_ackBuffer.front()->GetTag();
            const size_t count = m_ackBuffer.size();
            if (m_unsentCount.load() > static_cast<LONG>(count)) {
                KVTRACE(kSrc, "Program exception:  session : %d AckBuffserSize : %d, SendFailed : %d.\n", m_sessionId,
                        static_cast<int>(count), static_cast<int>(m_unsentCount.load()));
                m_unsentCount = static_cast<LONG>(count);
            }
            const WORD sentEnd = static_cast<WORD>(start + count - m_unsentCount.load());
            if (InRange(a, static_cast<WORD>(start - kRepeatWindow), start)) {
                KVTRACE(kSrc,
                        "session : %d receive repeat ack seq num : %d, start seq num : %d,  AckBuffserSize : %d, "
                        "\t\t\t\tSendFailed : %d.\n",
                        m_sessionId, a, start, static_cast<int>(count), static_cast<int>(m_unsentCount.load()));
            } else if (!InRange(a, start, sentEnd)) {
                KVTRACE(kSrc,
                        "session : %d Invalid ack seq num : %d, start seq num : %d,  AckBuffserSize : %d, SendFailed : "
                        "\t\t\t\t\t%d.\n",
                        m_sessionId, a, start, static_cast<int>(count), static_cast<int>(m_unsentCount.load()));
            }
            // Stop at the last packet actually sent: an unsent packet cannot
            // have been received, and dropping it on a confused or forged
            // acknowledgement would lose it for good, since only packets still
            // in this buffer are ever resent.
            while (!m_ackBuffer.empty() && InRange(a, m_ackBuffer.front()->GetTag(), sentEnd)) {
                IWMsgBuffer* p = m_ackBuffer.front();
                m_bufferedBytes -= static_cast<LONG>(p->GetDataLength());
                p->Release();
                m_ackBuffer.erase(m_ackBuffer.begin());
            }
        }
    }
    CheckWritable();
    if (m_closing && m_bufferedBytes.load() == 0) {
        KVTRACE(kSrc, "Session recv last data ack packet, so close connection, sessionid = %d.\n", m_sessionId);
        SendByeAndClose();
    }
}

void CWSession::CheckWritable() {
    if (m_writablePending && !IsBlocked()) {
        m_writablePending = 0;
        if (!PostEvent(SESSION_EVENT_WRITABLE)) m_writablePending = 1;
    }
}

void CWSession::ResendPackets() {
    if (m_unsentCount.load() <= 0) return;
    SendAckIfDue();
    GRAINLIB::WAutoLock lk(&m_lock);
    const LONG count = static_cast<LONG>(m_ackBuffer.size());
    if (m_unsentCount.load() > count) {
        KVTRACE(kSrc, "Program exception,sendfailed value too big,sendfailed = %d,ackbuffersize = %d.\n",
                static_cast<int>(m_unsentCount.load()), static_cast<int>(count));
        m_unsentCount = count;
    }
    while (m_unsentCount.load() > 0) {
        IWMsgBuffer* p = m_ackBuffer[static_cast<size_t>(count - m_unsentCount.load())];
        if (FAILED(SendBuffer(p))) break;
        m_lastSendTime = Now();
        --m_unsentCount;
    }
}

void CWSession::ClearAckBuffer() {
    GRAINLIB::WAutoLock lk(&m_lock);
    for (IWMsgBuffer* p : m_ackBuffer) p->Release();
    m_ackBuffer.clear();
    m_bufferedBytes = 0;
    m_unsentCount = 0;
}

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
        SendAckIfDue();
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
