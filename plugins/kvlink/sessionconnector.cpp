/*
 * Works through a ranked server list on its own thread until one server accepts the session. Start
 * stores the parameters and launches the thread; the thread asks the selector for an order, runs
 * one CSessionAttempt per server, and reports the outcome to the notify object under the config's
 * session lock, unless a stop is pending. The server list belongs to the caller and is written
 * from the thread, so it must outlive the run.
 */
#include "sessionconnector.h"

#include <algorithm>
#include <cerrno>

#include "base/addrhelpers.h"
#include "kvtrace.h"
#include "serverselector.h"
#include "sessionattempt.h"
#include "sessionsecurity.h"

namespace {

constexpr const char* kSrc = "sessionmanager/sessionconnector";

std::string Dotted(DWORD address) {
    char buf[16] = {};
    IPv4ToString(address, buf);
    return buf;
}

}  // namespace

// Stopped here because the thread uses this class's members, which are gone by the time the base
// destructor runs.
CSessionConnector::~CSessionConnector() { Stop(); }

bool CSessionConnector::Init(CGlobalConfig* config, IConnectorNotify* notify) {
    if (!config) return false;
    m_config = config;
    m_notify = notify;
    return true;
}

bool CSessionConnector::Start(const char* addrList, std::vector<ServerEndpoint>* serverList, DWORD sessionType,
                              WORD appId, WORD localSessionId, DWORD sharedUdpSocket, DWORD shareTcp) {
    if (!addrList || !serverList || !m_config) return false;
    // An earlier run must end before the fields it reads are overwritten.
    Stop();
    m_addrList = addrList;
    m_serverList = serverList;
    m_sessionType = sessionType;
    m_appId = appId;
    m_localSessionId = localSessionId;
    m_sharedUdpSocket = sharedUdpSocket;
    m_shareTcp = shareTcp;
    m_finished = false;
    if (StartThread(true, nullptr)) return true;
    KVTRACE(kSrc, "CSessionConnector thread start failed. addr:%s, appid:%d session:%d err:%d\n", addrList, appId,
            localSessionId, errno);
    return false;
}

void CSessionConnector::Stop() {
    if (GetThreadID() != 0) PostThreadMsg(WM_QUIT, 0, 0);
    StopThread();
}

DWORD CSessionConnector::AddrTypeMask(DWORD sessionType) {
    switch (sessionType) {
        case 0:
        case 2:
            return ADDR_TYPE_TCP | ADDR_TYPE_KCP;
        case 1:
            return ADDR_TYPE_TCP | ADDR_TYPE_UDP | ADDR_TYPE_KCP;
        default:
            return ADDR_TYPE_TCP | ADDR_TYPE_UDP;
    }
}

unsigned CSessionConnector::ThreadProcEx() {
    CServerSelector& selector = m_config->Selector();
    std::vector<ServerItem> candidates;
    if (selector.ParseServerList(m_addrList.c_str(), &candidates, AddrTypeMask(m_sessionType))) {
        // SortServers leaves out servers without a ping value, so one pass may not cover all
        // candidates. If only A and B of A, B and C are ranked, both are tried and removed, and
        // the next pass ranks C alone. Removing what was ranked is what makes the loop end.
        for (;;) {
            selector.SortServers(candidates, m_serverList, false);
            if (m_serverList->empty() || WaitForStop(0) == kStopped) break;
            // The session keeps the list; the attempts work on a copy.
            const std::vector<ServerEndpoint> pass = *m_serverList;
            for (const ServerEndpoint& s : pass) {
                if (WaitForStop(0) == kStopped) break;
                if (ConnectServer(s)) {
                    m_finished = true;
                    return 0;
                }
            }
            for (const ServerEndpoint& s : pass) {
                auto it = std::find_if(candidates.begin(), candidates.end(), [&](const ServerItem& c) {
                    return c.server.address == s.address && c.server.port == s.port && c.server.addrType == s.addrType;
                });
                if (it != candidates.end()) candidates.erase(it);
            }
            m_serverList->clear();
            if (candidates.empty()) break;
        }
    }
    return Finish();
}

unsigned CSessionConnector::Finish() {
    {
        GRAINLIB::WAutoLock lk(m_config->SessionLock());
        CSessionAttempt::DrainQueuedResponses(m_config->Network());
        // Tested under the lock, so a stop requested while this thread waited for the lock
        // suppresses the report.
        if (WaitForStop(0) != kStopped && m_notify) m_notify->OnConnectFailed();
    }
    m_finished = true;
    return 0;
}

bool CSessionConnector::ConnectServer(const ServerEndpoint& server) {
    IWMsgBuffer* request =
        m_config->Writer().MakeSessionRequest(m_appId, m_localSessionId, static_cast<BYTE>(m_sessionType));
    if (!request) return false;
    CSessionAttempt attempt(this, m_config);
    CSessionAttempt::Params params;
    params.purpose = CSessionAttempt::Purpose::Connect;
    params.server = server;
    params.request = request;
    params.localSessionId = m_localSessionId;
    params.sessionType = m_sessionType;
    params.sharedUdpSocket = m_sharedUdpSocket;
    params.traceSource = kSrc;
    if (!attempt.Open(params)) {
        KVTRACE(kSrc, "Create sock failed,addrtype = %d,server ip = %s,server port = %d,error = %d.\n", server.addrType,
                Dotted(server.address).c_str(), server.port, errno);
        request->Release();
        return false;
    }
    // Kept for the trace below, because Run sets the attempt's socket to 0 unless the server
    // accepted.
    const DWORD sock = attempt.socket();
    attempt.Run();
    // Run may send the request again on each step, so it is released only afterwards.
    request->Release();
    // An answer includes a refusal or a bare TCP connection: both record 1, while a time-out
    // without either records 0.
    if (attempt.waited()) m_config->Selector().UpdateAbleConnected(server, attempt.answered() ? 1 : 0);
    if (attempt.accepted() && WaitForStop(0) != kStopped) {
        GRAINLIB::WAutoLock lk(m_config->SessionLock());
        // A stop that came while waiting for the lock leaves the session alone.
        if (WaitForStop(0) != kStopped && m_notify) {
            KVTRACE(kSrc,
                    "connect server item success,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = %d,server "
                    "port = %d\n",
                    m_localSessionId, m_sessionType, server.addrType, attempt.socket(), server.port);
            const BYTE kind = attempt.securityKind();
            // Taken before Detach, which zeroes the socket that the record and the next line copy.
            // OnConnected goes first, so the session has its socket and cipher when the early
            // bytes arrive. The record points into the local attempt and must be used up during
            // OnEarlyData.
            GRAIN_MSG* early = attempt.EarlyRecord();
            const DWORD socket = attempt.socket();
            attempt.Detach();
            m_notify->OnConnected(server, GetSessionSecurity(kind), kind, attempt.responderSessionId(), socket,
                                  attempt.localIp(), attempt.localPort());
            if (early) m_notify->OnEarlyData(early);
            CSessionAttempt::DrainQueuedResponses(m_config->Network());
            return true;
        }
    }
    KVTRACE(kSrc,
            "Failed to connect server item,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = %d,server ip = "
            "%s,server port = %d\n",
            m_localSessionId, m_sessionType, server.addrType, sock, Dotted(server.address).c_str(), server.port);
    // Needed when the server accepted but a stop came before the hand-over: Run left that socket
    // open.
    attempt.CloseSocket();
    return false;
}
