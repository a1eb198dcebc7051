// LinkHandOver: gives the start argument to the running main program by one
// UDP datagram to 127.0.0.1 on the port it published (Qt settings "WebUrl",
// key "port"). The link may carry passwords, so it goes only to a port that
// the kernel's socket table shows bound to 127.0.0.1 by a socket of this
// user, and to no other user's; until then the port is read again every
// 100 ms, for 5 s, then the link is dropped. There is no default port. After
// sending, the sender stays until the receiver's queue is empty (at most 5 s
// more), so that the receiver can tell whose socket sent it.
//
// Thread: the launcher's main thread; it blocks while it waits.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/udptable.h"

class LinkHandOver {
public:
    static constexpr int kLookMs = 100;
    static constexpr int kPatienceMs = 5000;
    static constexpr int kDrainLookMs = 20;

    // What the hand-over reads and how it waits; the defaults are the real ones.
    struct Hooks {
        std::function<int()> publishedPort;  // 0 when none is published
        std::function<std::vector<platform::UdpSocketEntry>()> udpTable;
        std::function<int64_t()> nowMs;
        std::function<void(int ms)> sleepMs;
        // Sends data to 127.0.0.1:port; after a successful send, calls
        // whileOpen before the socket closes. True when sent.
        std::function<bool(uint16_t port, const QByteArray& data, const std::function<void()>& whileOpen)> send;
        uid_t uid = 0;
    };

    static Hooks realHooks();

    explicit LinkHandOver(Hooks hooks = realHooks()) : m_hooks(std::move(hooks)) {}

    // True when the datagram was sent.
    bool handOver(const QByteArray& startArgument);
    // The port it was sent to, 0 when none.
    uint16_t sentTo() const { return m_sentTo; }

    // The published port from the Qt settings, read afresh; 0 when absent or
    // out of range.
    static int readPublishedPort();

private:
    Hooks m_hooks;
    uint16_t m_sentTo = 0;
};
