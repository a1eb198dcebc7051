// A loopback server that answers session and reconnect requests with bytes
// chosen by the test: a TCP listener (each accepted connection gets the
// script's chunks for its first packet, each written once the client has read
// the one before, so that they arrive as separate reads) or a UDP socket (each
// chunk one datagram back to the sender). Whatever else a client sends is read and
// dropped.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sessionpacket.h"

namespace scripted {

using Bytes = std::string;

// Session response (type 2).
inline Bytes Response(WORD dst, BYTE result, BYTE kind, WORD src, WORD lastSeq = 0) {
    Bytes b(10, '\0');
    auto* p = reinterpret_cast<BYTE*>(&b[0]);
    WriteU16BE(p, 10);
    WriteU16BE(p + 2, dst);
    p[4] = PacketTypeByte(kPacketSessionResponse);
    p[5] = static_cast<BYTE>((kind << 4) | (result & 0x0F));
    WriteU16BE(p + 6, src);
    WriteU16BE(p + 8, lastSeq);
    return b;
}

// Data packet of a session of type 0 (no cipher).
inline Bytes Data(WORD dst, WORD seq, const std::string& payload) {
    Bytes b(7, '\0');
    auto* p = reinterpret_cast<BYTE*>(&b[0]);
    WriteU16BE(p, static_cast<WORD>(7 + payload.size()));
    WriteU16BE(p + 2, dst);
    p[4] = PacketTypeByte(kPacketData);
    WriteU16BE(p + 5, seq);
    return b + payload;
}

struct Request {
    BYTE type;          // 1 session request, 4 reconnect request
    WORD srcSessionId;  // the requester's own id
    WORD dstSessionId;  // reconnect: the id it asks for
    BYTE securityKind;  // reconnect: the kind it keeps
    int connection;     // 0, 1, ... in the order of arrival (UDP: of requests)
};

class Server {
public:
    // The chunks to send back for one request.
    using Script = std::function<std::vector<Bytes>(const Request&)>;

    Server(Script script, bool udp = false) : m_script(std::move(script)), m_udp(udp) {
        m_fd = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        if (!udp) listen(m_fd, 16);
        (void)!pipe(m_wake);
        m_thread = std::thread([this] { Loop(); });
    }
    ~Server() {
        m_stop = true;
        const char c = 0;
        (void)!write(m_wake[1], &c, 1);
        m_thread.join();
        for (auto& kv : m_conns) close(kv.first);
        close(m_fd);
        close(m_wake[0]);
        close(m_wake[1]);
    }

    WORD Port() const { return m_port; }
    std::string Link(const char* protocol = "TCP") const {
        return std::string(protocol) + ":127.0.0.1:" + std::to_string(m_port);
    }
    // Drops every accepted connection without a word.
    void CutAll() {
        m_cut = true;
        const char c = 0;
        (void)!write(m_wake[1], &c, 1);
    }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_requests;
    }

private:
    struct Conn {
        std::string in;
        bool answered = false;
    };

    void Loop() {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
            for (auto& kv : m_conns) fds.push_back({kv.first, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
            if (fds[0].revents) {
                char buf[16];
                (void)!read(m_wake[0], buf, sizeof(buf));
                if (m_cut.exchange(false)) {
                    for (auto& kv : m_conns) close(kv.first);
                    m_conns.clear();
                    continue;
                }
            }
            if (fds[1].revents) m_udp ? OnDatagram() : OnAccept();
            for (size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents) OnReadable(fds[i].fd);
        }
    }
    void OnAccept() {
        const int c = accept(m_fd, nullptr, nullptr);
        if (c < 0) return;
        const int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_conns[c] = Conn{};
    }
    void OnReadable(int c) {
        char buf[4096];
        const ssize_t n = read(c, buf, sizeof(buf));
        if (n <= 0) {
            close(c);
            m_conns.erase(c);
            return;
        }
        Conn& conn = m_conns[c];
        if (conn.answered) return;
        conn.in.append(buf, static_cast<size_t>(n));
        if (conn.in.size() < 5) return;
        const WORD size = ReadU16BE(reinterpret_cast<const BYTE*>(conn.in.data()));
        if (conn.in.size() < size) return;
        conn.answered = true;
        const std::vector<Bytes> chunks = Answer(conn.in);
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (i > 0) WaitUntilRead(c);
            (void)!write(c, chunks[i].data(), chunks[i].size());
        }
    }
    // The client is in this process: its end of the connection is the socket
    // whose own address is the peer address of `c` and the other way round.
    static int ClientEnd(int c) {
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof(local);
        if (getsockname(c, reinterpret_cast<sockaddr*>(&local), &len) != 0) return -1;
        len = sizeof(peer);
        if (getpeername(c, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return -1;
        int found = -1;
        DIR* dir = opendir("/proc/self/fd");
        if (dir == nullptr) return -1;
        while (dirent* e = readdir(dir)) {
            const int fd = std::atoi(e->d_name);
            if (fd <= 0 || fd == c || fd == dirfd(dir)) continue;
            sockaddr_in a{}, b{};
            socklen_t la = sizeof(a), lb = sizeof(b);
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &la) != 0 || a.sin_family != AF_INET) continue;
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&b), &lb) != 0) continue;
            if (a.sin_port == peer.sin_port && a.sin_addr.s_addr == peer.sin_addr.s_addr &&
                b.sin_port == local.sin_port && b.sin_addr.s_addr == local.sin_addr.s_addr) {
                found = fd;
                break;
            }
        }
        closedir(dir);
        return found;
    }
    // Returns once everything written on `c` has reached the client and the
    // client has read it, or the client's end is gone; gives up after 10 s.
    static void WaitUntilRead(int c) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int unacked = 0;
            if (ioctl(c, TIOCOUTQ, &unacked) != 0) return;
            const int client = ClientEnd(c);
            if (client < 0) return;
            int unread = 0;
            if (ioctl(client, FIONREAD, &unread) != 0) return;
            if (unacked == 0 && unread == 0) return;
            // Polls a condition; the time taken does not matter.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void OnDatagram() {
        char buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n = recvfrom(m_fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 5) return;
        const BYTE type = static_cast<BYTE>(buf[4]) >> 4;
        if (type != kPacketSessionRequest && type != kPacketReconnectRequest) return;
        for (const Bytes& chunk : Answer(std::string(buf, static_cast<size_t>(n))))
            sendto(m_fd, chunk.data(), chunk.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
    std::vector<Bytes> Answer(const std::string& packet) {
        const auto* p = reinterpret_cast<const BYTE*>(packet.data());
        Request r{};
        r.type = p[4] >> 4;
        r.dstSessionId = ReadU16BE(p + 2);
        r.securityKind = p[5] >> 4;
        r.srcSessionId = packet.size() >= 10 ? ReadU16BE(p + 8) : 0;
        {
            std::lock_guard<std::mutex> lk(m_mu);
            r.connection = static_cast<int>(m_requests.size());
            m_requests.push_back(r);
        }
        return m_script(r);
    }

    Script m_script;
    bool m_udp;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    WORD m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::map<int, Conn> m_conns;
    std::mutex m_mu;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

// A loopback port on which nothing listens.
inline WORD DeadTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace scripted
