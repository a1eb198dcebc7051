// What a session hears from its connector and reconnector. Both are called on
// the worker's own thread with the owner's session-table lock held.
#pragma once

#include "isessionsecurity.h"
#include "kvlink/isessionmanager.h"

class IConnectorNotify {
public:
    // The socket and the security object now belong to the session.
    virtual void OnConnected(const ServerEndpoint& server, ISessionSecurity* security, BYTE securityKind,
                             WORD peerSessionId, DWORD socket, DWORD localIp, WORD localPort) = 0;
    virtual void OnConnectFailed() = 0;
    // Bytes that came in the same read as the accepting response, right after
    // OnConnected or OnReconnected.
    virtual void OnEarlyData(GRAIN_MSG* record) = 0;
    virtual ~IConnectorNotify() = default;
};

class IReconnectorNotify {
public:
    virtual void OnReconnected(const ServerEndpoint& server, ISessionSecurity* security, BYTE securityKind,
                               WORD peerLastRecvSeqNum, DWORD socket, DWORD localIp, WORD localPort) = 0;
    virtual void OnReconnectFailed() = 0;
    // As IConnectorNotify::OnEarlyData, right after OnReconnected.
    virtual void OnEarlyData(GRAIN_MSG* record) = 0;

protected:
    ~IReconnectorNotify() = default;
};
