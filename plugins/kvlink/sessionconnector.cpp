#include "kvlink/sessionconnector.h"

#include <algorithm>
#include <cerrno>

#include "base/addrhelpers.h"
#include "kvlink/kvtrace.h"
#include "kvlink/serverselector.h"
#include "kvlink/sessionattempt.h"
#include "kvlink/sessionsecurity.h"

namespace {

constexpr const char* kSrc = "sessionmanager/sessionconnector";

std::string Dotted(DWORD address) {
    char buf[16] = {};
    IPv4ToString(address, buf);
    return buf;
}

}  // namespace

CSessionConnector::~CSessionConnector() { Stop(); }

bool CSessionConnector::Init(CGlobalConfig* config, IConnectorNotify* notify) {
    if (!config) return false;
    config_ = config;
    notify_ = notify;
    return true;
}

bool CSessionConnector::Start(const char* addrList, std::vector<ServerEndpoint>* serverList, DWORD sessionType,
                              WORD appId, WORD localSessionId, DWORD sharedUdpSocket, DWORD shareTcp) {
    if (!addrList || !serverList || !config_) return false;
    Stop();
    addrList_ = addrList;
    serverList_ = serverList;
    sessionType_ = sessionType;
    appId_ = appId;
    localSessionId_ = localSessionId;
    sharedUdpSocket_ = sharedUdpSocket;
    shareTcp_ = shareTcp;
    finished_ = false;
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
    CServerSelector& selector = config_->Selector();
    std::vector<ServerItem> candidates;
    if (selector.ParseServerList(addrList_.c_str(), &candidates, AddrTypeMask(sessionType_))) {
        for (;;) {
            selector.SortServers(candidates, serverList_, false);
            if (serverList_->empty() || WaitForStop(0) == kStopped) break;
            // The session keeps the list; the attempts work on a copy.
            const std::vector<ServerEndpoint> pass = *serverList_;
            for (const ServerEndpoint& s : pass) {
                if (WaitForStop(0) == kStopped) break;
                if (ConnectServer(s)) {
                    finished_ = true;
                    return 0;
                }
            }
            for (const ServerEndpoint& s : pass) {
                auto it = std::find_if(candidates.begin(), candidates.end(), [&](const ServerItem& c) {
                    return c.server.address == s.address && c.server.port == s.port && c.server.addrType == s.addrType;
                });
                if (it != candidates.end()) candidates.erase(it);
            }
            serverList_->clear();
            if (candidates.empty()) break;
        }
    }
    return Finish();
}

unsigned CSessionConnector::Finish() {
    {
        GRAINLIB::WAutoLock lk(config_->SessionLock());
        CSessionAttempt::DrainQueuedResponses(config_->Network());
        if (WaitForStop(0) != kStopped && notify_) notify_->OnConnectFailed();
    }
    finished_ = true;
    return 0;
}

bool CSessionConnector::ConnectServer(const ServerEndpoint& server) {
    IWMsgBuffer* request =
        config_->Writer().MakeSessionRequest(appId_, localSessionId_, static_cast<BYTE>(sessionType_));
    if (!request) return false;
    CSessionAttempt attempt(this, config_);
    CSessionAttempt::Params params;
    params.purpose = CSessionAttempt::Purpose::Connect;
    params.server = server;
    params.request = request;
    params.localSessionId = localSessionId_;
    params.sessionType = sessionType_;
    params.sharedUdpSocket = sharedUdpSocket_;
    params.traceSource = kSrc;
    if (!attempt.Open(params)) {
        KVTRACE(kSrc, "Create sock failed,addrtype = %d,server ip = %s,server port = %d,error = %d.\n", server.addrType,
                Dotted(server.address).c_str(), server.port, errno);
        request->Release();
        return false;
    }
    const DWORD sock = attempt.socket();
    attempt.Run();
    request->Release();
    if (attempt.waited()) config_->Selector().UpdateAbleConnected(server, attempt.answered() ? 1 : 0);
    if (attempt.accepted() && WaitForStop(0) != kStopped) {
        GRAINLIB::WAutoLock lk(config_->SessionLock());
        // A stop that came while waiting for the lock leaves the session alone.
        if (WaitForStop(0) != kStopped && notify_) {
            KVTRACE(kSrc,
                    "connect server item success,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = %d,server "
                    "port = %d\n",
                    localSessionId_, sessionType_, server.addrType, attempt.socket(), server.port);
            const BYTE kind = attempt.securityKind();
            GRAIN_MSG* early = attempt.EarlyRecord();
            const DWORD socket = attempt.socket();
            attempt.Detach();
            notify_->OnConnected(server, GetSessionSecurity(kind), kind, attempt.responderSessionId(), socket,
                                 attempt.localIp(), attempt.localPort());
            if (early) notify_->OnEarlyData(early);
            CSessionAttempt::DrainQueuedResponses(config_->Network());
            return true;
        }
    }
    KVTRACE(kSrc,
            "Failed to connect server item,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = %d,server ip = "
            "%s,server port = %d\n",
            localSessionId_, sessionType_, server.addrType, sock, Dotted(server.address).c_str(), server.port);
    attempt.CloseSocket();
    return false;
}
