/*
 * Opens TCP and UDP listeners through the network service and builds the address text for peers. A
 * record sits in the active list while it has an open socket; when its last socket fails it moves
 * to the pending list, from which RefreshListens tries to open it again. Init must come first,
 * since Open gives 0 without a network. Both lists and the cached physical addresses are guarded
 * by m_lock, while the address queries run before that lock is taken.
 */
#include "listenmanager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "addrtext.h"
#include "base/addrhelpers.h"
#include "kvtrace.h"
#include "nexel32/iipconfig.h"

namespace {
constexpr const char* kSrc = "sessionmanager/listenmanager";
constexpr unsigned kMaxPhysicalAddresses = 32;

using kvlink::Dotted;

// Kind 8 has no case of its own and falls to the default, which is how the address text gets its
// KCP entries.
const char* ProtocolWord(WORD kind) {
    switch (kind) {
        case 1:
            return "TCP";
        case 2:
            return "UDP";
        case 4:
            return "HTTP";
        default:
            return "KCP";
    }
}
}  // namespace

bool CListenManager::Init(IWNetwork* network, IUnknown* host) {
    if (!network || !host) return false;
    m_network = network;
    m_host = host;
    m_handleCounter = 1;
    return true;
}

// Takes the record by value, so a retry from the pending list leaves the stored one as it was
// until the caller erases it. Returns the new handle, or 0 when no socket could be opened.
DWORD CListenManager::Open(ListenRecord rec) {
    if (!m_network) return 0;
    DWORD sock = 0;
    if (rec.kind == 1) {
        sock = m_network->TcpListen(rec.address, rec.port, &rec.notify);
        if (sock) KVTRACE(kSrc, "Listen TCP IP %s,Port %d.\n", Dotted(rec.address).c_str(), rec.port);
    } else {
        sock = m_network->CreateUdp(rec.address, rec.port, rec.flag, &rec.notify);
        if (sock) {
            const DWORD values[4][2] = {{8192, rec.flag ? 4194304u : 524288u},
                                        {8193, rec.flag ? 2097152u : 1048576u},
                                        {8199, rec.flag ? 1048576u : 2097152u},
                                        {8200, rec.flag ? 1048576u : 2097152u}};
            // The results are not looked at: a refused option does not stop the listener.
            for (const auto& v : values) {
                DWORD len = 4;
                m_network->SetUdpOption(sock, v[0], &v[1], &len);
            }
            KVTRACE(kSrc, "Listen UDP IP %s,Port %d.\n", Dotted(rec.address).c_str(), rec.port);
        }
    }
    if (!sock) {
        // Only a failed listener on address 0 with a nonzero flag is traced; other failures show
        // just in the returned 0.
        if (rec.address == 0 && rec.flag != 0) {
            if (rec.kind == 1)
                KVTRACE(kSrc, "Failed To Listen TCP IP 127.0.0.1,Port %d.\n", rec.port);
            else
                KVTRACE(kSrc, "Failed To Listen UDP IP 127.0.0.1,Port %d.\n", rec.port);
        }
        return 0;
    }
    if (rec.port == 0) {
        // A free port was asked for: list the one the host bound.
        DWORD bound = 0, len = 4;
        const HRESULT hr = rec.kind == 1 ? m_network->GetTcpOption(sock, WNET_OPT_LOCALPORT, &bound, &len)
                                         : m_network->GetUdpOption(sock, WNET_OPT_LOCALPORT, &bound, &len);
        // The real port replaces the 0, so the address text shows it and a later reopening asks
        // for the same port. If the query fails, the port stays 0.
        if (SUCCEEDED(hr)) rec.port = static_cast<WORD>(bound);
    }
    rec.sockets.push_back(sock);
    GRAINLIB::WAutoLock lk(&m_lock);
    // Incremented before use from a start of 1, so the first handle is 2 and 0 stays free to mean
    // failure.
    rec.handle = ++m_handleCounter;
    m_active.push_back(rec);
    return rec.handle;
}

DWORD CListenManager::Add(WORD kind, DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD flag) {
    ListenRecord rec;
    rec.address = ip;
    rec.port = port;
    rec.kind = kind;
    rec.flag = flag;
    if (notify) rec.notify = *notify;
    return Open(rec);
}

DWORD CListenManager::AddTcpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD flag) {
    return Add(1, ip, port, notify, flag);
}

DWORD CListenManager::AddUdpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD flag) {
    return Add(2, ip, port, notify, flag);
}

// Kind 1 closes as TCP and any other kind as UDP, the same split that Open uses. It takes no lock
// itself; its callers hold m_lock.
void CListenManager::CloseSockets(const ListenRecord& rec) {
    for (DWORD s : rec.sockets) {
        if (rec.kind == 1)
            m_network->CloseTcpListen(s);
        else
            m_network->CloseUdp(s);
    }
}

// Kind and handle must both match, so a TCP handle given to the UDP call removes nothing. Sockets
// are closed only for an active record, since a pending one has none left.
HRESULT CListenManager::Remove(WORD kind, DWORD handle) {
    GRAINLIB::WAutoLock lk(&m_lock);
    bool found = false;
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        if (it->kind == kind && it->handle == handle) {
            CloseSockets(*it);
            m_active.erase(it);
            found = true;
            break;
        }
    }
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->kind == kind && it->handle == handle) {
            m_pending.erase(it);
            break;
        }
    }
    return found ? S_OK : E_INVALIDARG;
}

HRESULT CListenManager::RemoveTcpListen(DWORD handle) {
    // The result is dropped: an unknown TCP handle still gives 0, while the UDP call reports
    // E_INVALIDARG.
    Remove(1, handle);
    return 0;
}

HRESULT CListenManager::RemoveUdpListen(DWORD handle) { return Remove(2, handle) == S_OK ? 0 : E_INVALIDARG; }

void CListenManager::RemoveAllListens() {
    GRAINLIB::WAutoLock lk(&m_lock);
    for (const ListenRecord& r : m_active) CloseSockets(r);
    m_active.clear();
}

void CListenManager::RefreshListens() {
    GRAINLIB::WAutoLock lk(&m_lock);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Records with flag 0 are not retried and stay in the list.
        if (it->flag != 0) {
            ListenRecord rec = *it;
            rec.sockets.clear();
            // Open takes m_lock again while it is held here, so the lock must allow re-entry by
            // the same thread. Open adds to m_active only, which keeps this iterator over
            // m_pending valid. A failed attempt leaves the record for the next call.
            if (Open(rec) != 0) {
                it = m_pending.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Drops the failed socket from its record, and parks the record as pending once no socket is left.
// The socket is closed after the lock is released, even when no record owns it.
HRESULT CListenManager::OnTcpListenFailed(DWORD socket) {
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        for (auto it = m_active.begin(); it != m_active.end(); ++it) {
            if (it->kind != 1) continue;
            auto s = std::find(it->sockets.begin(), it->sockets.end(), socket);
            if (s == it->sockets.end()) continue;
            it->sockets.erase(s);
            if (it->sockets.empty()) {
                // Copied before the erase, which would destroy the record that the iterator refers
                // to.
                m_pending.push_back(*it);
                m_active.erase(it);
            }
            break;
        }
    }
    return m_network ? m_network->CloseTcpListen(socket) : E_FAIL;
}

bool CListenManager::OnUdpListenClosed(DWORD socket, DWORD* flag) {
    // The caller reads 1 when no UDP record owns the socket; otherwise the record's own flag
    // replaces it.
    if (flag) *flag = 1;
    bool found = false;
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        for (auto it = m_active.begin(); it != m_active.end(); ++it) {
            if (it->kind != 2) continue;
            auto s = std::find(it->sockets.begin(), it->sockets.end(), socket);
            if (s == it->sockets.end()) continue;
            found = true;
            if (flag) *flag = it->flag;
            it->sockets.erase(s);
            if (it->sockets.empty()) {
                m_pending.push_back(*it);
                m_active.erase(it);
            }
            break;
        }
    }
    if (m_network) m_network->CloseUdp(socket);
    return found;
}

DWORD CListenManager::GetUdpListenSocket(DWORD handle, DWORD* flag) {
    GRAINLIB::WAutoLock lk(&m_lock);
    for (const ListenRecord& r : m_active) {
        if (r.kind == 2 && r.handle == handle) {
            if (flag) *flag = r.flag;
            // A socket is returned only when the record has exactly one. The flag is written
            // either way, so a 0 result does not mean that it was left unset.
            return r.sockets.size() == 1 ? r.sockets.front() : 0;
        }
    }
    return 0;
}

bool CListenManager::GetAddrList(std::list<std::string>* out) {
    IIPConfig* cfg = nullptr;
    HRESULT hr = m_host ? m_host->QueryInterface(IID_IIPConfig, reinterpret_cast<void**>(&cfg)) : E_POINTER;
    if (FAILED(hr) || !cfg) {
        KVTRACE(kSrc, "Failed to query IIPConfig interface,hr = %08x.\n", static_cast<unsigned>(hr));
        return false;
    }
    char buf[256] = {};
    hr = cfg->GetIPList(buf, sizeof(buf));
    if (FAILED(hr)) {
        KVTRACE(kSrc, "Failed to GetIPList,hr = %08x.\n", static_cast<unsigned>(hr));
        cfg->Release();
        return false;
    }
    // Ends the text even if the host filled the whole buffer.
    buf[sizeof(buf) - 1] = 0;
    std::string text(buf);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(pos, end - pos);
        pos = end + 1;
        if (entry.empty()) continue;
        const std::string addr = entry.substr(0, entry.find(':'));
        if (inet_addr(addr.c_str()) == INADDR_NONE && addr.find('.') == std::string::npos) continue;
        out->push_back(entry);
    }
    cfg->Release();
    return !out->empty();
}

HRESULT CListenManager::GetListenAddrLink(char* buffer, DWORD* length, bool tcp, bool udp) {
    if (!buffer || !length) return E_POINTER;
    std::vector<std::string> physical;
    bool gotPhysical;
    if (m_physicalSource) {
        gotPhysical = m_physicalSource(&physical);
    } else {
        physical.resize(kMaxPhysicalAddresses);
        // The count goes in as the capacity and is then used as the number of addresses found.
        unsigned count = kMaxPhysicalAddresses;
        gotPhysical = GetLocalAddressList(physical.data(), &count, false) != 0;
        physical.resize(gotPhysical ? count : 0);
    }
    if (!gotPhysical) {
        KVTRACE(kSrc, "Failed to GetPhysicalIPList.\n");
        physical.clear();
    }
    std::list<std::string> local;
    if (!GetAddrList(&local)) {
        KVTRACE(kSrc, "Failed to GetAddrList,Add 127.0.0.1.\n");
        local.push_back("127.0.0.1");
    }
    GRAINLIB::WAutoLock lk(&m_lock);
    m_physical.assign(physical.begin(), physical.end());
    for (const std::string& p : m_physical)
        if (std::find(local.begin(), local.end(), p) == local.end()) local.push_back(p);

    std::string outText;
    DWORD remaining = *length;
    bool full = false;
    auto append = [&](const std::string& piece) {
        if (full) return;
        if (piece.size() < remaining) {
            outText += piece;
            remaining -= static_cast<DWORD>(piece.size());
        } else {
            full = true;
        }
    };
    std::vector<WORD> pairs;
    if (tcp) pairs.push_back(1);
    if (udp) {
        pairs.push_back(2);
        pairs.push_back(8);
    }
    for (auto it = local.begin(); it != local.end();) {
        if (it->find(':') != std::string::npos) {
            for (WORD k : pairs) append(std::string(ProtocolWord(k)) + ":" + *it + ";");
            it = local.erase(it);
        } else {
            ++it;
        }
    }
    bool anyAddress = false;
    int lastPort = 0;
    for (const ListenRecord& r : m_active) {
        if ((r.kind == 1 && !tcp) || ((r.kind == 2 || r.kind == 8) && !udp)) continue;
        if (r.address != 0) {
            append(std::string(ProtocolWord(r.kind)) + ":" + Dotted(r.address) + ":" + std::to_string(r.port) + ";");
            lastPort = r.port;
            // Peers can reach a UDP socket by KCP too, so it is listed twice with the same port.
            if (r.kind == 2 && udp) append("KCP:" + Dotted(r.address) + ":" + std::to_string(r.port) + ";");
        } else {
            anyAddress = true;
            // A listener on address 0 takes any local address, so each one is listed with its
            // port.
            for (const std::string& e : local) {
                append(std::string(ProtocolWord(r.kind)) + ":" + e + ":" + std::to_string(r.port) + ";");
                if (r.kind == 2 && udp) append("KCP:" + e + ":" + std::to_string(r.port) + ";");
            }
        }
    }
    // With no such listener, the physical addresses are covered by the listeners bound to them.
    // The host's other addresses are still listed, with the port of the last specific listener
    // seen.
    if (!anyAddress) {
        for (const std::string& e : local) {
            if (std::find(m_physical.begin(), m_physical.end(), e) != m_physical.end()) continue;
            for (WORD k : pairs) append(std::string(ProtocolWord(k)) + ":" + e + ":" + std::to_string(lastPort) + ";");
        }
    }
    // The terminator is left out only for a buffer length of 0, where nothing is copied; append
    // leaves room for it in every other case.
    std::memcpy(buffer, outText.c_str(), outText.size() + 1 <= *length ? outText.size() + 1 : outText.size());
    *length = static_cast<DWORD>(outText.size());
    return S_OK;
}
