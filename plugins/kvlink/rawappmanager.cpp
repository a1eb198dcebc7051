/*
 * Keeps the registered raw applications by id and offers them incoming records. A TCP socket is
 * claimed by its first matching data record and then carries the application's id as user data,
 * while datagrams are matched one by one. m_lock guards the map and is held while an application
 * queues or gives out a record, so the application cannot be destroyed meanwhile.
 */
#include "rawappmanager.h"

void CRawAppManager::Stop() {
    // Destroyed outside the lock, as in UnregisterRawApplication: their
    // threads may be waiting for it in a consumer's notification.
    std::map<DWORD, std::unique_ptr<RawApplication>> apps;
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        apps.swap(m_apps);
        m_udpCount = 0;
        m_tcpCount = 0;
    }
}

DWORD CRawAppManager::RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify) {
    if (!info || !notify || info->signatureLen > 32 || !m_network) return 0;
    auto app = std::make_unique<RawApplication>(*info, *notify, m_network);
    // Started before it enters the map, so a failed start leaves nothing to undo. The 0 cannot be
    // mistaken for an id, as ids start at 65536.
    if (!app->Start()) return 0;
    GRAINLIB::WAutoLock lk(&m_lock);
    if (app->TakesUdp()) ++m_udpCount;
    if (app->TakesTcp()) ++m_tcpCount;
    const DWORD id = m_nextId++;
    app->SetId(id);
    m_apps[id] = std::move(app);
    return id;
}

HRESULT CRawAppManager::UnregisterRawApplication(DWORD id) {
    std::unique_ptr<RawApplication> app;
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        auto it = m_apps.find(id);
        if (it == m_apps.end()) return S_OK;
        if (it->second->TakesUdp()) --m_udpCount;
        if (it->second->TakesTcp()) --m_tcpCount;
        // Moved out so that the destructor, which stops a thread, runs after the lock is released.
        app = std::move(it->second);
        m_apps.erase(it);
    }
    return S_OK;
}

GRAIN_MSG* CRawAppManager::GetRawMessage(DWORD id) {
    GRAINLIB::WAutoLock lk(&m_lock);
    auto it = m_apps.find(id);
    return it == m_apps.end() ? nullptr : it->second->TakeMessage();
}

HRESULT CRawAppManager::ReleaseRawMessage(DWORD /*id*/, GRAIN_MSG* msg) {
    if (!msg || !m_network) return S_OK;
    // The id is not needed, so a record can still be returned after its application was
    // unregistered.
    if (msg->kind == WNET_UDP_DATA || msg->kind == WNET_UDP_CLOSED)
        m_network->ReleaseUdpMessage(msg->socket, msg);
    else
        m_network->ReleaseTcpMessage(msg->socket, msg);
    return S_OK;
}

int CRawAppManager::TcpDispatch(DWORD socket, GRAIN_MSG* msg, int* release) {
    // An atomic count lets records pass without the lock while no application wants TCP.
    if (m_tcpCount.load() == 0) return 0;
    GRAINLIB::WAutoLock lk(&m_lock);
    // User data from 65536 up is an application's id: the socket was claimed earlier, so the
    // signature is not tested again.
    if (msg->userData > 65535) {
        auto it = m_apps.find(msg->userData);
        if (it == m_apps.end()) return 0;
        it->second->OnTcpRecvComplete(socket, msg, release);
        return 1;
    }
    if (msg->kind != WNET_TCP_DATA) return 0;
    // Ids rise with registration and the map is ordered by id, so the oldest matching application
    // wins.
    for (auto& [id, app] : m_apps) {
        if (!app->TakesTcp() || !app->Matches(msg)) continue;
        // The first record is queued before the socket reports to the
        // application's own thread, so that no later record overtakes it.
        app->OnTcpRecvComplete(socket, msg, release);
        const GRAIN_NOTIFY n = app->TcpNotify();
        m_network->SetSockUserData(socket, id);
        m_network->SetSockNotify(socket, &n);
        return 1;
    }
    return 0;
}

int CRawAppManager::UdpDispatch(DWORD socket, GRAIN_MSG* msg, int* release) {
    if (m_udpCount.load() == 0 || msg->kind != WNET_UDP_DATA) return 0;
    GRAINLIB::WAutoLock lk(&m_lock);
    for (auto& [id, app] : m_apps) {
        if (!app->TakesUdp() || !app->Matches(msg)) continue;
        // Counts as taken even if the queue was full: *release then stays 1 and the caller hands
        // the datagram back.
        app->OnUdpRecvComplete(socket, msg, release);
        return 1;
    }
    return 0;
}
