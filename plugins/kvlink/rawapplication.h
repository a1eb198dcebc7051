// A non-session protocol that shares the plug-in's listening sockets: data
// whose first bytes match its signature is queued here, record by record, for
// its consumer to pull.
#pragma once

#include <deque>

#include "base/wlock.h"
#include "kvlink/isessionmanager.h"
#include "networkmsgcallback.h"
#include "workingthread.h"

class RawApplication : public INetworkMsgCallback {
public:
    static constexpr DWORD kMaxQueued = 5000;
    static constexpr DWORD kResumeBelow = 2500;

    RawApplication(const RAW_APPLICATION_INFO& info, const GRAIN_NOTIFY& notify, IWNetwork* network);
    virtual ~RawApplication();

    bool Start();
    void SetId(DWORD id) { m_id = id; }
    DWORD Id() const { return m_id; }
    bool TakesTcp() const { return m_tcp != 0; }
    bool TakesUdp() const { return m_udp != 0; }
    bool Matches(const GRAIN_MSG* msg) const;
    GRAIN_NOTIFY TcpNotify() const { return m_thread.GetTcpNotify(); }
    GRAIN_MSG* TakeMessage();
    DWORD QueuedCount();

    int OnUdpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) override;
    int OnTcpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) override;

private:
    void Notify(DWORD kind, DWORD socket);

    BYTE m_signature[32] = {};
    DWORD m_signatureLen = 0;
    DWORD m_exact = 0;
    DWORD m_tcp = 0;
    DWORD m_udp = 0;
    GRAIN_NOTIFY m_notify{};
    DWORD m_id = 0;
    GRAINLIB::WLock m_lock;
    std::deque<GRAIN_MSG*> m_messages;
    DWORD m_paused = 0;
    CWorkingThread m_thread;
    IWNetwork* m_network = nullptr;
};
