// One attempt of the session connector or reconnector on one server: open
// the transport (a TCP connection, or a UDP socket for UDP and KCP), send the
// request, and wait up to 15000 ms for the server's session response.
//
// On TCP the response is read through a packet reader, so a response split
// over several reads, or followed in the same read by the first packets of
// the session, is handled; the bytes after the response are kept for the
// session, and records not yet taken stay with the socket for the session's
// own reader. Runs on the worker's thread, whose queue receives the socket's
// records (1125 TCP, 1126 UDP) and responses forwarded from a shared UDP
// socket (1127).
#pragma once

#include <string>

#include "base/wthread.h"
#include "globalconfig.h"
#include "isessionsecurity.h"
#include "itcppacketcallback.h"
#include "kvlink/isessionmanager.h"
#include "tcppacketreader.h"

class CSessionAttempt : public ITcpPacketCallback {
public:
    static constexpr DWORD kTimeoutMs = 15000;
    static constexpr DWORD kWaitStepMs = 1000;
    static constexpr WORD kFirstUdpPort = 10000;
    static constexpr int kUdpPortRange = 10000;
    static constexpr int kUdpPortTries = 200;

    enum class Purpose { Connect, Reconnect };
    enum class Decision { None, Accepted, Refused };

    struct Params {
        Purpose purpose = Purpose::Connect;
        ServerEndpoint server{};
        IWMsgBuffer* request = nullptr;  // not owned
        WORD localSessionId = 0;
        DWORD sessionType = 0;
        // Reconnect: the responder must be this session, and must keep this
        // security kind.
        WORD peerSessionId = 0;
        BYTE securityKind = 0;
        DWORD sharedUdpSocket = 0;
        const char* traceSource = "";
    };

    CSessionAttempt(GRAINLIB::WThread* worker, CGlobalConfig* config);
    ~CSessionAttempt() override;
    CSessionAttempt(const CSessionAttempt&) = delete;
    CSessionAttempt& operator=(const CSessionAttempt&) = delete;

    // Opens the transport; false (nothing to close) when no socket could be had.
    bool Open(const Params& params);
    // Sends the request and waits for the decision, a failure, the time-out or
    // a stop. A socket that was not accepted is closed before it returns.
    void Run();

    Decision decision() const { return m_decision; }
    bool accepted() const { return m_decision == Decision::Accepted; }
    bool refused() const { return m_refused; }
    bool answered() const { return m_answered; }
    // False when the wait ended on a stop request (or never waited): then the
    // server's reachability is not reported.
    bool waited() const { return m_waited; }
    DWORD socket() const { return m_socket; }
    DWORD localIp() const { return m_localIp; }
    WORD localPort() const { return m_localPort; }
    BYTE securityKind() const { return m_kind; }
    WORD responderSessionId() const { return m_responderId; }
    WORD responderLastRecvSeqNum() const { return m_responderSeq; }
    // TCP bytes that followed the accepting response in the same read.
    const std::string& early() const { return m_early; }

    // Closes the socket unless it is the shared UDP socket.
    void CloseSocket();
    // The socket now belongs to the session: it is no longer closed here.
    void Detach() { m_socket = 0; }
    // A record for the session holding early(), or null when there is none.
    GRAIN_MSG* EarlyRecord();

    // Hands back the records of 1127 messages still queued on the calling
    // worker thread (when it is about to end).
    static void DrainQueuedResponses(IWNetwork* network);

    // ITcpPacketCallback
    int OnTcpPacket(WORD dstSessionId, GRAIN_MSG* record, IWMsgBuffer* packet, WORD expectedSessionId) override;

private:
    bool IsTcp() const { return m_params.server.addrType == ADDR_TYPE_TCP; }
    DWORD Now() const { return m_config->Now(); }
    void SendRequest();
    void HandleMessage(const MSG& msg);
    void HandleTcpRecord(GRAIN_MSG* record);
    void HandleUdpRecord(GRAIN_MSG* record);
    void EvaluateResponse(const BYTE* data, DWORD length, DWORD localIp, WORD localPort);
    void Refuse(bool byServer);

    GRAINLIB::WThread* m_worker;
    CGlobalConfig* m_config;
    Params m_params;
    CTcpPacketReader m_reader;
    DWORD m_socket = 0;
    Decision m_decision = Decision::None;
    bool m_answered = false;
    bool m_refused = false;  // the server answered with a refusal
    bool m_waited = false;
    DWORD m_localIp = 0;
    WORD m_localPort = 0;
    BYTE m_kind = 0;
    WORD m_responderId = 0;
    WORD m_responderSeq = 0;
    // TCP bytes fed to the reader and bytes of the packets it delivered.
    uint64_t m_fedBytes = 0;
    uint64_t m_deliveredBytes = 0;
    uint64_t m_deliveredAtDecision = 0;
    std::string m_early;
    GRAIN_MSG m_earlyRecord{};
};
