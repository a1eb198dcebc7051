// The session manager's two working threads: the first serves TCP sockets,
// the second UDP sockets.
#pragma once

#include "workingthread.h"

class CWorkingThreadManager {
public:
    int Init(IWNetwork* network, INetworkMsgCallback* callback);
    void Stop();
    GRAIN_NOTIFY GetTcpNotify() const { return m_tcp.GetTcpNotify(); }
    GRAIN_NOTIFY GetUdpNotify() const { return m_udp.GetUdpNotify(); }

private:
    CWorkingThread m_tcp;
    CWorkingThread m_udp;
};
