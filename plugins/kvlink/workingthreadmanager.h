// The session manager's two working threads: the first serves TCP sockets,
// the second UDP sockets.
#pragma once

#include "kvlink/workingthread.h"

class CWorkingThreadManager {
public:
    int Init(IWNetwork* network, INetworkMsgCallback* callback);
    void Stop();
    GRAIN_NOTIFY GetTcpNotify() const { return tcp_.GetTcpNotify(); }
    GRAIN_NOTIFY GetUdpNotify() const { return udp_.GetUdpNotify(); }

private:
    CWorkingThread tcp_;
    CWorkingThread udp_;
};
