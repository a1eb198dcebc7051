// A network link between clients and a TCP server on loopback, for the
// benchmark: connections made to Port() go on to the target port, each
// direction through one shared wire of its own with a rate, an added delay,
// jitter, a router buffer (past it the sender is held back, as TCP's flow
// control would), and random loss. Over TCP a lost packet is sent again: the
// link models it as the packet and all behind it arriving a retransmission
// time later. Order is kept (TCP); jitter only ever adds delay.
//
// Datagrams sent to DatagramPort() go on to the datagram target through the
// same two wires (each client address a flow of its own, as a NAT keeps
// them): jitter may reorder them, a lost one is gone, and one that finds the
// router buffer full is dropped.
//
// A direction may have a router buffer of so many packets (a deep queue
// that fills with seconds of delay before it drops) and an outage: from
// outageAtMs after Start, for outageMs, every datagram is lost and the
// stream's bytes wait until the link is back (a retransmission after it).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class LinkShaper {
public:
    struct Direction {
        double bitsPerSecond = 0;  // 0: as fast as loopback
        int delayMs = 0;
        int jitterMs = 0;
        double loss = 0;       // share of packets lost
        int queuePackets = 0;  // router buffer in packets; 0: the wire's delay and 100 ms
        int outageAtMs = 0;    // after Start
        int outageMs = 0;      // 0: none
    };

    ~LinkShaper() { Stop(); }

    // Datagrams too, to this port; set before Start.
    void SetDatagramTarget(unsigned short port) { m_udpTarget = port; }
    unsigned short DatagramPort() const { return m_udpPort; }

    // Listens on 127.0.0.1 (any free port) for a link to targetPort; `up` is
    // client to server, `down` server to client.
    bool Start(unsigned short targetPort, Direction up, Direction down) {
        m_target = targetPort;
        m_wires[0].shape = up;
        m_wires[1].shape = down;
        m_started = Clock::now();
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Accepted sockets take this small buffer: the link's queue is its
        // router buffer, not the kernel's (which would let a sender put
        // megabytes in flight where a real router drops).
        if (m_listen >= 0) ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::pipe2(m_wake, O_CLOEXEC) != 0)
            return false;
        m_port = ntohs(addr.sin_port);
        if (m_udpTarget && !OpenDatagrams()) return false;
        m_thread = std::thread(&LinkShaper::Run, this);
        return true;
    }
    unsigned short Port() const { return m_port; }
    void Stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            (void)!::write(m_wake[1], "x", 1);
            m_thread.join();
        }
        for (auto& pair : m_pairs) {
            ::close(pair->fd[0]);
            ::close(pair->fd[1]);
        }
        m_pairs.clear();
        for (auto& flow : m_flows) ::close(flow.upstream);
        m_flows.clear();
        m_inFlight.clear();
        for (int* fd : {&m_listen, &m_udp, &m_wake[0], &m_wake[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

private:
    using Clock = std::chrono::steady_clock;
    // A packet's size on the link; loss is drawn per packet.
    static constexpr size_t kPacket = 1448;
    static constexpr int kRetransmitMs = 200;
    static constexpr int kSocketBuffer = 8 << 10;

    struct Wire {
        Direction shape;
        Clock::time_point free{};  // when the wire has sent what it holds
    };
    struct Packet {
        Clock::time_point release;
        std::string bytes;
    };
    struct Pipe {
        std::deque<Packet> packets;
        size_t bytes = 0;
        size_t written = 0;  // of the front packet
        Clock::time_point last{};
    };
    struct Pair {
        int fd[2] = {-1, -1};  // client, server
        Pipe pipe[2];          // 0: client to server, 1: server to client
    };

    size_t BufferLimit(const Wire& wire) const {
        if (wire.shape.queuePackets > 0) return static_cast<size_t>(wire.shape.queuePackets) * kPacket;
        if (wire.shape.bitsPerSecond <= 0) return 4u << 20;
        // What the wire carries in its delay, plus 100 ms of queue.
        const double seconds = (wire.shape.delayMs + wire.shape.jitterMs + 100) / 1000.0;
        return static_cast<size_t>(wire.shape.bitsPerSecond / 8 * seconds) + 4 * kPacket;
    }

    void Take(Wire& wire, Pipe& pipe, const char* data, size_t n) {
        const Clock::time_point now = Clock::now();
        for (size_t at = 0; at < n; at += kPacket) {
            const size_t size = std::min(kPacket, n - at);
            Clock::time_point sent = now;
            if (wire.shape.bitsPerSecond > 0) {
                wire.free = std::max(wire.free, now) +
                            std::chrono::microseconds(static_cast<int64_t>(size * 8 * 1e6 / wire.shape.bitsPerSecond));
                sent = wire.free;
            }
            int extraMs = wire.shape.delayMs;
            if (wire.shape.jitterMs > 0)
                extraMs += std::uniform_int_distribution<int>(0, wire.shape.jitterMs)(m_random);
            if (wire.shape.loss > 0 && std::uniform_real_distribution<double>(0, 1)(m_random) < wire.shape.loss)
                extraMs += kRetransmitMs;
            Clock::time_point release = std::max(sent + std::chrono::milliseconds(extraMs), pipe.last);
            if (InOutage(wire, sent))
                release = std::max(release, OutageEnd(wire) + std::chrono::milliseconds(kRetransmitMs));
            pipe.last = release;
            pipe.packets.push_back({release, std::string(data + at, size)});
            pipe.bytes += size;
        }
    }

    struct Flow {
        sockaddr_in client{};
        int upstream = -1;
    };
    struct Datagram {
        int direction = 0;
        size_t flow = 0;
        std::string bytes;
    };

    bool OpenDatagrams() {
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_udp < 0 || ::bind(m_udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(m_udp, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return false;
        m_udpPort = ntohs(addr.sin_port);
        return true;
    }

    // A datagram onto a wire: it waits its turn at the wire's rate, then its
    // delay and jitter; lost, or dropped at a full router buffer.
    void TakeDatagram(int direction, size_t flow, const char* data, size_t size) {
        Wire& wire = m_wires[direction];
        if (wire.shape.queuePackets > 0 ? m_udpCount[direction] >= static_cast<size_t>(wire.shape.queuePackets)
                                        : m_udpBytes[direction] + size > BufferLimit(wire))
            return;
        const Clock::time_point now = Clock::now();
        Clock::time_point sent = now;
        if (wire.shape.bitsPerSecond > 0) {
            wire.free = std::max(wire.free, now) +
                        std::chrono::microseconds(static_cast<int64_t>(size * 8 * 1e6 / wire.shape.bitsPerSecond));
            sent = wire.free;
        }
        if (wire.shape.loss > 0 && std::uniform_real_distribution<double>(0, 1)(m_random) < wire.shape.loss) return;
        if (InOutage(wire, sent)) return;
        int extraMs = wire.shape.delayMs;
        if (wire.shape.jitterMs > 0) extraMs += std::uniform_int_distribution<int>(0, wire.shape.jitterMs)(m_random);
        m_inFlight.emplace(sent + std::chrono::milliseconds(extraMs),
                           Datagram{direction, flow, std::string(data, size)});
        m_udpBytes[direction] += size;
        ++m_udpCount[direction];
    }

    Clock::time_point OutageEnd(const Wire& wire) const {
        return m_started + std::chrono::milliseconds(wire.shape.outageAtMs + wire.shape.outageMs);
    }
    bool InOutage(const Wire& wire, Clock::time_point at) const {
        return wire.shape.outageMs > 0 && at >= m_started + std::chrono::milliseconds(wire.shape.outageAtMs) &&
               at < OutageEnd(wire);
    }

    size_t FlowOf(const sockaddr_in& client) {
        for (size_t i = 0; i < m_flows.size(); ++i)
            if (m_flows[i].client.sin_port == client.sin_port &&
                m_flows[i].client.sin_addr.s_addr == client.sin_addr.s_addr)
                return i;
        Flow flow;
        flow.client = client;
        flow.upstream = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(m_udpTarget);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (flow.upstream >= 0) ::connect(flow.upstream, reinterpret_cast<sockaddr*>(&target), sizeof target);
        m_flows.push_back(flow);
        return m_flows.size() - 1;
    }

    void ServeDatagrams(const pollfd* fds) {
        char buffer[2048];
        const size_t known = m_flows.size();  // the flows fds holds
        if (fds[0].revents & POLLIN)
            for (;;) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n =
                    ::recvfrom(m_udp, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 0) break;
                TakeDatagram(0, FlowOf(from), buffer, static_cast<size_t>(n));
            }
        for (size_t i = 0; i < known; ++i)
            if (fds[1 + i].revents & POLLIN)
                for (;;) {
                    const ssize_t n = ::recv(m_flows[i].upstream, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n < 0) break;
                    TakeDatagram(1, i, buffer, static_cast<size_t>(n));
                }
        const Clock::time_point now = Clock::now();
        while (!m_inFlight.empty() && m_inFlight.begin()->first <= now) {
            const Datagram& d = m_inFlight.begin()->second;
            const Flow& flow = m_flows[d.flow];
            if (d.direction == 0)
                (void)!::send(flow.upstream, d.bytes.data(), d.bytes.size(), MSG_DONTWAIT);
            else
                (void)!::sendto(m_udp, d.bytes.data(), d.bytes.size(), MSG_DONTWAIT,
                                reinterpret_cast<const sockaddr*>(&flow.client), sizeof flow.client);
            m_udpBytes[d.direction] -= d.bytes.size();
            --m_udpCount[d.direction];
            m_inFlight.erase(m_inFlight.begin());
        }
    }

    void Accept() {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server >= 0) ::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_target);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(client);
            if (server >= 0) ::close(server);
            return;
        }
        ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
        const int one = 1;
        for (int fd : {client, server}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto pair = std::make_unique<Pair>();
        pair->fd[0] = client;
        pair->fd[1] = server;
        m_pairs.push_back(std::move(pair));
    }

    void Run() {
        std::vector<char> buffer(64 << 10);
        while (!m_stop) {
            const Clock::time_point now = Clock::now();
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            int timeoutMs = -1;
            for (auto& pair : m_pairs)
                for (int side = 0; side < 2; ++side) {
                    short events = 0;
                    Pipe& in = pair->pipe[side];  // what this side sends
                    if (in.bytes < BufferLimit(m_wires[side])) events |= POLLIN;
                    fds.push_back({pair->fd[side], events, 0});
                    Pipe& out = pair->pipe[1 - side];  // what this side receives
                    if (!out.packets.empty()) {
                        if (out.packets.front().release <= now) {
                            fds.back().events |= POLLOUT;
                        } else {
                            const auto wait =
                                std::chrono::duration_cast<std::chrono::milliseconds>(out.packets.front().release - now)
                                    .count() +
                                1;
                            timeoutMs =
                                timeoutMs < 0 ? static_cast<int>(wait) : std::min(timeoutMs, static_cast<int>(wait));
                        }
                    }
                }
            const size_t pairsEnd = fds.size();
            if (m_udp >= 0) {
                fds.push_back({m_udp, POLLIN, 0});
                for (const Flow& flow : m_flows) fds.push_back({flow.upstream, POLLIN, 0});
                if (!m_inFlight.empty()) {
                    const auto wait = std::max<int64_t>(
                        0,
                        std::chrono::duration_cast<std::chrono::milliseconds>(m_inFlight.begin()->first - now).count() +
                            1);
                    timeoutMs = timeoutMs < 0 ? static_cast<int>(wait) : std::min(timeoutMs, static_cast<int>(wait));
                }
            }
            if (::poll(fds.data(), fds.size(), timeoutMs) < 0) continue;
            if (fds[0].revents) break;
            if (m_udp >= 0) {
                ServeDatagrams(fds.data() + pairsEnd);
            }
            if (fds[1].revents & POLLIN) Accept();
            std::vector<size_t> closed;
            size_t at = 2;
            for (size_t p = 0; p < m_pairs.size() && at < pairsEnd; ++p) {
                Pair& pair = *m_pairs[p];
                bool alive = true;
                for (int side = 0; side < 2; ++side, ++at) {
                    const short got = fds[at].revents;
                    if (got & (POLLIN | POLLHUP | POLLERR)) {
                        const ssize_t n = ::recv(pair.fd[side], buffer.data(), buffer.size(), 0);
                        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                            alive = false;
                        else if (n > 0)
                            Take(m_wires[side], pair.pipe[side], buffer.data(), static_cast<size_t>(n));
                    }
                    Pipe& out = pair.pipe[1 - side];
                    const Clock::time_point t = Clock::now();
                    while ((got & POLLOUT) && !out.packets.empty() && out.packets.front().release <= t) {
                        Packet& front = out.packets.front();
                        const ssize_t n = ::send(pair.fd[side], front.bytes.data() + out.written,
                                                 front.bytes.size() - out.written, MSG_NOSIGNAL | MSG_DONTWAIT);
                        if (n <= 0) {
                            if (n < 0 && errno != EAGAIN && errno != EINTR) alive = false;
                            break;
                        }
                        out.written += static_cast<size_t>(n);
                        if (out.written < front.bytes.size()) break;
                        out.bytes -= front.bytes.size();
                        out.written = 0;
                        out.packets.pop_front();
                    }
                }
                if (!alive) closed.push_back(p);
            }
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                ::close(m_pairs[*it]->fd[0]);
                ::close(m_pairs[*it]->fd[1]);
                m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }

    unsigned short m_target = 0;
    unsigned short m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Wire m_wires[2];
    std::vector<std::unique_ptr<Pair>> m_pairs;
    unsigned short m_udpTarget = 0;
    unsigned short m_udpPort = 0;
    int m_udp = -1;
    std::vector<Flow> m_flows;
    std::multimap<Clock::time_point, Datagram> m_inFlight;  // by release
    size_t m_udpBytes[2] = {0, 0};
    size_t m_udpCount[2] = {0, 0};
    Clock::time_point m_started{};
    std::mt19937 m_random{84};
};

}  // namespace bench
