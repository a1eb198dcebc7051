/*
 * Moves a session between its states and reports the changes through the event queue. The
 * connecting side starts a connector that answers through OnConnected or OnConnectFailed; the
 * accepting side is connected as soon as AcceptSession succeeds. After a loss, the accepting side
 * waits for OnReconnectRequest and SwitchSocket, while the connecting side runs a reconnector that
 * ends in OnReconnected or OnReconnectFailed; success on either side leads to Resume. Init must
 * come before accepting or connecting, and CheckSessionTimeout must be called regularly, since it
 * drives keep-alives, timeouts and the delayed close.
 */
#include "wsession.h"

#include <arpa/inet.h>

#include <cstring>

#include "kvtrace.h"
#include "sessionconnector.h"
#include "sessionpacket.h"
#include "sessionreconnector.h"
#include "sessionsecurity.h"

// The session's state machine: establishing, losing and resuming the
// connection, closing, periodic checks, events and settings. The transports'
// paths live in wsession_tcp.cpp, wsession_udp.cpp and wsession_kcp.cpp, the
// sending shared by them in wsession_send.cpp.

namespace {

// Shortest time in milliseconds over which the receive rate is measured.
constexpr DWORD kStatsWindow = 5000;

}  // namespace

CWSession::CWSession() {
    m_lastAckTime = 0;
    m_windowStart = 0;
}

CWSession::~CWSession() { Reset(); }

// The caller supplies the buffer, so one trace line can show two addresses by using two of them.
// 16 bytes hold the longest dotted form, 15 characters and the terminator; a failed conversion
// gives an empty text.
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
    // Started from 0, the first window would reach back to the clock's own start and give a far
    // too low rate.
    m_windowStart = m_lastAckTime;
    return m_reader.Init(config->Allocator(), this);
}

// ---- establishing ----

void CWSession::SetConnected() {
    // Reset leaves this flag at 1; it is cleared here so that a later close counts as not yet
    // reported.
    m_closedReported = 0;
    // The state and the times are set before the event goes out, so a consumer that reacts at once
    // finds the session connected.
    m_state = SESSION_STATE_CONNECTED;
    m_lastRecvTime = m_establishedTime = Now();
    if (m_transport == ADDR_TYPE_KCP && !m_kcp.IsCreated()) m_kcp.Create(this, &CWSession::OnKcpOutput);
    PostEvent(m_accepted ? SESSION_EVENT_ACCEPTED : SESSION_EVENT_CREATED);
}

bool CWSession::AcceptSession(WORD peerSessionId, BYTE sessionType, BYTE securityKind, const GRAIN_NOTIFY* notify,
                              DWORD tcp, DWORD socket, DWORD localIp, WORD localPort, DWORD remoteIp, WORD remotePort,
                              WORD appId) {
    if (!notify || !m_config || m_state != SESSION_STATE_CLOSED) return false;
    // Looked up before any field changes, so a null result leaves the session closed and as it
    // was.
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
    // A TCP socket settles the transport by itself. Otherwise a plain session runs on UDP and any
    // other type on KCP.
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

// True only means that the attempt has begun; the outcome arrives later through OnConnected or
// OnConnectFailed.
bool CWSession::ConnectSession(const char* addrList, BYTE sessionType, WORD appId, const GRAIN_NOTIFY* notify,
                               DWORD sharedUdpSocket, DWORD shareTcp) {
    if (!addrList || !notify || !m_config || m_state != SESSION_STATE_CLOSED) return false;
    m_appId = appId;
    m_sessionType = sessionType;
    m_notify = *notify;
    m_sharedUdpSocket = sharedUdpSocket;
    m_shareTcp = shareTcp;
    // Must be set before Start: OnConnected takes a closed state to mean that the session was
    // given up, and would throw the new connection away. A failed Start sets the state back.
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
    // Both are stored before the state check because CloseSocket needs them to close a connection
    // that arrives after the session was closed.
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
    // The first keep-alive goes out at once rather than after m_keepAlive.
    m_config->Writer().WriteSessionActive(m_peerSessionId, m_socket, m_tcp, m_remoteIp, m_remotePort);
}

void CWSession::OnConnectFailed() {
    // A session that has not connected since Reset still has m_closedReported at 1, so
    // CheckSessionTimeout adds no SESSION_EVENT_CLOSED to this event.
    PostEvent(SESSION_EVENT_CREATE_FAILED);
    m_state = SESSION_STATE_CLOSED;
}

// ---- losing and resuming the connection ----

void CWSession::Disconnect() {
    // The loss is already being handled: a second pass would post the event again and restart
    // m_disconnectTime, which would put off the final timeout.
    if (m_state == SESSION_STATE_WAITING || m_state == SESSION_STATE_RECONNECTING) return;
    CloseSocket();
    if (m_state == SESSION_STATE_CLOSED) return;
    KVTRACE(kSrc, "Session Disconnect,so reconnect session,sessionid = %d.\n", m_sessionId);
    ResetReader();
    PostEvent(SESSION_EVENT_RECONNECTING);
    m_disconnectTime = Now();
    // The accepting side does not dial out. It waits for the peer's reconnect request, and
    // CheckSessionTimeout gives up after 3 * m_timeout, the same span that is passed to the
    // reconnector below.
    if (m_accepted) {
        m_state = SESSION_STATE_WAITING;
        return;
    }
    m_state = SESSION_STATE_RECONNECTING;
    // Earlier workers must be gone before m_reconnector is replaced. This call may run on one of
    // their threads, a case that StopWorkers handles.
    StopWorkers();
    m_reconnector = std::make_unique<CSessionReconnector>();
    if (!m_reconnector->Init(m_config, this) ||
        !m_reconnector->Start(&m_serverList, &m_server, m_sessionType, m_appId, m_sessionId, m_peerSessionId,
                              m_securityKind, m_lastRecvSeqNum, 3 * m_timeout, m_sharedUdpSocket, m_shareTcp)) {
        // The connecting side has no other way back, so a reconnector that cannot start closes the
        // session at once.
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
    // A late notice for an earlier socket must not bring down the connection that has replaced it.
    if (socket != m_socket || !m_tcp || socket == 0) return;
    // The socket is already closed, so it is forgotten first; CloseSocket inside Disconnect then
    // finds 0 and does nothing.
    m_socket = 0;
    KVTRACE(kSrc, "tcp sock closed,so session disconnect,sessionid = %d,sock = %d,\n", m_sessionId, socket);
    Disconnect();
}

void CWSession::OnUdpClosed(DWORD socket) {
    // The shared socket may go while the session runs on another one. Forgetting it keeps
    // Disconnect from giving a dead socket to a new reconnector.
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

// Decides whether a peer may resume this session on a new socket. The request must match an
// accepted session that is not closed, in session type, security kind, both ids and address. A
// request that parses is answered either way, with 0 or 15; the socket itself is taken over later,
// in SwitchSocket.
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
        // Kept for Resume, which drops what the peer already has and sends the rest again.
        m_peerAckedSeqNum = req.lastRecvSeqNum;
        if (tcp) {
            m_config->Network()->SetSockUserData(socket, m_sessionId);
            m_pendingSocket = socket;
        }
    }
    // The answer travels on the socket the request came from and carries m_lastRecvSeqNum, which
    // tells the peer where this side's reception stopped.
    m_config->Writer().WriteSessionResponse(m_peerSessionId, m_sessionId, accepted ? 0 : 15, m_securityKind,
                                            m_lastRecvSeqNum, socket, tcp, record->remoteIp, record->remotePort);
    // The peer may notice a loss before this side does. The session is then still connected and
    // has to pass through Disconnect, which closes the old socket and sets SESSION_STATE_WAITING,
    // the only state SwitchSocket accepts.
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
    // The peer may come back from another port, so the endpoints are taken afresh from the record.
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
    // The session was closed while the reconnector was at work: the new connection and its
    // security object are given back, and nothing is resumed.
    if (m_state == SESSION_STATE_CLOSED) {
        ReleaseSessionSecurity(security);
        CloseSocket();
        return;
    }
    // The reconnector may return the object already in use; releasing it here would drop the one
    // stored on the next line.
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
    // Only a reliable session over TCP sends again from the ack buffer. ProcessAck has to come
    // before MarkAllUnsent, or packets the peer has confirmed would be marked and sent a second
    // time.
    if (m_tcp && m_sessionType == SESSION_TYPE_RELIABLE) {
        GRAINLIB::WAutoLock lk(m_ackBuffer.Lock());
        // Everything the old connection sent and the peer did not get goes again.
        ProcessAck(m_peerAckedSeqNum);
        m_ackBuffer.MarkAllUnsent();
        ResendPackets();
    }
    m_state = SESSION_STATE_CONNECTED;
    // With the old time, the next CheckSessionTimeout would count the silence during the loss and
    // disconnect again.
    m_lastRecvTime = Now();
    PostEvent(SESSION_EVENT_RECONNECTED);
    char l[16], r[16];
    KVTRACE(kSrc,
            "Session reconnected,sessionid= %d,send failed = %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort "
            "= %d,\t\t sock = %d.\n",
            m_sessionId, static_cast<int>(m_ackBuffer.Unsent()), IpText(m_localIp, l), m_localPort,
            IpText(m_remoteIp, r), m_remotePort, m_socket);
}

// ---- closing ----

void CWSession::CloseLocal() {
    if (m_state == SESSION_STATE_CLOSED && m_closedReported) return;
    m_state = SESSION_STATE_CLOSED;
    // If the event cannot be queued, the flag stays 0 and CheckSessionTimeout calls this method
    // again until it can.
    m_closedReported = PostEvent(SESSION_EVENT_CLOSED) ? 1 : 0;
}

// Closes the session for the application. True means it is closed now. False means a reliable TCP
// session still has unsent packets: the object must live on, and CheckSessionTimeout finishes the
// close.
bool CWSession::CloseSession() {
    SignalWorkersStop();
    m_appClosed = true;
    // No event reaches the application's queue from here on, as PushEvent releases events while
    // m_queue is null.
    m_queue = nullptr;
    if (!m_tcp || m_sessionType != SESSION_TYPE_RELIABLE || m_state == SESSION_STATE_CLOSED ||
        m_ackBuffer.Unsent() <= 0) {
        SendByeAndClose();
        return true;
    }
    // A repeated call finds the close under way and must not restart m_closingTime.
    if (m_closing) return false;
    m_closing = 1;
    m_closingTime = Now();
    // Counted as reported, so that no close event is attempted for a close the application asked
    // for.
    m_closedReported = 1;
    m_notify = GRAIN_NOTIFY{};
    KVTRACE(kSrc, "Pre close reliable session, sessionid = %d, sock = %d, ackbuffer size = %d.\n", m_sessionId,
            m_socket, static_cast<int>(m_ackBuffer.Bytes()));
    return false;
}

void CWSession::SendByeAndClose() {
    if (m_state != SESSION_STATE_CLOSED && m_socket != 0) {
        // A datagram can get lost, so without TCP the bye is sent three times.
        const int times = m_tcp ? 1 : 3;
        for (int i = 0; i < times; ++i)
            m_config->Writer().WriteSessionBye(m_peerSessionId, m_socket, m_tcp, m_remoteIp, m_remotePort);
        KVTRACE(kSrc, "Send Session Bye,sessionid = %d,dstsessionid = %d.\n", m_sessionId, m_peerSessionId);
    }
    m_closedReported = 1;
    m_state = SESSION_STATE_CLOSED;
    // Comes last because the byes are written to m_socket, which this call sets to 0.
    CloseSocket();
}

void CWSession::CloseNow() {
    // Without a config there is no writer to send a bye with, so a session that was not
    // initialised is left alone.
    if (m_config) SendByeAndClose();
}

void CWSession::CloseSocket() {
    if (m_socket == 0) return;
    IWNetwork* net = m_config ? m_config->Network() : nullptr;
    if (net) {
        // A UDP socket is closed only if this side made the connection and the socket is not the
        // shared one. In the other cases the session merely forgets the handle.
        if (m_tcp)
            net->CloseTcp(m_socket);
        else if (!m_accepted && m_socket != m_sharedUdpSocket)
            net->CloseUdp(m_socket);
    }
    KVTRACE(kSrc, "Close Session Socket,sessionid = %d,sock = %d,tcp = %d.\n", m_sessionId, m_socket, m_tcp);
    m_socket = 0;
}

// Only signals the workers and does not wait for them; StopWorkers and FreeFinishedWorkers do the
// joining.
void CWSession::SignalWorkersStop() {
    if (m_connector) m_connector->SignalStop();
    if (m_reconnector) m_reconnector->SignalStop();
}

namespace {
bool OnWorkerThread(const GRAINLIB::WThread* worker) {
    // An id of 0 stands for no running thread and must not match.
    return worker && worker->GetThreadID() != 0 && worker->GetThreadID() == platform::CurrentThreadId();
}
}  // namespace

void CWSession::StopWorkers() {
    // A worker cannot be joined or freed from its own thread.
    if (OnWorkerThread(m_reconnector.get())) m_retiredWorkers.push_back(std::move(m_reconnector));
    // The move leaves the member null, so the Stop calls below pass over a worker that was set
    // aside here.
    if (OnWorkerThread(m_connector.get())) m_retiredWorkers.push_back(std::move(m_connector));
    FreeRetiredWorkers();
    if (m_reconnector) m_reconnector->Stop();
    if (m_connector) m_connector->Stop();
    m_reconnector.reset();
    m_connector.reset();
}

// Frees the workers that StopWorkers set aside. One on whose own thread this call runs is kept for
// a later call.
void CWSession::FreeRetiredWorkers() {
    for (auto it = m_retiredWorkers.begin(); it != m_retiredWorkers.end();) {
        if (OnWorkerThread(it->get())) {
            ++it;
            continue;
        }
        (*it)->StopThread();
        // Erasing destroys the worker object, so its thread has to be stopped first.
        it = m_retiredWorkers.erase(it);
    }
}

// CheckSessionTimeout calls this while connected, so a worker that has done its job does not stay
// until the session ends.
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

// Puts the object back into its unused state, after which Init can start it again. The order
// matters: the workers go first because they call back into the session, and the bye needs
// m_config, which is cleared only afterwards.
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
    m_bufferLimit = kDefaultBufferLimit;
    m_nextSendSeqNum = 0;
    m_sessionId = 0;
    m_peerSessionId = 0;
    m_accepted = 0;
    m_state = SESSION_STATE_CLOSED;
    // After a new Init, a closed state with this flag at 0 would make CheckSessionTimeout post a
    // close event for a session that was never opened.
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
    // In 16-bit counting this is the number before 0, where m_nextSendSeqNum starts, so it stands
    // for nothing received yet.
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
    // False means that this call finished or reported a close. A lost connection that goes on to
    // reconnect still gives true.
    bool result = true;
    if (!m_config) return true;
    SendAckIfDue();
    // The differences below are unsigned and stay right when the clock wraps: 5 - 0xFFFFFFFB is
    // 10.
    const DWORD now = Now();
    if (m_closing) {
        // The delayed close ends when the session is closed, when the ack buffer is empty, or
        // after half the timeout. Until then the checks below go on, so the remaining packets keep
        // a live connection.
        if (m_state == SESSION_STATE_CLOSED || m_ackBuffer.Bytes() == 0 || now - m_closingTime >= m_timeout / 2) {
            SendByeAndClose();
            KVTRACE(kSrc,
                    "CheckSessionTimeout, close applayerclosed session, sessionid = %d, session state = %d ackbuffer "
                    "size = %d.\n",
                    m_sessionId, m_state.load(), static_cast<int>(m_ackBuffer.Bytes()));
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
        // If m_lastRecvTime has moved past now in the meantime, the unsigned difference wraps to a
        // huge value and would look like a timeout. The signed test rules this out: 1000 - 1005
        // gives -5.
        if (static_cast<int32_t>(now - m_lastRecvTime) > 0 && now - m_lastRecvTime >= m_timeout) {
            KVTRACE(kSrc, "RecvTimeout,so session disconnect,sessionid = %d,sock = %d.\n", m_sessionId, m_socket);
            Disconnect();
        } else if (m_sessionType == SESSION_TYPE_RELIABLE && IsBlocked() && now - m_lastSendTime >= m_timeout + 30000) {
            KVTRACE(kSrc, "ERROR:Session last recv ack timeout,so clear ack buffer,ack count = %d.\n",
                    static_cast<int>(AckBufferCount()));
            // A blocked session that has sent nothing for 30 seconds beyond the timeout is taken
            // through a reconnect; over TCP, Resume then sends the unconfirmed packets again.
            Disconnect();
        } else if (m_accepted && !m_firstDataReceived && now - m_establishedTime >= m_timeout) {
            KVTRACE(kSrc, "Session first recv timeout,so close session,sessionid = %d.\n", m_sessionId);
            // An accepted peer without any data in its first m_timeout is closed outright, with no
            // wait for a reconnect.
            result = false;
            CloseLocal();
        }
    }
    return result;
}

void CWSession::UpdateStatistics(DWORD now) {
    if (now - m_windowStart < kStatsWindow) return;
    // Bits per millisecond equal kilobits per second: 625000 bytes in 5000 ms give 1000. The check
    // above keeps the divisor at 5000 or more.
    const double rate = static_cast<double>(m_recvBytes) * 8.0 / static_cast<double>(now - m_windowStart);
    if (!m_tcp && m_socket != 0) {
        IWNetwork* net = m_config->Network();
        if (rate >= 500.0) {
            // v starts at 0, so if the host does not fill it in, the queue size is set anyway.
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
                // 32 bytes per kbps hold about a quarter of a second of traffic: 2000 kbps give
                // 64000 bytes, and from 8192 kbps on the cap applies.
                DWORD target = static_cast<DWORD>(rate * 32);
                if (target > 262144) target = 262144;
                DWORD cur = 0;
                len = 4;
                net->GetUdpOption(m_socket, WNET_OPT_RCVBUF, &cur, &len);
                // The buffer only grows; a lower rate in a later window does not shrink it.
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
    // Events are dropped during the delayed close. Returning true lets CloseLocal count the close
    // as reported, so it is not tried again.
    if (m_closing) return true;
    if (!m_config) return false;
    // Ownership of the event passes to PushEvent, which either queues it or gives it back to the
    // config.
    SESSION_EVENT2* e = m_config->GetEvent();
    if (!e) return false;
    e->event.kind = kind;
    e->event.sessionId = m_sessionId;
    e->event.userData1 = m_userData1;
    e->event.userData2 = m_userData2;
    // A state change is never dropped for a full queue: a consumer waiting
    // for 4103 or pairing 4101 with 4102 would wait for good. There are few
    // of them, so the overshoot stays small.
    return PushEvent(e, true);
}

bool CWSession::PushEvent(SESSION_EVENT2* e, bool keepOverCapacity) {
    // Copied first, because once the event is queued a consumer may take and release it before
    // Deliver runs.
    const DWORD kind = e->event.kind;
    if (!m_queue) {
        KVTRACE(kSrc, "Failed to push event to null queue,sessionid = %d,event = %d.\n", m_sessionId, kind);
        m_config->ReleaseEvent(e);
        return false;
    }
    bool pushed = m_queue->Push(e);
    // This second try gets past a full queue, but not past a closed one.
    if (!pushed && keepOverCapacity) pushed = m_queue->PushOverCapacity(e);
    if (!pushed) {
        KVTRACE(kSrc, "Failed to push event to queue,sessionid = %d,event = %d,queue msg count = %d.\n", m_sessionId,
                kind, static_cast<int>(m_queue->Count()));
        m_config->ReleaseEvent(e);
        return false;
    }
    // A failed notification leaves the event queued: the consumer finds it
    // with its next GetSessionEvent, so it counts as posted (posting it again
    // would deliver it twice).
    if (m_queue->Count() == 1 || m_config->NotifyFirst() == 0) Deliver(kind);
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
    // Once a delayed close has begun, the application has given the session up, so this fails
    // whatever the pointer.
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
    // The record is copied, so the caller's own need not outlive this call.
    m_notify = *notify;
    KVTRACE(kSrc, "Set Session Notify,sessionid = %d,ThreadID = %d,ThreadMsg = %d.\n", m_sessionId,
            notify->kind == GRAIN_NOTIFY_THREAD ? notify->threadId : 0, notify->message);
    return S_OK;
}

HRESULT CWSession::SetSessionUserData(DWORD userData1, DWORD userData2) {
    if (m_closing) return E_FAIL;
    // PostEvent copies these values into each event, so a change does not reach events that are
    // already queued.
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
        // A quarter of the timeout leaves room for several keep-alives before silence counts as a
        // loss, with kDefaultKeepAlive as the upper limit. A timeout of 8000 gives 2000 if the
        // limit is not lower.
        m_keepAlive = ms / 4 > kDefaultKeepAlive ? kDefaultKeepAlive : ms / 4;
    }
    return S_OK;
}

HRESULT CWSession::SetSockOption(DWORD hostOption, const void* value, DWORD length) {
    // With no socket there is nothing to set, and the value is not stored for a later connection.
    if (m_socket == 0) return S_OK;
    DWORD len = length;
    if (m_tcp)
        m_config->Network()->SetTcpOption(m_socket, hostOption, value, &len);
    else
        m_config->Network()->SetUdpOption(m_socket, hostOption, value, &len);
    return S_OK;
}

HRESULT CWSession::GetSockOption(DWORD hostOption, void* value, DWORD* length) {
    // With no socket, S_OK comes back while value and length stay untouched.
    if (m_socket == 0) return S_OK;
    if (m_tcp)
        m_config->Network()->GetTcpOption(m_socket, hostOption, value, length);
    else
        m_config->Network()->GetUdpOption(m_socket, hostOption, value, length);
    return S_OK;
}

namespace {
// Translates a session option into the host's own; 0 means the host has no part in it, so callers
// can use the result as a test.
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
    // An option not listed here, or a length other than 4, changes nothing and still returns S_OK.
    if (option == SESSION_OPT_ACKBUF_LIMIT && length == 4) {
        LONG v;
        std::memcpy(&v, value, 4);
        m_bufferLimit = v;
    } else if (option == SESSION_OPT_TIMEOUT && length == 4) {
        DWORD v;
        std::memcpy(&v, value, 4);
        // Goes through the setter so that m_keepAlive follows the new timeout.
        SetSessionTimeout(v);
    }
    return S_OK;
}

HRESULT CWSession::GetSessionOption(DWORD option, void* value, DWORD* length) {
    if (m_closing) return E_FAIL;
    if (!value) {
        // A null value can be used to ask for the size: the length is filled in although the call
        // fails.
        if (length) *length = 4;
        return E_INVALIDARG;
    }
    if (!length) return E_INVALIDARG;
    if (const DWORD host = HostOptionOf(option)) return GetSockOption(host, value, length);
    // *length must already be 4 on entry; with another length nothing is written and S_OK is
    // returned.
    if (option == SESSION_OPT_ACKBUF_LIMIT && *length == 4) {
        std::memcpy(value, &m_bufferLimit, 4);
    } else if (option == SESSION_OPT_TIMEOUT && *length == 4) {
        std::memcpy(value, &m_timeout, 4);
    }
    return S_OK;
}
