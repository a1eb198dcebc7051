/*
 * Drives repeated reconnect attempts from a worker thread. Start stores the parameters and
 * launches the thread, whose body alternates single attempts with pauses until one succeeds, one
 * counts as refused, or the allowed time is used up. An attempt builds its request, lets a
 * CSessionAttempt do the exchange, and passes the resulting socket, security object and sequence
 * number to the session while holding the session lock. The parameter fields have no lock of their
 * own, so they are written only after an earlier worker has been stopped.
 */
#include "sessionreconnector.h"

#include <cerrno>

#include "base/addrhelpers.h"
#include "kvtrace.h"
#include "serverselector.h"
#include "sessionattempt.h"
#include "sessionsecurity.h"

namespace {

constexpr const char* kSrc = "sessionmanager/sessionreconnector";
// How often a pause looks at the clock (and at a stop request).
constexpr DWORD kPausePollMs = 50;

std::string Dotted(DWORD address) {
    char buf[16] = {};
    IPv4ToString(address, buf);
    return buf;
}

}  // namespace

// Ends the worker while the members it reads still exist.
CSessionReconnector::~CSessionReconnector() { Stop(); }

bool CSessionReconnector::Init(CGlobalConfig* config, IReconnectorNotify* notify) {
    if (!config) return false;
    m_config = config;
    m_notify = notify;
    return true;
}

bool CSessionReconnector::Start(std::vector<ServerEndpoint>* serverList, const ServerEndpoint* server,
                                DWORD sessionType, WORD appId, WORD localSessionId, WORD peerSessionId,
                                BYTE securityKind, WORD lastRecvSeqNum, DWORD timeoutMs, DWORD sharedUdpSocket,
                                DWORD shareTcp) {
    if (!serverList || !server || !m_config) return false;
    // An earlier worker must be gone before the fields below change, because it reads them without
    // a lock.
    Stop();
    m_server = *server;
    m_sessionType = sessionType;
    m_appId = appId;
    m_localSessionId = localSessionId;
    m_peerSessionId = peerSessionId;
    m_securityKind = securityKind;
    m_lastRecvSeqNum = lastRecvSeqNum;
    m_timeout = timeoutMs;
    m_sharedUdpSocket = sharedUdpSocket;
    m_shareTcp = shareTcp;
    // Cleared before the thread starts; done afterwards, it could overwrite the true that a
    // quickly ending worker has stored.
    m_finished = false;
    KVTRACE(kSrc,
            "Start Session Reconnector,sessionid = %d,dst sessionid = %d,dst appid = %d,sessiontype = %d,\t\t recv "
            "last seqnum = %d,TimeoutValue = %d.\n",
            localSessionId, peerSessionId, appId, sessionType, lastRecvSeqNum, timeoutMs);
    if (StartThread(true, nullptr)) return true;
    KVTRACE(kSrc, "CSessionReconnector thread start failed. session:%d err:%d\n", localSessionId, errno);
    return false;
}

void CSessionReconnector::Stop() {
    if (GetThreadID() == 0) return;
    KVTRACE(kSrc, "Start stoping session reconnector,sessionid = %d.\n", m_localSessionId);
    PostThreadMsg(WM_QUIT, 0, 0);
    StopThread();
    KVTRACE(kSrc, "Session reconnector stoped,sessionid = %d.\n", m_localSessionId);
}

bool CSessionReconnector::Pause() {
    const DWORD start = m_config->Now();
    // Short waits let a stop end the pause early, while the clock, not the number of waits,
    // decides when the 5000 ms are over.
    while (m_config->Now() - start < kRetryPauseMs) {
        if (WaitForStop(kPausePollMs) == kStopped) return false;
    }
    return true;
}

unsigned CSessionReconnector::ThreadProcEx() {
    // Taken once, so the time-out covers all attempts and pauses together.
    const DWORD start = m_config->Now();
    int result = kNoSuccess;
    while (WaitForStop(0) != kStopped) {
        result = Attempt();
        if (result == kReconnected) {
            m_finished = true;
            return 0;
        }
        // Every other failure, including a request that could not be built, leads to a pause and
        // another try.
        if (result == kRefused) break;
        if (!Pause()) {
            CSessionAttempt::DrainQueuedResponses(m_config->Network());
            m_finished = true;
            return 0;
        }
        // Checked only after a pause, so a running attempt is not cut short by it. With 45000 ms
        // and attempts that fail at once, tries start at 0, 5000 and so on up to 40000, nine in
        // all, and the check at 45000 ends the loop.
        if (m_config->Now() - start >= m_timeout) break;
    }
    {
        // The session lock is held across the drain and the callback, as it is for the success
        // report in Attempt.
        GRAINLIB::WAutoLock lk(m_config->SessionLock());
        CSessionAttempt::DrainQueuedResponses(m_config->Network());
        KVTRACE(kSrc, "Reconnect server failed,sessionid = %d,dst sessionid = %d,result = %d.\n", m_localSessionId,
                m_peerSessionId, result);
        if (m_notify) m_notify->OnReconnectFailed();
    }
    // Set last, so that whoever sees IsFinished return true knows the callback has already
    // returned.
    m_finished = true;
    return 0;
}

// Makes one try and returns one of the k codes that steer the loop in ThreadProcEx. The request is
// released on both paths that follow its creation.
int CSessionReconnector::Attempt() {
    const std::string ip = Dotted(m_server.address);
    KVTRACE(kSrc,
            "Start to reconnect server item,sessionid = %d,peer sessionid = %d,server ip = %s,server port = %d.\n",
            m_localSessionId, m_peerSessionId, ip.c_str(), m_server.port);
    IWMsgBuffer* request = m_config->Writer().MakeReconnectRequest(
        m_peerSessionId, m_appId, m_localSessionId, static_cast<BYTE>(m_sessionType), m_securityKind, m_lastRecvSeqNum);
    if (!request) return kNoRequest;
    CSessionAttempt attempt(this, m_config);
    CSessionAttempt::Params params;
    params.purpose = CSessionAttempt::Purpose::Reconnect;
    params.server = m_server;
    params.request = request;
    params.localSessionId = m_localSessionId;
    params.sessionType = m_sessionType;
    params.peerSessionId = m_peerSessionId;
    params.securityKind = m_securityKind;
    params.sharedUdpSocket = m_sharedUdpSocket;
    params.traceSource = kSrc;
    if (!attempt.Open(params)) {
        KVTRACE(kSrc, "Create reconnect sock failed,addrtype = %d,server ip = %s,server port = %d.\n",
                m_server.addrType, ip.c_str(), m_server.port);
        request->Release();
        return kNoSuccess;
    }
    attempt.Run();
    request->Release();
    // The selector learns whether the server answered, and a refusal can count as an answer too. A
    // try that never got to waiting says nothing about the server and is not recorded.
    if (attempt.waited()) m_config->Selector().UpdateAbleConnected(m_server, attempt.answered() ? 1 : 0);
    if (attempt.accepted() && WaitForStop(0) != kStopped) {
        GRAINLIB::WAutoLock lk(m_config->SessionLock());
        // Asked again because a stop may have arrived while this thread was waiting for the
        // session lock.
        if (WaitForStop(0) != kStopped && m_notify) {
            const BYTE kind = attempt.securityKind();
            KVTRACE(kSrc,
                    "Reconnect succeed,sessionid = %d,last recv seqnum = %d,peer sessionid = %d,last recv seqnum = "
                    "%d,\t\t\t sock = %d,addrtype = %d,RemoteIP = %s,RemotePort = %d.\n",
                    m_localSessionId, m_lastRecvSeqNum, m_peerSessionId, attempt.responderLastRecvSeqNum(),
                    attempt.socket(), m_server.addrType, ip.c_str(), m_server.port);
            m_securityKind = kind;
            // The early record and the socket are fetched before Detach; from then on the socket
            // goes to the session through OnReconnected.
            GRAIN_MSG* early = attempt.EarlyRecord();
            const DWORD socket = attempt.socket();
            attempt.Detach();
            m_notify->OnReconnected(m_server, GetSessionSecurity(kind), kind, attempt.responderLastRecvSeqNum(), socket,
                                    attempt.localIp(), attempt.localPort());
            // Delivered after OnReconnected, so the session already has its new socket and
            // security object when the first data comes in.
            if (early) m_notify->OnEarlyData(early);
            CSessionAttempt::DrainQueuedResponses(m_config->Network());
            return kReconnected;
        }
    }
    KVTRACE(kSrc,
            "Failed to reconnect server item,sessionid = %d,peer sessionid = %d,server ip = %s,server port = %d.\n",
            m_localSessionId, m_peerSessionId, ip.c_str(), m_server.port);
    attempt.CloseSocket();
    // An accepting response that met a stop is given up as well.
    return attempt.refused() || attempt.accepted() ? kRefused : kNoSuccess;
}
