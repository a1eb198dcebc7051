/*
 * Waits for a port that belongs to this user's main program, sends the argument there and lingers
 * until it has been taken. handOver() reaches the settings, socket table, clock and socket through
 * the hooks that realHooks() fills. Its two waiting loops have a kPatienceMs limit each, and
 * sentTo() holds a port only after a successful send.
 */
#include "linkhandover.h"

#include <unistd.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <memory>

#include "cclientcommunication.h"
#include "launcherlog.h"

int LinkHandOver::readPublishedPort() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("WebUrl"), QString());
    settings.sync();  // picks up a port the main program wrote since
    bool ok = false;
    const int port = settings.value(QStringLiteral("port")).toInt(&ok);
    // A missing or non-numeric value, or one such as 70000, gives 0, which handOver() treats as
    // not published yet.
    return ok && port > 0 && port <= 65535 ? port : 0;
}

LinkHandOver::Hooks LinkHandOver::realHooks() {
    Hooks h;
    h.publishedPort = &LinkHandOver::readPublishedPort;
    h.udpTable = [] { return platform::ReadUdpTable(); };
    // Shared, because the lambda outlives this function and copies of the hooks must read the same
    // clock.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    h.nowMs = [timer] { return static_cast<int64_t>(timer->elapsed()); };
    h.sleepMs = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    h.send = [](uint16_t port, const QByteArray& data, const std::function<void()>& whileOpen) {
        CClientCommunication socket(port);
        if (!socket.sendMessage(data)) return false;
        whileOpen();
        return true;
    };
    h.uid = getuid();
    return h;
}

bool LinkHandOver::handOver(const QByteArray& startArgument) {
    m_sentTo = 0;
    const int64_t start = m_hooks.nowMs();
    uint16_t port = 0;
    while (true) {
        const int published = m_hooks.publishedPort();
        // Port and owner are looked up anew in each pass and before the time limit is tested, so a
        // last look follows the final sleep.
        if (published > 0 &&
            platform::LoopbackPortHeldOnlyBy(m_hooks.udpTable(), static_cast<uint16_t>(published), m_hooks.uid)) {
            port = static_cast<uint16_t>(published);
            break;
        }
        if (m_hooks.nowMs() - start >= kPatienceMs) {
            qCDebug(lcLauncher) << "hand-over: no port of this user's main program is listening; the link is dropped";
            return false;
        }
        m_hooks.sleepMs(kLookMs);
    }
    // The socket stays open until the main program has taken the datagram,
    // so that it finds this socket when it asks whose the sender is.
    const auto waitTaken = [this, port] {
        static const uint8_t loopback[4] = {127, 0, 0, 1};
        const int64_t sent = m_hooks.nowMs();
        // Running out of time here does not change the result: handOver() still returns true,
        // which means sent, not received.
        while (platform::HoldersOfPort(m_hooks.udpTable(), loopback, port, m_hooks.uid).userRxQueue > 0 &&
               m_hooks.nowMs() - sent < kPatienceMs)
            m_hooks.sleepMs(kDrainLookMs);
    };
    if (!m_hooks.send(port, startArgument, waitTaken)) {
        qCWarning(lcLauncher) << "hand-over: the datagram could not be sent";
        return false;
    }
    m_sentTo = port;
    return true;
}
