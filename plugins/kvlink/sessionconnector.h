// Opens a session toward a server: a worker thread that turns the address
// list into candidates, has the server selector order them by reachability
// and ping time, and tries them one by one (a TCP connection, or a UDP socket
// for UDP and KCP addresses) until one accepts the session request. The
// winner's socket, security object and session id go to the session through
// IConnectorNotify::OnConnected; when every candidate failed the session
// hears OnConnectFailed. A stop request ends the connect without either.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/wthread.h"
#include "kvlink/globalconfig.h"
#include "kvlink/iconnectornotify.h"

class CSessionConnector : public GRAINLIB::WThread {
public:
    CSessionConnector() = default;
    ~CSessionConnector() override;

    bool Init(CGlobalConfig* config, IConnectorNotify* notify);
    // `serverList` belongs to the session; each pass writes its ordered
    // candidates into it. False for a null list or address list, or when the
    // thread cannot start.
    bool Start(const char* addrList, std::vector<ServerEndpoint>* serverList, DWORD sessionType, WORD appId,
               WORD localSessionId, DWORD sharedUdpSocket, DWORD shareTcp);
    void Stop();
    // The body has returned (after telling the session, or after a stop).
    bool IsFinished() const { return finished_.load(); }

    // Address types a session type may connect over: 0 and 2 TCP and KCP,
    // 1 TCP, UDP and KCP, any other TCP and UDP.
    static DWORD AddrTypeMask(DWORD sessionType);

protected:
    unsigned ThreadProcEx() override;

private:
    unsigned Finish();
    bool ConnectServer(const ServerEndpoint& server);

    DWORD shareTcp_ = 0;
    DWORD sharedUdpSocket_ = 0;
    CGlobalConfig* config_ = nullptr;
    IConnectorNotify* notify_ = nullptr;
    std::string addrList_;
    DWORD sessionType_ = 0;
    WORD appId_ = 0;
    WORD localSessionId_ = 0;
    std::vector<ServerEndpoint>* serverList_ = nullptr;
    std::atomic<bool> finished_{false};
};
