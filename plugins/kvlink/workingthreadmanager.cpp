#include "kvlink/workingthreadmanager.h"

int CWorkingThreadManager::Init(IWNetwork* network, INetworkMsgCallback* callback) {
    if (!tcp_.Init(network, callback) || !udp_.Init(network, callback)) {
        Stop();
        return 0;
    }
    return 1;
}

void CWorkingThreadManager::Stop() {
    tcp_.Stop();
    udp_.Stop();
}
