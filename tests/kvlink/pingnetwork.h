// IWNetwork for the server selector and the listeners: UDP sockets on chosen
// ports (some can be made busy), address pings answered by the test, records
// of what was sent, and datagrams the test hands to a socket.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "nexel32/iwnetwork.h"

// The test plays the remote side through AnswerPing and Deliver, while the code under test uses
// the IWNetwork methods, possibly from other threads. One mutex guards the recorded state and is
// not recursive, so notifications are sent after it is let go.
class PingNetwork : public IWNetwork {
public:
    struct Sent {
        DWORD socket;
        std::vector<BYTE> bytes;
        DWORD ip;
        WORD port;
    };
    struct Option {
        DWORD socket;
        DWORD option;
        DWORD value;
    };

    // Ports on which CreateUdp / TcpListen fail.
    std::set<WORD> busyPorts;
    DWORD mode = 0;

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is fixed because the test owns the object; a Release never deletes it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // Returns 0 for a busy port, otherwise a new handle. A missing notify record is stored as a
    // zeroed one.
    DWORD CreateUdp(DWORD ip, WORD port, DWORD, const GRAIN_NOTIFY* notify) override {
        std::lock_guard<std::mutex> lk(m_mu);
        if (busyPorts.count(port)) return 0;
        const DWORD s = ++m_next;
        m_udp[s] = Socket{ip, port, notify ? *notify : GRAIN_NOTIFY{}, {}};
        return s;
    }
    HRESULT CloseUdp(DWORD socket) override {
        std::lock_guard<std::mutex> lk(m_mu);
        // Noted even when the handle is unknown or already closed.
        m_closedUdp.push_back(socket);
        auto it = m_udp.find(socket);
        if (it != m_udp.end()) {
            // Datagrams nobody fetched are freed with the socket; those already fetched belong to
            // their taker until ReleaseUdpMessage.
            for (GRAIN_MSG* m : it->second.inbox) {
                delete[] m->data;
                delete m;
            }
            m_udp.erase(it);
        }
        return S_OK;
    }
    // Draws handles from the same counter as CreateUdp, so a handle never names both a UDP socket
    // and a listener.
    DWORD TcpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify) override {
        std::lock_guard<std::mutex> lk(m_mu);
        if (busyPorts.count(port)) return 0;
        const DWORD s = ++m_next;
        m_listens[s] = Socket{ip, port, notify ? *notify : GRAIN_NOTIFY{}, {}};
        return s;
    }
    HRESULT CloseTcpListen(DWORD socket) override {
        std::lock_guard<std::mutex> lk(m_mu);
        m_closedListens.push_back(socket);
        m_listens.erase(socket);
        return S_OK;
    }
    DWORD UdpSend(DWORD socket, const void* data, DWORD length, DWORD ip, WORD port) override {
        std::lock_guard<std::mutex> lk(m_mu);
        const BYTE* p = static_cast<const BYTE*>(data);
        // The bytes are copied during the call, so the sender may release its buffer at once. The
        // socket is not looked up, and a send on a closed handle is recorded too.
        m_sent.push_back(Sent{socket, std::vector<BYTE>(p, p + length), ip, port});
        return WNET_SEND_OK;
    }
    // Hands out the oldest datagram first and passes its ownership to the caller; null means the
    // inbox is empty or the socket unknown.
    GRAIN_MSG* GetUdpMessage(DWORD socket) override {
        std::lock_guard<std::mutex> lk(m_mu);
        auto it = m_udp.find(socket);
        if (it == m_udp.end() || it->second.inbox.empty()) return nullptr;
        GRAIN_MSG* m = it->second.inbox.front();
        it->second.inbox.pop_front();
        return m;
    }
    // The record has already left the inbox, so it is freed without the lock. The counter goes up
    // for a null record as well.
    HRESULT ReleaseUdpMessage(DWORD, GRAIN_MSG* msg) override {
        if (msg) {
            delete[] msg->data;
            delete msg;
        }
        std::lock_guard<std::mutex> lk(m_mu);
        ++m_released;
        return S_OK;
    }
    HRESULT SetUdpOption(DWORD socket, DWORD option, const void* value, DWORD* length) override {
        std::lock_guard<std::mutex> lk(m_mu);
        DWORD v = 0;
        // A value is read only when its length is given as 4; otherwise the option is recorded
        // with value 0.
        if (value && length && *length == 4) std::memcpy(&v, value, 4);
        m_options.push_back(Option{socket, option, v});
        return S_OK;
    }
    HRESULT StartPing(DWORD ip, const GRAIN_NOTIFY* notify) override {
        std::lock_guard<std::mutex> lk(m_mu);
        m_pings.push_back(ip);
        // A second ping of the same address replaces the earlier notify record, although both
        // calls appear in Pings().
        if (notify) m_pingNotify[ip] = *notify;
        return S_OK;
    }
    // Until AnswerPing has stored a time, this fails and reports 0xFFFFFFFF milliseconds.
    HRESULT GetPingResult(DWORD ip, DWORD*, DWORD*, DWORD* ms) override {
        std::lock_guard<std::mutex> lk(m_mu);
        auto it = m_pingResults.find(ip);
        if (it == m_pingResults.end()) {
            if (ms) *ms = 0xFFFFFFFF;
            return E_FAIL;
        }
        if (ms) *ms = it->second;
        return S_OK;
    }
    HRESULT StopPing(DWORD ip, const GRAIN_NOTIFY*) override {
        std::lock_guard<std::mutex> lk(m_mu);
        // Ends the notification only; a result stored earlier can still be read.
        m_pingNotify.erase(ip);
        return S_OK;
    }
    HRESULT GetMode(DWORD* out) override {
        if (out) *out = mode;
        return S_OK;
    }

    // The address ping of `ip` answers after `ms`.
    void AnswerPing(DWORD ip, DWORD ms) {
        GRAIN_NOTIFY n{};
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_pingResults[ip] = ms;
            auto it = m_pingNotify.find(ip);
            if (it == m_pingNotify.end()) return;
            n = it->second;
        }
        // Sent from a copy and outside the lock, because the receiver may call back into this
        // object and would otherwise block on m_mu.
        GrainNotify(n, 0, ip);
    }
    // A datagram arrives on `socket` from ip:port.
    void Deliver(DWORD socket, const std::vector<BYTE>& bytes, DWORD ip, WORD port) {
        GRAIN_NOTIFY n{};
        {
            std::lock_guard<std::mutex> lk(m_mu);
            auto it = m_udp.find(socket);
            if (it == m_udp.end()) return;
            auto* m = new GRAIN_MSG{};
            m->kind = WNET_UDP_DATA;
            m->socket = socket;
            m->data = new BYTE[bytes.size()];
            std::memcpy(m->data, bytes.data(), bytes.size());
            m->length = static_cast<DWORD>(bytes.size());
            m->remoteIp = ip;
            m->remotePort = port;
            m->localPort = it->second.port;
            // Queued before the notification, so a receiver that fetches straight away finds the
            // datagram.
            it->second.inbox.push_back(m);
            n = it->second.notify;
        }
        GrainNotify(n, 0, socket);
    }

    // Like the accessors below, returns a copy, which the test can walk through while other
    // threads keep adding entries.
    std::vector<DWORD> Pings() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_pings;
    }
    std::vector<Sent> SentDatagrams() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_sent;
    }
    std::vector<Option> Options() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_options;
    }
    // Gives the port as it was requested, so a socket opened with port 0 reports 0, just like an
    // unknown one.
    WORD UdpPort(DWORD socket) {
        std::lock_guard<std::mutex> lk(m_mu);
        auto it = m_udp.find(socket);
        return it == m_udp.end() ? 0 : it->second.port;
    }
    bool IsOpen(DWORD socket) {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_udp.count(socket) || m_listens.count(socket);
    }
    size_t Released() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_released;
    }

    // Not used by the selector or the listeners.
    HRESULT SetProxy(const WNET_PROXY_PARAM*) override { return E_NOTIMPL; }
    DWORD TcpConnect(DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    HRESULT SetSockNotify(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT PauseRead(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetSockUserData(DWORD, DWORD) override { return E_NOTIMPL; }
    DWORD TcpSend(DWORD, const void*, DWORD) override { return WNET_SEND_ERROR; }
    GRAIN_MSG* GetTcpMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseTcpMessage(DWORD, GRAIN_MSG*) override { return E_NOTIMPL; }
    HRESULT SetTcpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetTcpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseTcp(DWORD) override { return E_NOTIMPL; }
    HRESULT SetUdpNotify(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT GetUdpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }

    // Frees what is still queued and takes no lock, so no other thread may be using the object any
    // more.
    ~PingNetwork() {
        for (auto& kv : m_udp)
            for (GRAIN_MSG* m : kv.second.inbox) {
                delete[] m->data;
                delete m;
            }
    }

private:
    struct Socket {
        DWORD ip;
        WORD port;
        GRAIN_NOTIFY notify;
        std::deque<GRAIN_MSG*> inbox;
    };

    std::mutex m_mu;
    // Raised before use, so the first handle is 101 and none is 0, the value that reports failure.
    DWORD m_next = 100;
    std::map<DWORD, Socket> m_udp;
    std::map<DWORD, Socket> m_listens;
    std::vector<DWORD> m_closedUdp;
    std::vector<DWORD> m_closedListens;
    std::vector<Sent> m_sent;
    std::vector<Option> m_options;
    std::vector<DWORD> m_pings;
    std::map<DWORD, GRAIN_NOTIFY> m_pingNotify;
    std::map<DWORD, DWORD> m_pingResults;
    size_t m_released = 0;
};
