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
#include "globalconfig.h"
#include "iconnectornotify.h"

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
    bool IsFinished() const { return m_finished.load(); }

    // Address types a session type may connect over: 0 and 2 TCP and KCP,
    // 1 TCP, UDP and KCP, any other TCP and UDP.
    static DWORD AddrTypeMask(DWORD sessionType);

protected:
    unsigned ThreadProcEx() override;

private:
    unsigned Finish();
    bool ConnectServer(const ServerEndpoint& server);

    DWORD m_shareTcp = 0;
    DWORD m_sharedUdpSocket = 0;
    CGlobalConfig* m_config = nullptr;
    IConnectorNotify* m_notify = nullptr;
    std::string m_addrList;
    DWORD m_sessionType = 0;
    WORD m_appId = 0;
    WORD m_localSessionId = 0;
    std::vector<ServerEndpoint>* m_serverList = nullptr;
    std::atomic<bool> m_finished{false};
};
