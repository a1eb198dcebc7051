// Takes the network service's announcements on the test thread and collects
// the records of every announced socket.
#pragma once

#include <arpa/inet.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "nexel32/iwnetwork.h"
#include "platform/threadmsg.h"

// Lets a single-threaded test wait for network events and look at them afterwards. The service
// posts a thread message naming a socket; Pump takes it, fetches that socket's records until none
// is left, copies each and hands it back. The copies pile up in one list in order of arrival,
// which the lookup methods search by socket or kind. The pump must be built on the thread that
// waits, since announcements go to that thread's queue.
struct NetRecord {
    DWORD kind = 0;
    DWORD socket = 0;
    std::string data;
    DWORD remoteIp = 0;
    DWORD localIp = 0;
    WORD remotePort = 0;
    WORD localPort = 0;
    DWORD userData = 0;
};

class NetPump {
public:
    static constexpr DWORD kMsg = 1125;

    explicit NetPump(IWNetwork* net) : m_net(net) {
        // The queue is set up before the service learns this thread's id, so that announcements
        // have somewhere to go.
        platform::EnsureThreadQueue();
        m_notify = MakeThreadNotify(platform::CurrentThreadId(), kMsg);
    }

    const GRAIN_NOTIFY* notify() const { return &m_notify; }

    // Handles announcements until done() holds or ms pass; false on time-out.
    // done() is also tried every few milliseconds, for states that are not
    // announced.
    bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000) {
        DWORD start = platform::GetTickCount();
        // The condition is tried before the time is checked, so even a wait of 0 ms tests it once.
        while (!done()) {
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 gives 32.
            DWORD spent = platform::GetTickCount() - start;
            if (spent >= ms) return false;
            platform::MsgWaitForEvent(m_never, std::min<DWORD>(ms - spent, 10));
            Pump();
        }
        return true;
    }

    // Tries done() every few milliseconds without taking announcements.
    bool Poll(const std::function<bool()>& done, DWORD ms = 5000) {
        DWORD start = platform::GetTickCount();
        while (!done()) {
            if (platform::GetTickCount() - start >= ms) return false;
            m_never.Wait(2);
        }
        return true;
    }

    // Waits for a thread message with the given id, leaving announcements queued.
    bool WaitMessage(UINT id, MSG* out, DWORD ms = 5000) {
        DWORD start = platform::GetTickCount();
        while (!platform::PeekMessage(out, true, id, id)) {
            DWORD spent = platform::GetTickCount() - start;
            if (spent >= ms) return false;
            platform::MsgWaitForEvent(m_never, std::min<DWORD>(ms - spent, 10));
        }
        return true;
    }

    // Handles the announcements queued now.
    void Pump() {
        MSG m;
        while (platform::PeekMessage(&m, true, kMsg, kMsg)) {
            ++posts;
            DWORD s = static_cast<DWORD>(m.lParam);
            // The loop must run until null, because the service announces again only after the
            // queue was found empty; stopping early could strand records. Each record is copied
            // before its release, since its data belongs to the service.
            while (GRAIN_MSG* g = m_net->GetTcpMessage(s)) {
                records.push_back(Copy(*g));
                m_net->ReleaseTcpMessage(s, g);
            }
        }
    }

    static NetRecord Copy(const GRAIN_MSG& g) {
        NetRecord r;
        r.kind = g.kind;
        r.socket = g.socket;
        // The length decides, not a terminator, so zero bytes in the data survive.
        if (g.data != nullptr) r.data.assign(reinterpret_cast<const char*>(g.data), g.length);
        r.remoteIp = g.remoteIp;
        r.localIp = g.localIp;
        r.remotePort = g.remotePort;
        r.localPort = g.localPort;
        r.userData = g.userData;
        return r;
    }

    std::vector<NetRecord> Of(DWORD socket, DWORD kind) const {
        std::vector<NetRecord> out;
        for (const auto& r : records) {
            if (r.socket == socket && r.kind == kind) out.push_back(r);
        }
        return out;
    }
    // The pointer leads into records and is valid only until the next Pump, which may move the
    // list.
    const NetRecord* First(DWORD kind) const {
        for (const auto& r : records) {
            if (r.kind == kind) return &r;
        }
        return nullptr;
    }
    // TCP may split one send over several records, so tests compare the joined bytes.
    std::string DataOf(DWORD socket) const {
        std::string all;
        for (const auto& r : Of(socket, WNET_TCP_DATA)) all += r.data;
        return all;
    }

    std::vector<NetRecord> records;
    int posts = 0;

private:
    // Borrowed without a reference: the caller must keep the service alive longer than the pump.
    IWNetwork* m_net;
    GRAIN_NOTIFY m_notify{};
    // Never set; it only gives the waits something to time out on.
    platform::Event m_never;
};

inline DWORD Loopback() { return inet_addr("127.0.0.1"); }

inline WORD LocalPort(IWNetwork* net, DWORD socket) {
    // The option is four bytes wide, so it is read into a DWORD and narrowed afterwards.
    DWORD port = 0, len = sizeof port;
    net->GetTcpOption(socket, WNET_OPT_LOCALPORT, &port, &len);
    return static_cast<WORD>(port);
}
