/*
 * Runs one connect or reconnect exchange with one server on the worker's thread. Open gets a
 * socket whose records are announced by thread messages, Run pumps those messages, and the TCP and
 * UDP handlers both lead to EvaluateResponse, the one place that accepts. The shared state is
 * m_decision: it leaves None at most once, which ends the pumping and the record loops. Open must
 * succeed before Run; after an accepted Run the caller takes EarlyRecord and then calls Detach, or
 * the socket is closed with the attempt.
 */
#include "sessionattempt.h"

#include <algorithm>
#include <random>

#include "addrtext.h"
#include "base/addrhelpers.h"
#include "kvtrace.h"
#include "networkmsgcallback.h"
#include "platform/threadmsg.h"
#include "sessionpacket.h"

using kvlink::Dotted;

CSessionAttempt::CSessionAttempt(GRAINLIB::WThread* worker, CGlobalConfig* config)
    : m_worker(worker), m_config(config) {}

CSessionAttempt::~CSessionAttempt() { CloseSocket(); }

// For TCP, true means only that a connection was started; its outcome comes later as a record. An
// address type other than TCP, UDP or KCP leaves the socket at 0 and gives false.
bool CSessionAttempt::Open(const Params& params) {
    m_params = params;
    IWNetwork* net = m_config->Network();
    if (!net) return false;
    const ServerEndpoint& s = m_params.server;
    if (s.addrType == ADDR_TYPE_TCP) {
        GRAIN_NOTIFY notify{};
        m_worker->GetThreadNotify(&notify, KVLINK_MSG_TCP_READY);
        m_socket = net->TcpConnect(s.address, s.port, &notify, kTimeoutMs);
        if (m_socket) {
            net->SetSockUserData(m_socket, m_params.localSessionId);
            m_reader.Init(m_config->Allocator(), this);
        }
    } else if (s.addrType == ADDR_TYPE_UDP || s.addrType == ADDR_TYPE_KCP) {
        if (m_params.sharedUdpSocket) {
            m_socket = m_params.sharedUdpSocket;
        } else {
            GRAIN_NOTIFY notify{};
            m_worker->GetThreadNotify(&notify, KVLINK_MSG_UDP_READY);
            std::minstd_rand rng(platform::GetTickCount());
            // Tries up to 200 consecutive ports from a random start between 10000 and 19999; a
            // start of 19999 can reach 20198, which still fits a WORD.
            const int first = kFirstUdpPort + static_cast<int>(rng() % kUdpPortRange);
            for (int i = 0; i < kUdpPortTries && !m_socket; ++i)
                m_socket = net->CreateUdp(0, static_cast<WORD>(first + i), 0, &notify);
        }
    }
    return m_socket != 0;
}

void CSessionAttempt::CloseSocket() {
    if (!m_socket) return;
    IWNetwork* net = m_config->Network();
    if (net) {
        if (IsTcp())
            net->CloseTcp(m_socket);
        else if (m_socket != m_params.sharedUdpSocket)
            net->CloseUdp(m_socket);
    }
    m_socket = 0;
}

void CSessionAttempt::SendRequest() {
    const ServerEndpoint& s = m_params.server;
    m_config->Writer().SendMsgBuffer(m_params.request, m_socket, IsTcp() ? 1 : 0, s.address, s.port);
}

// A quiet UDP or KCP attempt sends at about 0, 1, 2 and so on up to 14 seconds and gives up at 15,
// since a datagram may be lost. TCP sends once, when the connected record arrives.
void CSessionAttempt::Run() {
    const DWORD start = Now();
    if (!IsTcp()) SendRequest();
    bool waitedOnce = false;
    bool stopped = false;
    MSG msg;
    while (m_decision == Decision::None) {
        const int r = m_worker->WaitForStopOrMessage(kWaitStepMs, &msg);
        if (r == GRAINLIB::WThread::kStopped) {
            stopped = true;
            break;
        }
        waitedOnce = true;
        if (r == GRAINLIB::WThread::kMessage) {
            // Takes what is queued before looking at the clock, so a response that has already
            // arrived is not lost to the time-out.
            do {
                HandleMessage(msg);
            } while (m_decision == Decision::None && platform::PeekMessage(&msg, true));
            if (m_decision != Decision::None) break;
        }
        // The unsigned subtraction stays right when the clock wraps: start 0xFFFFFF00 and now
        // 0x00000100 give 512 ms.
        if (Now() - start >= kTimeoutMs) break;
        if (!IsTcp()) SendRequest();
    }
    m_waited = waitedOnce && !stopped;
    if (m_decision != Decision::Accepted) CloseSocket();
}

void CSessionAttempt::HandleMessage(const MSG& msg) {
    IWNetwork* net = m_config->Network();
    if (!net) return;
    switch (msg.message) {
        case KVLINK_MSG_TCP_READY:
            // The worker can run several attempts in turn on one queue, so a message may still
            // name the socket of an earlier one.
            if (!IsTcp() || static_cast<DWORD>(msg.lParam) != m_socket) return;
            // Once decided, what is left belongs to the session's own reader.
            while (m_decision == Decision::None) {
                GRAIN_MSG* rec = net->GetTcpMessage(m_socket);
                if (!rec) break;
                HandleTcpRecord(rec);
                net->ReleaseTcpMessage(m_socket, rec);
            }
            return;
        case KVLINK_MSG_UDP_READY:
            if (IsTcp() || static_cast<DWORD>(msg.lParam) != m_socket) return;
            while (m_decision == Decision::None) {
                GRAIN_MSG* rec = net->GetUdpMessage(m_socket);
                if (!rec) break;
                HandleUdpRecord(rec);
                net->ReleaseUdpMessage(m_socket, rec);
            }
            return;
        case KVLINK_MSG_SESSION_RESPONSE: {
            auto* rec = reinterpret_cast<GRAIN_MSG*>(msg.wParam);
            if (!rec) return;
            if (m_decision == Decision::None && !IsTcp() && rec->socket == m_socket) HandleUdpRecord(rec);
            // The message carries the record itself, so it is handed back even when it came too
            // late or names another socket.
            net->ReleaseUdpMessage(rec->socket, rec);
            return;
        }
        default:
            return;
    }
}

// Both cases end the attempt, but only a reply from the server sets refused(); a failed connect, a
// closed socket or a bad stream does not.
void CSessionAttempt::Refuse(bool byServer) {
    m_decision = Decision::Refused;
    if (byServer) m_refused = true;
}

void CSessionAttempt::HandleTcpRecord(GRAIN_MSG* rec) {
    switch (rec->kind) {
        case WNET_TCP_CONNECT_FAILED:
        case WNET_TCP_CLOSED:
            Refuse(false);
            return;
        case WNET_TCP_CONNECTED:
            // Reaching the server's port already counts as an answer, so a later time-out still
            // reports the server as reachable.
            m_answered = true;
            SendRequest();
            if (m_params.purpose == Purpose::Connect) {
                KVTRACE(m_params.traceSource,
                        "connect server item success,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = "
                        "%d,server ip = %s,server port = %d\n",
                        m_params.localSessionId, m_params.sessionType, m_params.server.addrType, m_socket,
                        Dotted(m_params.server.address).c_str(), m_params.server.port);
            }
            return;
        case WNET_TCP_DATA: {
            if (!rec->data || rec->length == 0) return;
            m_fedBytes += rec->length;
            const int r = m_reader.ProcessTcpPacket(rec, m_params.localSessionId);
            if (m_decision == Decision::Accepted) {
                // The response may end inside this read. With 40 bytes fed earlier and 100 now, a
                // response ending at byte 52 leaves 140 - 52 = 88 bytes, starting at offset 12.
                // They are copied because the record is released right after this call.
                const uint64_t after = std::min<uint64_t>(m_fedBytes - m_deliveredAtDecision, rec->length);
                m_early.assign(reinterpret_cast<const char*>(rec->data) + (rec->length - after),
                               static_cast<size_t>(after));
            } else if (r == 0 && m_decision == Decision::None) {
                // Not a session stream (or not ours): nothing useful can follow.
                KVTRACE(m_params.traceSource, "Process tcp packet failed,sessionid = %d,sock = %d.\n",
                        m_params.localSessionId, m_socket);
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
    // Counted before the decision test, so that the total frozen below includes the response
    // itself. Packets after the decision are not evaluated; their bytes are kept through m_early.
    m_deliveredBytes += packet->GetDataLength();
    if (m_decision != Decision::None) return 1;
    EvaluateResponse(packet->GetData(), packet->GetDataLength(), record->localIp, record->localPort);
    if (m_decision != Decision::None) m_deliveredAtDecision = m_deliveredBytes;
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
    if (rec->remoteIp != m_params.server.address || rec->remotePort != m_params.server.port) return;
    EvaluateResponse(rec->data, rec->length, rec->localIp, rec->localPort);
}

void CSessionAttempt::EvaluateResponse(const BYTE* data, DWORD length, DWORD localIp, WORD localPort) {
    if (length != kSessionResponseSize) return;
    // Set before parsing: even an unusable reply of the right size shows that the server is
    // reachable.
    m_answered = true;
    SessionResponsePacket resp{};
    if (!ParseSessionResponse(data, length, &resp) || resp.dstSessionId != m_params.localSessionId) return;
    if (m_params.purpose == Purpose::Connect) {
        if (resp.result != kSessionResultAccepted || resp.securityKind > SESSION_SECURITY_AES) {
            Refuse(true);
            return;
        }
        // Kinds are compared as numbers: with a minimum of 1, a response of kind 0 is refused even
        // though the server accepted.
        const BYTE minimum = m_config->MinSecurityKind();
        if (resp.securityKind < minimum) {
            KVTRACE(m_params.traceSource,
                    "Refuse session response,security type = %d is below the minimum %d,local sessionid = %d,server "
                    "ip = %s,server port = %d.\n",
                    resp.securityKind, minimum, m_params.localSessionId, Dotted(m_params.server.address).c_str(),
                    m_params.server.port);
            Refuse(true);
            return;
        }
        m_kind = resp.securityKind;
        m_responderId = resp.srcSessionId;
    } else {
        // Unlike a connect, a reconnect ignores a reply from another session or with a kind out of
        // range, so the right peer can still answer before the time-out.
        if (resp.srcSessionId != m_params.peerSessionId || resp.securityKind > SESSION_SECURITY_AES) return;
        if (resp.result != kSessionResultAccepted) {
            Refuse(true);
            return;
        }
        // The peer keeps the kind the session was opened with; another one
        // is not its answer (and would weaken or break the cipher).
        if (resp.securityKind != m_params.securityKind) {
            KVTRACE(m_params.traceSource,
                    "Ignore reconnect response,security type = %d,session security type = %d,sessionid = %d.\n",
                    resp.securityKind, m_params.securityKind, m_params.localSessionId);
            return;
        }
        m_kind = resp.securityKind;
        m_responderSeq = resp.lastRecvSeqNum;
    }
    m_localIp = localIp;
    m_localPort = localPort;
    m_decision = Decision::Accepted;
}

// The record lives in the attempt and points into m_early, so it is valid only while the attempt
// exists. Call this before Detach, which would leave the record's socket at 0.
GRAIN_MSG* CSessionAttempt::EarlyRecord() {
    if (m_early.empty()) return nullptr;
    m_earlyRecord = GRAIN_MSG{};
    m_earlyRecord.kind = WNET_TCP_DATA;
    m_earlyRecord.socket = m_socket;
    m_earlyRecord.data = reinterpret_cast<BYTE*>(&m_early[0]);
    m_earlyRecord.length = static_cast<DWORD>(m_early.size());
    m_earlyRecord.remoteIp = m_params.server.address;
    m_earlyRecord.localIp = m_localIp;
    m_earlyRecord.remotePort = m_params.server.port;
    m_earlyRecord.localPort = m_localPort;
    m_earlyRecord.userData = m_params.localSessionId;
    return &m_earlyRecord;
}

// Each forwarded message carries a network record, which would never be handed back if the thread
// ended with the message unread.
void CSessionAttempt::DrainQueuedResponses(IWNetwork* network) {
    MSG msg;
    while (platform::PeekMessage(&msg, true, KVLINK_MSG_SESSION_RESPONSE, KVLINK_MSG_SESSION_RESPONSE)) {
        auto* rec = reinterpret_cast<GRAIN_MSG*>(msg.wParam);
        if (rec && network) network->ReleaseUdpMessage(rec->socket, rec);
    }
}
