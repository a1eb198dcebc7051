// Raw applications: protocols other than sessions that claim connections and
// datagrams of the plug-in's listeners by their leading bytes.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "base/wlock.h"
#include "rawapplication.h"

class CRawAppManager {
public:
    static constexpr DWORD kFirstId = 65536;

    void Start(IWNetwork* network) { m_network = network; }
    void Stop();
    DWORD RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify);
    HRESULT UnregisterRawApplication(DWORD id);
    GRAIN_MSG* GetRawMessage(DWORD id);
    HRESULT ReleaseRawMessage(DWORD id, GRAIN_MSG* msg);
    // 1 when a raw application took the record.
    int TcpDispatch(DWORD socket, GRAIN_MSG* msg, int* release);
    int UdpDispatch(DWORD socket, GRAIN_MSG* msg, int* release);
    bool AnyTcp() const { return m_tcpCount.load() > 0; }

private:
    std::atomic<DWORD> m_udpCount{0};
    std::atomic<DWORD> m_tcpCount{0};
    IWNetwork* m_network = nullptr;
    std::map<DWORD, std::unique_ptr<RawApplication>> m_apps;
    DWORD m_nextId = kFirstId;
    GRAINLIB::WLock m_lock;
};
