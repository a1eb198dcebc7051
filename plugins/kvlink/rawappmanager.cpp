#include "kvlink/rawappmanager.h"

void CRawAppManager::Stop() {
    // Destroyed outside the lock, as in UnregisterRawApplication: their
    // threads may be waiting for it in a consumer's notification.
    std::map<DWORD, std::unique_ptr<RawApplication>> apps;
    {
        GRAINLIB::WAutoLock lk(&lock_);
        apps.swap(apps_);
        udpCount_ = 0;
        tcpCount_ = 0;
    }
}

DWORD CRawAppManager::RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify) {
    if (!info || !notify || info->signatureLen > 32 || !network_) return 0;
    auto app = std::make_unique<RawApplication>(*info, *notify, network_);
    if (!app->Start()) return 0;
    GRAINLIB::WAutoLock lk(&lock_);
    if (app->TakesUdp()) ++udpCount_;
    if (app->TakesTcp()) ++tcpCount_;
    const DWORD id = nextId_++;
    app->SetId(id);
    apps_[id] = std::move(app);
    return id;
}

HRESULT CRawAppManager::UnregisterRawApplication(DWORD id) {
    std::unique_ptr<RawApplication> app;
    {
        GRAINLIB::WAutoLock lk(&lock_);
        auto it = apps_.find(id);
        if (it == apps_.end()) return S_OK;
        if (it->second->TakesUdp()) --udpCount_;
        if (it->second->TakesTcp()) --tcpCount_;
        app = std::move(it->second);
        apps_.erase(it);
    }
    return S_OK;
}

GRAIN_MSG* CRawAppManager::GetRawMessage(DWORD id) {
    GRAINLIB::WAutoLock lk(&lock_);
    auto it = apps_.find(id);
    return it == apps_.end() ? nullptr : it->second->TakeMessage();
}

HRESULT CRawAppManager::ReleaseRawMessage(DWORD /*id*/, GRAIN_MSG* msg) {
    if (!msg || !network_) return S_OK;
    if (msg->kind == WNET_UDP_DATA || msg->kind == WNET_UDP_CLOSED)
        network_->ReleaseUdpMessage(msg->socket, msg);
    else
        network_->ReleaseTcpMessage(msg->socket, msg);
    return S_OK;
}

int CRawAppManager::TcpDispatch(DWORD socket, GRAIN_MSG* msg, int* release) {
    if (tcpCount_.load() == 0) return 0;
    GRAINLIB::WAutoLock lk(&lock_);
    if (msg->userData > 65535) {
        auto it = apps_.find(msg->userData);
        if (it == apps_.end()) return 0;
        it->second->OnTcpRecvComplete(socket, msg, release);
        return 1;
    }
    if (msg->kind != WNET_TCP_DATA) return 0;
    for (auto& [id, app] : apps_) {
        if (!app->TakesTcp() || !app->Matches(msg)) continue;
        // The first record is queued before the socket reports to the
        // application's own thread, so that no later record overtakes it.
        app->OnTcpRecvComplete(socket, msg, release);
        const GRAIN_NOTIFY n = app->TcpNotify();
        network_->SetSockUserData(socket, id);
        network_->SetSockNotify(socket, &n);
        return 1;
    }
    return 0;
}

int CRawAppManager::UdpDispatch(DWORD socket, GRAIN_MSG* msg, int* release) {
    if (udpCount_.load() == 0 || msg->kind != WNET_UDP_DATA) return 0;
    GRAINLIB::WAutoLock lk(&lock_);
    for (auto& [id, app] : apps_) {
        if (!app->TakesUdp() || !app->Matches(msg)) continue;
        app->OnUdpRecvComplete(socket, msg, release);
        return 1;
    }
    return 0;
}
