// Re-attaches a session that this side opened to its server after the
// connection was lost: attempts every 5000 ms, each on a new transport to the
// same server, sending a reconnect request and waiting up to 15000 ms for the
// server's session response, until one succeeds (OnReconnected), the server
// refuses, or the reconnect time-out has passed (OnReconnectFailed). A stop
// request ends it without a report.
#pragma once

#include <atomic>
#include <vector>

#include "base/wthread.h"
#include "globalconfig.h"
#include "iconnectornotify.h"

class CSessionReconnector : public GRAINLIB::WThread {
public:
    static constexpr DWORD kRetryPauseMs = 5000;
    static constexpr DWORD kDefaultTimeoutMs = 45000;

    CSessionReconnector() = default;
    ~CSessionReconnector() override;

    bool Init(CGlobalConfig* config, IReconnectorNotify* notify);
    // `serverList` must be given but is not used. `timeoutMs` is the whole
    // time allowed (the session passes three times its time-out).
    bool Start(std::vector<ServerEndpoint>* serverList, const ServerEndpoint* server, DWORD sessionType, WORD appId,
               WORD localSessionId, WORD peerSessionId, BYTE securityKind, WORD lastRecvSeqNum, DWORD timeoutMs,
               DWORD sharedUdpSocket, DWORD shareTcp);
    void Stop();
    bool IsFinished() const { return m_finished.load(); }

    // Results of one attempt.
    static constexpr int kReconnected = 0;
    static constexpr int kRefused = -1;
    static constexpr int kNoSuccess = -2;
    static constexpr int kNoRequest = -3;

protected:
    unsigned ThreadProcEx() override;

private:
    int Attempt();
    // False when a stop came during the pause. The pause is measured with the
    // configuration's clock.
    bool Pause();

    CGlobalConfig* m_config = nullptr;
    IReconnectorNotify* m_notify = nullptr;
    DWORD m_timeout = kDefaultTimeoutMs;
    DWORD m_shareTcp = 0;
    DWORD m_sharedUdpSocket = 0;
    WORD m_localSessionId = 0;
    WORD m_peerSessionId = 0;
    BYTE m_securityKind = 0;
    DWORD m_sessionType = 0;
    WORD m_appId = 0;
    WORD m_lastRecvSeqNum = 0;
    ServerEndpoint m_server{};
    std::atomic<bool> m_finished{false};
};
