#include "kvlink/sessionattempt.h"

#include <algorithm>
#include <random>

#include "base/addrhelpers.h"
#include "kvlink/addrtext.h"
#include "kvlink/kvtrace.h"
#include "kvlink/networkmsgcallback.h"
#include "kvlink/sessionpacket.h"
#include "platform/threadmsg.h"

using kvlink::Dotted;

CSessionAttempt::CSessionAttempt(GRAINLIB::WThread* worker, CGlobalConfig* config) : worker_(worker), config_(config) {}

CSessionAttempt::~CSessionAttempt() { CloseSocket(); }

bool CSessionAttempt::Open(const Params& params) {
    params_ = params;
    IWNetwork* net = config_->Network();
    if (!net) return false;
    const ServerEndpoint& s = params_.server;
    if (s.addrType == ADDR_TYPE_TCP) {
        GRAIN_NOTIFY notify{};
        worker_->GetThreadNotify(&notify, KVLINK_MSG_TCP_READY);
        socket_ = net->TcpConnect(s.address, s.port, &notify, kTimeoutMs);
        if (socket_) {
            net->SetSockUserData(socket_, params_.localSessionId);
            reader_.Init(config_->Allocator(), this);
        }
    } else if (s.addrType == ADDR_TYPE_UDP || s.addrType == ADDR_TYPE_KCP) {
        if (params_.sharedUdpSocket) {
            socket_ = params_.sharedUdpSocket;
        } else {
            GRAIN_NOTIFY notify{};
            worker_->GetThreadNotify(&notify, KVLINK_MSG_UDP_READY);
            std::minstd_rand rng(platform::GetTickCount());
            const int first = kFirstUdpPort + static_cast<int>(rng() % kUdpPortRange);
            for (int i = 0; i < kUdpPortTries && !socket_; ++i)
                socket_ = net->CreateUdp(0, static_cast<WORD>(first + i), 0, &notify);
        }
    }
    return socket_ != 0;
}

void CSessionAttempt::CloseSocket() {
    if (!socket_) return;
    IWNetwork* net = config_->Network();
    if (net) {
        if (IsTcp())
            net->CloseTcp(socket_);
        else if (socket_ != params_.sharedUdpSocket)
            net->CloseUdp(socket_);
    }
    socket_ = 0;
}

void CSessionAttempt::SendRequest() {
    const ServerEndpoint& s = params_.server;
    config_->Writer().SendMsgBuffer(params_.request, socket_, IsTcp() ? 1 : 0, s.address, s.port);
}

void CSessionAttempt::Run() {
    const DWORD start = Now();
    if (!IsTcp()) SendRequest();
    bool waitedOnce = false;
    bool stopped = false;
    MSG msg;
    while (decision_ == Decision::None) {
        const int r = worker_->WaitForStopOrMessage(kWaitStepMs, &msg);
        if (r == GRAINLIB::WThread::kStopped) {
            stopped = true;
            break;
        }
        waitedOnce = true;
        if (r == GRAINLIB::WThread::kMessage) {
            do {
                HandleMessage(msg);
            } while (decision_ == Decision::None && platform::PeekMessage(&msg, true));
            if (decision_ != Decision::None) break;
        }
        if (Now() - start >= kTimeoutMs) break;
        if (!IsTcp()) SendRequest();
    }
    waited_ = waitedOnce && !stopped;
    if (decision_ != Decision::Accepted) CloseSocket();
}

void CSessionAttempt::HandleMessage(const MSG& msg) {
    IWNetwork* net = config_->Network();
    if (!net) return;
    switch (msg.message) {
        case KVLINK_MSG_TCP_READY:
            if (!IsTcp() || static_cast<DWORD>(msg.lParam) != socket_) return;
            // Once decided, what is left belongs to the session's own reader.
            while (decision_ == Decision::None) {
                GRAIN_MSG* rec = net->GetTcpMessage(socket_);
                if (!rec) break;
                HandleTcpRecord(rec);
                net->ReleaseTcpMessage(socket_, rec);
            }
            return;
        case KVLINK_MSG_UDP_READY:
            if (IsTcp() || static_cast<DWORD>(msg.lParam) != socket_) return;
            while (decision_ == Decision::None) {
                GRAIN_MSG* rec = net->GetUdpMessage(socket_);
                if (!rec) break;
                HandleUdpRecord(rec);
                net->ReleaseUdpMessage(socket_, rec);
            }
            return;
        case KVLINK_MSG_SESSION_RESPONSE: {
            auto* rec = reinterpret_cast<GRAIN_MSG*>(msg.wParam);
            if (!rec) return;
            if (decision_ == Decision::None && !IsTcp() && rec->socket == socket_) HandleUdpRecord(rec);
            net->ReleaseUdpMessage(rec->socket, rec);
            return;
        }
        default:
            return;
    }
}

void CSessionAttempt::Refuse(bool byServer) {
    decision_ = Decision::Refused;
    if (byServer) refused_ = true;
}

void CSessionAttempt::HandleTcpRecord(GRAIN_MSG* rec) {
    switch (rec->kind) {
        case WNET_TCP_CONNECT_FAILED:
        case WNET_TCP_CLOSED:
            Refuse(false);
            return;
        case WNET_TCP_CONNECTED:
            answered_ = true;
            SendRequest();
            if (params_.purpose == Purpose::Connect) {
                KVTRACE(params_.traceSource,
                        "connect server item success,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = "
                        "%d,server ip = %s,server port = %d\n",
                        params_.localSessionId, params_.sessionType, params_.server.addrType, socket_,
                        Dotted(params_.server.address).c_str(), params_.server.port);
            }
            return;
        case WNET_TCP_DATA: {
            if (!rec->data || rec->length == 0) return;
            fedBytes_ += rec->length;
            const int r = reader_.ProcessTcpPacket(rec, params_.localSessionId);
            if (decision_ == Decision::Accepted) {
                const uint64_t after = std::min<uint64_t>(fedBytes_ - deliveredAtDecision_, rec->length);
                early_.assign(reinterpret_cast<const char*>(rec->data) + (rec->length - after),
                              static_cast<size_t>(after));
            } else if (r == 0 && decision_ == Decision::None) {
                // Not a session stream (or not ours): nothing useful can follow.
                KVTRACE(params_.traceSource, "Process tcp packet failed,sessionid = %d,sock = %d.\n",
                        params_.localSessionId, socket_);
                Refuse(false);
            }
            return;
        }
        default:
            return;
    }
}

int CSessionAttempt::OnTcpPacket(WORD /*dstSessionId*/, GRAIN_MSG* record, IWMsgBuffer* packet,
                                 WORD /*expectedSessionId*/) {
    deliveredBytes_ += packet->GetDataLength();
    if (decision_ != Decision::None) return 1;
    EvaluateResponse(packet->GetData(), packet->GetDataLength(), record->localIp, record->localPort);
    if (decision_ != Decision::None) deliveredAtDecision_ = deliveredBytes_;
    return 1;
}

void CSessionAttempt::HandleUdpRecord(GRAIN_MSG* rec) {
    if (rec->kind == WNET_UDP_CLOSED) {
        Refuse(false);
        return;
    }
    if (rec->kind != WNET_UDP_DATA || rec->length != kSessionResponseSize || !rec->data) return;
    // Only the server asked may answer: a datagram from anywhere else could
    // otherwise attach the session to a stranger.
    if (rec->remoteIp != params_.server.address || rec->remotePort != params_.server.port) return;
    EvaluateResponse(rec->data, rec->length, rec->localIp, rec->localPort);
}

void CSessionAttempt::EvaluateResponse(const BYTE* data, DWORD length, DWORD localIp, WORD localPort) {
    if (length != kSessionResponseSize) return;
    answered_ = true;
    SessionResponsePacket resp{};
    if (!ParseSessionResponse(data, length, &resp) || resp.dstSessionId != params_.localSessionId) return;
    if (params_.purpose == Purpose::Connect) {
        if (resp.result != kSessionResultAccepted || resp.securityKind > SESSION_SECURITY_AES) {
            Refuse(true);
            return;
        }
        const BYTE minimum = config_->MinSecurityKind();
        if (resp.securityKind < minimum) {
            KVTRACE(params_.traceSource,
                    "Refuse session response,security type = %d is below the minimum %d,local sessionid = %d,server "
                    "ip = %s,server port = %d.\n",
                    resp.securityKind, minimum, params_.localSessionId, Dotted(params_.server.address).c_str(),
                    params_.server.port);
            Refuse(true);
            return;
        }
        kind_ = resp.securityKind;
        responderId_ = resp.srcSessionId;
    } else {
        if (resp.srcSessionId != params_.peerSessionId || resp.securityKind > SESSION_SECURITY_AES) return;
        if (resp.result != kSessionResultAccepted) {
            Refuse(true);
            return;
        }
        // The peer keeps the kind the session was opened with; another one
        // is not its answer (and would weaken or break the cipher).
        if (resp.securityKind != params_.securityKind) {
            KVTRACE(params_.traceSource,
                    "Ignore reconnect response,security type = %d,session security type = %d,sessionid = %d.\n",
                    resp.securityKind, params_.securityKind, params_.localSessionId);
            return;
        }
        kind_ = resp.securityKind;
        responderSeq_ = resp.lastRecvSeqNum;
    }
    localIp_ = localIp;
    localPort_ = localPort;
    decision_ = Decision::Accepted;
}

GRAIN_MSG* CSessionAttempt::EarlyRecord() {
    if (early_.empty()) return nullptr;
    earlyRecord_ = GRAIN_MSG{};
    earlyRecord_.kind = WNET_TCP_DATA;
    earlyRecord_.socket = socket_;
    earlyRecord_.data = reinterpret_cast<BYTE*>(&early_[0]);
    earlyRecord_.length = static_cast<DWORD>(early_.size());
    earlyRecord_.remoteIp = params_.server.address;
    earlyRecord_.localIp = localIp_;
    earlyRecord_.remotePort = params_.server.port;
    earlyRecord_.localPort = localPort_;
    earlyRecord_.userData = params_.localSessionId;
    return &earlyRecord_;
}

void CSessionAttempt::DrainQueuedResponses(IWNetwork* network) {
    MSG msg;
    while (platform::PeekMessage(&msg, true, KVLINK_MSG_SESSION_RESPONSE, KVLINK_MSG_SESSION_RESPONSE)) {
        auto* rec = reinterpret_cast<GRAIN_MSG*>(msg.wParam);
        if (rec && network) network->ReleaseUdpMessage(rec->socket, rec);
    }
}
