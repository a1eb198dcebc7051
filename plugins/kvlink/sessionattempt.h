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
#include "kvlink/globalconfig.h"
#include "kvlink/isessionmanager.h"
#include "kvlink/isessionsecurity.h"
#include "kvlink/itcppacketcallback.h"
#include "kvlink/tcppacketreader.h"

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

    Decision decision() const { return decision_; }
    bool accepted() const { return decision_ == Decision::Accepted; }
    bool refused() const { return refused_; }
    bool answered() const { return answered_; }
    // False when the wait ended on a stop request (or never waited): then the
    // server's reachability is not reported.
    bool waited() const { return waited_; }
    DWORD socket() const { return socket_; }
    DWORD localIp() const { return localIp_; }
    WORD localPort() const { return localPort_; }
    BYTE securityKind() const { return kind_; }
    WORD responderSessionId() const { return responderId_; }
    WORD responderLastRecvSeqNum() const { return responderSeq_; }
    // TCP bytes that followed the accepting response in the same read.
    const std::string& early() const { return early_; }

    // Closes the socket unless it is the shared UDP socket.
    void CloseSocket();
    // The socket now belongs to the session: it is no longer closed here.
    void Detach() { socket_ = 0; }
    // A record for the session holding early(), or null when there is none.
    GRAIN_MSG* EarlyRecord();

    // Hands back the records of 1127 messages still queued on the calling
    // worker thread (when it is about to end).
    static void DrainQueuedResponses(IWNetwork* network);

    // ITcpPacketCallback
    int OnTcpPacket(WORD dstSessionId, GRAIN_MSG* record, IWMsgBuffer* packet, WORD expectedSessionId) override;

private:
    bool IsTcp() const { return params_.server.addrType == ADDR_TYPE_TCP; }
    DWORD Now() const { return config_->Now(); }
    void SendRequest();
    void HandleMessage(const MSG& msg);
    void HandleTcpRecord(GRAIN_MSG* record);
    void HandleUdpRecord(GRAIN_MSG* record);
    void EvaluateResponse(const BYTE* data, DWORD length, DWORD localIp, WORD localPort);
    void Refuse(bool byServer);

    GRAINLIB::WThread* worker_;
    CGlobalConfig* config_;
    Params params_;
    CTcpPacketReader reader_;
    DWORD socket_ = 0;
    Decision decision_ = Decision::None;
    bool answered_ = false;
    bool refused_ = false;  // the server answered with a refusal
    bool waited_ = false;
    DWORD localIp_ = 0;
    WORD localPort_ = 0;
    BYTE kind_ = 0;
    WORD responderId_ = 0;
    WORD responderSeq_ = 0;
    // TCP bytes fed to the reader and bytes of the packets it delivered.
    uint64_t fedBytes_ = 0;
    uint64_t deliveredBytes_ = 0;
    uint64_t deliveredAtDecision_ = 0;
    std::string early_;
    GRAIN_MSG earlyRecord_{};
};
