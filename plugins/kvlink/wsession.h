// One network session: a numbered two-way channel to a server or peer,
// carried by one TCP connection or UDP socket at a time, that survives the
// loss of its connection. The manager calls every operation under its
// session-table lock; the connector and reconnector take that lock before they
// call in.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ackbuffer.h"
#include "base/wthread.h"
#include "globalconfig.h"
#include "iconnectornotify.h"
#include "isessionsecurity.h"
#include "kcp/kcpchannel.h"
#include "kvlink/isessionmanager.h"
#include "kvlink/sessionevent.h"
#include "simplemsgqueue.h"
#include "tcppacketreader.h"

class CSessionConnector;
class CSessionReconnector;

using SessionEventQueue = GRAINLIB::SimpleMsgQueue<SESSION_EVENT2>;

class CWSession : public IConnectorNotify, public IReconnectorNotify, public ITcpPacketCallback {
public:
    static constexpr DWORD kDefaultTimeout = 60000;
    static constexpr DWORD kDefaultKeepAlive = 15000;
    static constexpr LONG kDefaultBufferLimit = 0x80000;
    static constexpr DWORD kAckEveryPackets = 3;
    static constexpr DWORD kAckIntervalMs = 2000;
    static constexpr size_t kBlockedPackets = 50000;
    static constexpr size_t kBlockedMinPackets = 6;

    CWSession();
    ~CWSession() override;
    CWSession(const CWSession&) = delete;
    CWSession& operator=(const CWSession&) = delete;

    bool Init(CGlobalConfig* config, SessionEventQueue* queue, const GRAIN_NOTIFY& udpNotify,
              const GRAIN_NOTIFY& tcpNotify);
    void SetSessionId(WORD id) { m_sessionId = id; }
    WORD SessionId() const { return m_sessionId; }

    bool AcceptSession(WORD peerSessionId, BYTE sessionType, BYTE securityKind, const GRAIN_NOTIFY* notify, DWORD tcp,
                       DWORD socket, DWORD localIp, WORD localPort, DWORD remoteIp, WORD remotePort, WORD appId);
    bool ConnectSession(const char* addrList, BYTE sessionType, WORD appId, const GRAIN_NOTIFY* notify,
                        DWORD sharedUdpSocket, DWORD shareTcp);

    // IConnectorNotify / IReconnectorNotify
    void OnConnected(const ServerEndpoint& server, ISessionSecurity* security, BYTE securityKind, WORD peerSessionId,
                     DWORD socket, DWORD localIp, WORD localPort) override;
    void OnConnectFailed() override;
    void OnReconnected(const ServerEndpoint& server, ISessionSecurity* security, BYTE securityKind,
                       WORD peerLastRecvSeqNum, DWORD socket, DWORD localIp, WORD localPort) override;
    void OnReconnectFailed() override;
    void OnEarlyData(GRAIN_MSG* record) override {
        int release = 1;
        OnTcpRecvComplete(record->socket, record, &release);
    }

    // The consumer closes: true when closed at once, false while reliable data
    // still waits to be delivered.
    bool CloseSession();
    // Ends the session at once, under the session-table lock: goodbye goes to
    // the peer over the connection if it still stands, the socket closes, and
    // nothing more is delivered; a reconnect request finds it closed. Unlike
    // CloseSession, unsent reliable data is not waited for.
    void CloseNow();
    // Back to the state of a pooled object.
    void Reset();
    // Every 5000 ms; false when the session is finished.
    bool CheckSessionTimeout();
    // Every 10 ms (KCP sessions).
    void OnTick();
    // KCP: the due updates of the control block.
    void UpdateKcp();

    // `keepable`: the record is the host's own, which the session may keep
    // (large packets are then delivered in place) and hand back later.
    void OnTcpRecvComplete(DWORD socket, GRAIN_MSG* record, int* release, bool keepable = false);
    void OnUdpRecvComplete(DWORD socket, GRAIN_MSG* record, int* release);
    // A reconnect request (one whole packet) from the peer on a new socket.
    // True when the request was accepted.
    bool OnReconnectRequest(DWORD socket, const GRAIN_MSG* record, DWORD tcp);
    void OnTcpClosed(DWORD socket);
    void OnUdpClosed(DWORD socket);
    void OnTcpSendReady();
    // Batched sending of small data packets (type 0 on TCP), run on the
    // working thread of the session's TCP socket without the session-table
    // lock, so that the consumer's sends never wait for it: it touches only
    // the acknowledgement buffer (under its own lock), the socket and the
    // configuration captured for the run, and the send statistics. Session
    // objects stay allocated until the manager stops its working threads.
    void RunSendBatches();
    // Packets below this size are gathered for a batched send; larger ones
    // gain nothing from it and go out at once.
    static constexpr DWORD kBatchBelow = 16 * 1024;
    // Gathering starts once this many packets wait for their acknowledgement.
    static constexpr size_t kBatchAfterPackets = 8;
    // Room for at least one packet of any size.
    static constexpr size_t kBatchBytes = 128 * 1024;

    HRESULT SendData(const BYTE* data, DWORD length);
    HRESULT GetSessionInfo(SESSION_INFO* info);
    HRESULT SetSessionNotify(const GRAIN_NOTIFY* notify);
    HRESULT SetSessionUserData(DWORD userData1, DWORD userData2);
    HRESULT GetSessionUserData(DWORD* userData1, DWORD* userData2);
    HRESULT SetSessionTimeout(DWORD ms);
    HRESULT SetSessionOption(DWORD option, const void* value, DWORD length);
    HRESULT GetSessionOption(DWORD option, void* value, DWORD* length);

    // ITcpPacketCallback
    int OnTcpPacket(WORD dstSessionId, GRAIN_MSG* record, IWMsgBuffer* packet, WORD expectedSessionId) override;

    // For the manager.
    DWORD State() const { return m_state; }
    bool IsClosing() const { return m_closing != 0; }
    bool IsAppClosed() const { return m_appClosed; }
    DWORD Socket() const { return m_socket; }
    bool IsTcp() const { return m_tcp != 0; }
    DWORD UdpShareSocket() const { return m_sharedUdpSocket; }
    bool IsAccepted() const { return m_accepted != 0; }
    DWORD RetireTime() const { return m_retireTime; }
    void SetRetireTime(DWORD t) { m_retireTime = t; }
    SessionEventQueue* Queue() const { return m_queue; }
    // Resumes reading of the socket when the queue drained below 2/10.
    void ResumeReadIfDrained();

    // Observers for tests.
    DWORD KeepAliveInterval() const { return m_keepAlive; }
    DWORD Timeout() const { return m_timeout; }
    LONG BufferLimit() const { return m_bufferLimit; }
    size_t AckBufferCount();
    LONG BufferedBytes() const { return m_ackBuffer.Bytes(); }
    LONG UnsentCount() const { return m_ackBuffer.Unsent(); }
    // KCP sessions: the control block (null otherwise) and its bytes sent
    // but not yet acknowledged.
    ikcpcb* Kcp() const { return m_kcp.Kcp(); }
    uint32_t KcpUnackedBytes() const { return m_kcp.UnackedBytes(); }
    WORD LastRecvSeqNum() const { return m_lastRecvSeqNum; }
    WORD NextSendSeqNum() const { return m_nextSendSeqNum; }
    WORD PeerSessionId() const { return m_peerSessionId; }
    DWORD LastRecvTime() const { return m_lastRecvTime; }
    // Acknowledgement handling, exposed so the buffer rules can be checked
    // without a peer.
    void ProcessAck(WORD ackSeqNum);

private:
    // The record source of every trace line of the session.
    static constexpr char kSrc[] = "sessionmanager/wsession";

    // The state machine (wsession.cpp).
    void SetConnected();
    void Disconnect();
    void CloseLocal();
    void SendByeAndClose();
    void CloseSocket();
    void Resume();
    void SwitchSocket(DWORD socket, const GRAIN_MSG* record, DWORD tcp);
    void ResetReader();
    void StopWorkers();
    void SignalWorkersStop();
    void FreeFinishedWorkers();
    void FreeRetiredWorkers();
    bool PostEvent(DWORD kind);
    bool PushEvent(SESSION_EVENT2* e, bool keepOverCapacity);
    bool Deliver(DWORD kind);
    void UpdateStatistics(DWORD now);
    bool PeerAddressAllowed(DWORD ip) const;
    HRESULT SetSockOption(DWORD hostOption, const void* value, DWORD length);
    HRESULT GetSockOption(DWORD hostOption, void* value, DWORD* length);
    DWORD Now() const { return m_config ? m_config->Now() : 0; }
    const char* IpText(DWORD ip, char (&buf)[16]) const;

    // Sending shared by every transport (wsession_send.cpp).
    HRESULT SendPacket(const BYTE* data, DWORD length);
    HRESULT SendBuffer(IWMsgBuffer* packet);
    bool IsBlocked();
    void CheckWritable();

    // TCP (wsession_tcp.cpp): reliable sending with acknowledgements and
    // resends, and the packets read from the stream.
    HRESULT SendReliable(IWMsgBuffer* packet, DWORD length);
    // Starts a batched send on the socket's working thread, or sends the
    // waiting packets here when no thread takes the request.
    void StartBatchSend();
    void SendAckIfDue();
    void ResendPackets();
    void ClearAckBuffer();
    void ProcessTcpDataPacket(IWMsgBuffer* packet);
    void ReadFlowControl();

    // UDP (wsession_udp.cpp): more room in the socket's send buffer after a
    // send would block.
    void GrowUdpSendBuffer();

    // KCP (wsession_kcp.cpp). KCP's output: one datagram as the payload of
    // one data packet.
    static int OnKcpOutput(const uint8_t* datagram, int length, ikcpcb* kcp, void* session);
    void ReceiveKcpDatagram(DWORD socket, const GRAIN_MSG* record, DWORD headSize);
    bool DeliverKcpMessage(DWORD socket, const uint8_t* data, int size);
    size_t KcpRoom() const;

    DWORD m_retireTime = 0;
    GRAIN_NOTIFY m_notify{};
    GRAIN_NOTIFY m_udpRecvNotify{};
    GRAIN_NOTIFY m_tcpRecvNotify{};
    DWORD m_shareTcp = 0;
    std::unique_ptr<CSessionConnector> m_connector;
    std::unique_ptr<CSessionReconnector> m_reconnector;
    // Workers stopped from their own thread (a worker's call into the session
    // can end in a new reconnect): freed once they have ended.
    std::vector<std::unique_ptr<GRAINLIB::WThread>> m_retiredWorkers;
    CTcpPacketReader m_reader;
    ISessionSecurity* m_security = nullptr;
    CGlobalConfig* m_config = nullptr;
    SessionEventQueue* m_queue = nullptr;
    std::vector<ServerEndpoint> m_serverList;
    ServerEndpoint m_server{};
    DWORD m_sendBlocked = 0;
    DWORD m_writablePending = 0;
    DWORD m_blockedLogTime = 0;
    DWORD m_blockedCount = 0;
    // Reliable TCP sessions: what the peer has not acknowledged yet. Its lock
    // also guards the send sequence number.
    CAckBuffer m_ackBuffer;
    LONG m_bufferLimit = kDefaultBufferLimit;
    WORD m_nextSendSeqNum = 0;
    WORD m_sessionId = 0;
    WORD m_peerSessionId = 0;
    DWORD m_accepted = 0;
    // Read by observers outside the session-table lock (the consumer's
    // GetSessionEvent runs under the queue-table lock only).
    std::atomic<DWORD> m_state{SESSION_STATE_CLOSED};
    DWORD m_closedReported = 1;
    BYTE m_sessionType = 0;
    DWORD m_tcp = 0;
    WORD m_appId = 0;
    BYTE m_securityKind = 0;
    DWORD m_sharedUdpSocket = 0;
    DWORD m_socket = 0;
    DWORD m_remoteIp = 0;
    WORD m_remotePort = 0;
    DWORD m_localIp = 0;
    WORD m_localPort = 0;
    std::atomic<DWORD> m_userData1{0};
    std::atomic<DWORD> m_userData2{0};
    DWORD m_keepAlive = kDefaultKeepAlive;
    WORD m_transport = 0;  // ADDR_TYPE_TCP, _UDP or _KCP
    CKcpChannel m_kcp{[this] { return Now(); }};
    DWORD m_disconnectTime = 0;
    std::atomic<DWORD> m_lastSendTime{0};
    std::atomic<DWORD> m_lastRecvTime{0};
    DWORD m_establishedTime = 0;
    DWORD m_firstDataReceived = 0;
    std::atomic<DWORD> m_closing{0};
    DWORD m_closingTime = 0;
    std::atomic<LONG> m_unackedRecv{0};
    DWORD m_lastAckTime = 0;
    WORD m_lastRecvSeqNum = 0xFFFF;
    WORD m_peerAckedSeqNum = 0;
    DWORD m_timeout = kDefaultTimeout;
    DWORD m_windowStart = 0;
    DWORD m_recvBytes = 0;
    DWORD m_recvPackets = 0;
    std::atomic<DWORD> m_sentBytes{0};
    std::atomic<DWORD> m_sentPackets{0};
    // What a batch run sends with; set under the session-table lock before a
    // run is started or resumed.
    std::atomic<DWORD> m_batchSocket{0};
    std::atomic<CGlobalConfig*> m_batchConfig{nullptr};
    // The consumer has closed the session (the manager may retire it).
    bool m_appClosed = false;
    // Accepted sessions: the peer's address when the session was accepted; a
    // reconnect or a datagram from any other host is refused.
    DWORD m_acceptedPeerIp = 0;
    // Accepted sessions: the socket whose reconnect request was accepted and
    // that the session switches to on its first data.
    DWORD m_pendingSocket = 0;
    bool m_inReader = false;
    bool m_readerResetPending = false;
};
