// Raw applications: protocols other than sessions that claim connections and
// datagrams of the plug-in's listeners by their leading bytes.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "base/wlock.h"
#include "kvlink/rawapplication.h"

class CRawAppManager {
public:
    static constexpr DWORD kFirstId = 65536;

    void Start(IWNetwork* network) { network_ = network; }
    void Stop();
    DWORD RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify);
    HRESULT UnregisterRawApplication(DWORD id);
    GRAIN_MSG* GetRawMessage(DWORD id);
    HRESULT ReleaseRawMessage(DWORD id, GRAIN_MSG* msg);
    // 1 when a raw application took the record.
    int TcpDispatch(DWORD socket, GRAIN_MSG* msg, int* release);
    int UdpDispatch(DWORD socket, GRAIN_MSG* msg, int* release);
    bool AnyTcp() const { return tcpCount_.load() > 0; }

private:
    std::atomic<DWORD> udpCount_{0};
    std::atomic<DWORD> tcpCount_{0};
    IWNetwork* network_ = nullptr;
    std::map<DWORD, std::unique_ptr<RawApplication>> apps_;
    DWORD nextId_ = kFirstId;
    GRAINLIB::WLock lock_;
};
