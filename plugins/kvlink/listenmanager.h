// Local listeners of the session manager (TCP listeners and UDP sockets that
// peers open sessions on), re-opened after a failure, and the text of the
// local address list that tells peers where this process can be reached.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "base/wlock.h"
#include "nexel32/iwnetwork.h"

class CListenManager {
public:
    CListenManager() = default;
    virtual ~CListenManager() = default;

    bool Init(IWNetwork* network, IUnknown* host);
    DWORD AddTcpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD flag);
    DWORD AddUdpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD flag);
    HRESULT RemoveTcpListen(DWORD handle);
    HRESULT RemoveUdpListen(DWORD handle);
    void RemoveAllListens();
    void RefreshListens();
    HRESULT OnTcpListenFailed(DWORD socket);
    bool OnUdpListenClosed(DWORD socket, DWORD* flag);
    DWORD GetUdpListenSocket(DWORD handle, DWORD* flag);
    HRESULT GetListenAddrLink(char* buffer, DWORD* length, bool tcp, bool udp);

    // The machine's IPv4 addresses (dotted, loopback excluded); false when
    // they cannot be had. The default asks the system; tests replace it.
    using AddressSource = std::function<bool(std::vector<std::string>* out)>;
    void SetPhysicalAddressSource(AddressSource source) { m_physicalSource = std::move(source); }

private:
    struct ListenRecord {
        DWORD address = 0;
        WORD port = 0;
        WORD kind = 0;  // 1 TCP, 2 UDP
        std::list<DWORD> sockets;
        DWORD handle = 0;
        DWORD flag = 0;
        GRAIN_NOTIFY notify{};
    };

    DWORD Add(WORD kind, DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD flag);
    DWORD Open(ListenRecord rec);
    void CloseSockets(const ListenRecord& rec);
    bool GetAddrList(std::list<std::string>* out);
    HRESULT Remove(WORD kind, DWORD handle);

    std::list<ListenRecord> m_active;
    std::list<ListenRecord> m_pending;
    IWNetwork* m_network = nullptr;
    IUnknown* m_host = nullptr;
    DWORD m_handleCounter = 1;
    GRAINLIB::WLock m_lock;
    std::list<std::string> m_physical;
    AddressSource m_physicalSource;
};
