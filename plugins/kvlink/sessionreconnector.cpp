#include "kvlink/sessionreconnector.h"

#include <cerrno>

#include "base/addrhelpers.h"
#include "kvlink/kvtrace.h"
#include "kvlink/serverselector.h"
#include "kvlink/sessionattempt.h"
#include "kvlink/sessionsecurity.h"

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

CSessionReconnector::~CSessionReconnector() { Stop(); }

bool CSessionReconnector::Init(CGlobalConfig* config, IReconnectorNotify* notify) {
    if (!config) return false;
    config_ = config;
    notify_ = notify;
    return true;
}

bool CSessionReconnector::Start(std::vector<ServerEndpoint>* serverList, const ServerEndpoint* server,
                                DWORD sessionType, WORD appId, WORD localSessionId, WORD peerSessionId,
                                BYTE securityKind, WORD lastRecvSeqNum, DWORD timeoutMs, DWORD sharedUdpSocket,
                                DWORD shareTcp) {
    if (!serverList || !server || !config_) return false;
    Stop();
    server_ = *server;
    sessionType_ = sessionType;
    appId_ = appId;
    localSessionId_ = localSessionId;
    peerSessionId_ = peerSessionId;
    securityKind_ = securityKind;
    lastRecvSeqNum_ = lastRecvSeqNum;
    timeout_ = timeoutMs;
    sharedUdpSocket_ = sharedUdpSocket;
    shareTcp_ = shareTcp;
    finished_ = false;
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
    KVTRACE(kSrc, "Start stoping session reconnector,sessionid = %d.\n", localSessionId_);
    PostThreadMsg(WM_QUIT, 0, 0);
    StopThread();
    KVTRACE(kSrc, "Session reconnector stoped,sessionid = %d.\n", localSessionId_);
}

bool CSessionReconnector::Pause() {
    const DWORD start = config_->Now();
    while (config_->Now() - start < kRetryPauseMs) {
        if (WaitForStop(kPausePollMs) == kStopped) return false;
    }
    return true;
}

unsigned CSessionReconnector::ThreadProcEx() {
    const DWORD start = config_->Now();
    int result = kNoSuccess;
    while (WaitForStop(0) != kStopped) {
        result = Attempt();
        if (result == kReconnected) {
            finished_ = true;
            return 0;
        }
        if (result == kRefused) break;
        if (!Pause()) {
            CSessionAttempt::DrainQueuedResponses(config_->Network());
            finished_ = true;
            return 0;
        }
        if (config_->Now() - start >= timeout_) break;
    }
    {
        GRAINLIB::WAutoLock lk(config_->SessionLock());
        CSessionAttempt::DrainQueuedResponses(config_->Network());
        KVTRACE(kSrc, "Reconnect server failed,sessionid = %d,dst sessionid = %d,result = %d.\n", localSessionId_,
                peerSessionId_, result);
        if (notify_) notify_->OnReconnectFailed();
    }
    finished_ = true;
    return 0;
}

int CSessionReconnector::Attempt() {
    const std::string ip = Dotted(server_.address);
    KVTRACE(kSrc,
            "Start to reconnect server item,sessionid = %d,peer sessionid = %d,server ip = %s,server port = %d.\n",
            localSessionId_, peerSessionId_, ip.c_str(), server_.port);
    IWMsgBuffer* request = config_->Writer().MakeReconnectRequest(
        peerSessionId_, appId_, localSessionId_, static_cast<BYTE>(sessionType_), securityKind_, lastRecvSeqNum_);
    if (!request) return kNoRequest;
    CSessionAttempt attempt(this, config_);
    CSessionAttempt::Params params;
    params.purpose = CSessionAttempt::Purpose::Reconnect;
    params.server = server_;
    params.request = request;
    params.localSessionId = localSessionId_;
    params.sessionType = sessionType_;
    params.peerSessionId = peerSessionId_;
    params.securityKind = securityKind_;
    params.sharedUdpSocket = sharedUdpSocket_;
    params.traceSource = kSrc;
    if (!attempt.Open(params)) {
        KVTRACE(kSrc, "Create reconnect sock failed,addrtype = %d,server ip = %s,server port = %d.\n", server_.addrType,
                ip.c_str(), server_.port);
        request->Release();
        return kNoSuccess;
    }
    attempt.Run();
    request->Release();
    if (attempt.waited()) config_->Selector().UpdateAbleConnected(server_, attempt.answered() ? 1 : 0);
    if (attempt.accepted() && WaitForStop(0) != kStopped) {
        GRAINLIB::WAutoLock lk(config_->SessionLock());
        if (WaitForStop(0) != kStopped && notify_) {
            const BYTE kind = attempt.securityKind();
            KVTRACE(kSrc,
                    "Reconnect succeed,sessionid = %d,last recv seqnum = %d,peer sessionid = %d,last recv seqnum = "
                    "%d,\t\t\t sock = %d,addrtype = %d,RemoteIP = %s,RemotePort = %d.\n",
                    localSessionId_, lastRecvSeqNum_, peerSessionId_, attempt.responderLastRecvSeqNum(),
                    attempt.socket(), server_.addrType, ip.c_str(), server_.port);
            securityKind_ = kind;
            GRAIN_MSG* early = attempt.EarlyRecord();
            const DWORD socket = attempt.socket();
            attempt.Detach();
            notify_->OnReconnected(server_, GetSessionSecurity(kind), kind, attempt.responderLastRecvSeqNum(), socket,
                                   attempt.localIp(), attempt.localPort());
            if (early) notify_->OnEarlyData(early);
            CSessionAttempt::DrainQueuedResponses(config_->Network());
            return kReconnected;
        }
    }
    KVTRACE(kSrc,
            "Failed to reconnect server item,sessionid = %d,peer sessionid = %d,server ip = %s,server port = %d.\n",
            localSessionId_, peerSessionId_, ip.c_str(), server_.port);
    attempt.CloseSocket();
    // An accepting response that met a stop is given up as well.
    return attempt.refused() || attempt.accepted() ? kRefused : kNoSuccess;
}
