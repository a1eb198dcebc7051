// A non-session protocol that shares the plug-in's listening sockets: data
// whose first bytes match its signature is queued here, record by record, for
// its consumer to pull.
#pragma once

#include <deque>

#include "base/wlock.h"
#include "kvlink/isessionmanager.h"
#include "kvlink/networkmsgcallback.h"
#include "kvlink/workingthread.h"

class RawApplication : public INetworkMsgCallback {
public:
    static constexpr DWORD kMaxQueued = 5000;
    static constexpr DWORD kResumeBelow = 2500;

    RawApplication(const RAW_APPLICATION_INFO& info, const GRAIN_NOTIFY& notify, IWNetwork* network);
    virtual ~RawApplication();

    bool Start();
    void SetId(DWORD id) { id_ = id; }
    DWORD Id() const { return id_; }
    bool TakesTcp() const { return tcp_ != 0; }
    bool TakesUdp() const { return udp_ != 0; }
    bool Matches(const GRAIN_MSG* msg) const;
    GRAIN_NOTIFY TcpNotify() const { return thread_.GetTcpNotify(); }
    GRAIN_MSG* TakeMessage();
    DWORD QueuedCount();

    int OnUdpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) override;
    int OnTcpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) override;

private:
    void Notify(DWORD kind, DWORD socket);

    BYTE signature_[32] = {};
    DWORD signatureLen_ = 0;
    DWORD exact_ = 0;
    DWORD tcp_ = 0;
    DWORD udp_ = 0;
    GRAIN_NOTIFY notify_{};
    DWORD id_ = 0;
    GRAINLIB::WLock lock_;
    std::deque<GRAIN_MSG*> messages_;
    DWORD paused_ = 0;
    CWorkingThread thread_;
    IWNetwork* network_ = nullptr;
};
