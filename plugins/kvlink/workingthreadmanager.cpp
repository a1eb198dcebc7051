/*
 * Starts the TCP and the UDP thread as a pair: if either fails, both are stopped.
 */
#include "workingthreadmanager.h"

int CWorkingThreadManager::Init(IWNetwork* network, INetworkMsgCallback* callback) {
    if (!m_tcp.Init(network, callback) || !m_udp.Init(network, callback)) {
        Stop();
        return 0;
    }
    return 1;
}

void CWorkingThreadManager::Stop() {
    m_tcp.Stop();
    m_udp.Stop();
}
