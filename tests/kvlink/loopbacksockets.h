// Plain loopback sockets for tests that speak to a session manager's
// listeners byte by byte: a TCP client and a UDP peer (either may be bound to
// another loopback address, 127.0.0.2, to stand for another host), the
// session packets such a peer sends, and the listener ports read from the
// manager's address list.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "kvlink/isessionmanager.h"
#include "sessionpacket.h"

namespace loopback {

inline sockaddr_in Addr(const char* ip, WORD port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

class TcpClient {
public:
    explicit TcpClient(const char* bindIp = nullptr) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        if (bindIp) {
            const sockaddr_in a = Addr(bindIp, 0);
            bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        }
    }
    ~TcpClient() { close(m_fd); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool Connect(WORD port) {
        const sockaddr_in a = Addr("127.0.0.1", port);
        return connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    }
    bool Write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void ShutdownWrite() { shutdown(m_fd, SHUT_WR); }
    // Reads up to n bytes, waiting at most `ms` for each; fewer when the
    // other side closes or goes quiet.
    std::string Read(size_t n, int ms = 5000) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) break;
            const ssize_t r = recv(m_fd, buf, std::min(sizeof(buf), n - out.size()), 0);
            if (r <= 0) break;
            out.append(buf, static_cast<size_t>(r));
        }
        return out;
    }
    // True when the other side ends the connection within 5 s (bytes that
    // come first are skipped).
    bool WaitClosedByServer() {
        char buf[256];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            const ssize_t r = recv(m_fd, buf, sizeof(buf), 0);
            if (r == 0) return true;
            if (r < 0) return errno == ECONNRESET;
        }
    }

private:
    int m_fd = -1;
};

class UdpPeer {
public:
    explicit UdpPeer(const char* bindIp = "127.0.0.1") {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Addr(bindIp, 0);
        bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        sockaddr_in got{};
        socklen_t len = sizeof(got);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&got), &len);
        m_port = ntohs(got.sin_port);
        m_ip = got.sin_addr.s_addr;
    }
    ~UdpPeer() { close(m_fd); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    WORD Port() const { return m_port; }
    DWORD Ip() const { return m_ip; }
    void SendTo(WORD port, const std::string& bytes) {
        const sockaddr_in a = Addr("127.0.0.1", port);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    }
    // The next datagram, or an empty text after `ms`.
    std::string Receive(int ms = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return {};
        char buf[65536];
        const ssize_t r = recv(m_fd, buf, sizeof(buf), 0);
        return r > 0 ? std::string(buf, static_cast<size_t>(r)) : std::string();
    }
    // The next datagram of the given packet type; others are skipped.
    std::string ReceiveType(BYTE type, int ms = 5000) {
        for (;;) {
            const std::string d = Receive(ms);
            if (d.size() < 5 || static_cast<BYTE>(d[4]) >> 4 == type) return d;
        }
    }

private:
    int m_fd = -1;
    WORD m_port = 0;
    DWORD m_ip = 0;
};

// ---- session packets as a peer writes them ----

inline std::string Head(WORD size, WORD dst, BYTE type) {
    std::string b(5, '\0');
    auto* p = reinterpret_cast<BYTE*>(&b[0]);
    WriteU16BE(p, size);
    WriteU16BE(p + 2, dst);
    p[4] = PacketTypeByte(type);
    return b;
}

inline std::string SessionRequest(WORD app, WORD src, BYTE sessionType, const std::vector<BYTE>& offers = {0}) {
    std::string b = Head(static_cast<WORD>(10 + offers.size()), 0, kPacketSessionRequest);
    b += static_cast<char>((offers.size() << 4) | sessionType);
    b += static_cast<char>(app >> 8);
    b += static_cast<char>(app);
    b += static_cast<char>(src >> 8);
    b += static_cast<char>(src);
    for (BYTE o : offers) b += static_cast<char>(o);
    return b;
}

// Data packet with the head of a session of the given type (a sequence
// number only in type 0).
inline std::string DataPacket(WORD dst, BYTE sessionType, const std::string& payload, WORD seq = 0) {
    const DWORD head = SessionDataHeadSize(sessionType);
    std::string b = Head(static_cast<WORD>(head + payload.size()), dst, kPacketData);
    if (head == kSessionSeqHeadSize) {
        b += static_cast<char>(seq >> 8);
        b += static_cast<char>(seq);
    }
    return b + payload;
}

inline std::string ActivePacket(WORD dst) { return Head(5, dst, kPacketActive); }

inline std::string ReconnectRequest(WORD dst, BYTE sessionType, BYTE securityKind, WORD app, WORD src,
                                    WORD lastRecv = 0) {
    std::string b = Head(12, dst, kPacketReconnectRequest);
    b += static_cast<char>((securityKind << 4) | sessionType);
    b += static_cast<char>(app >> 8);
    b += static_cast<char>(app);
    b += static_cast<char>(src >> 8);
    b += static_cast<char>(src);
    b += static_cast<char>(lastRecv >> 8);
    b += static_cast<char>(lastRecv);
    return b;
}

inline std::string PingRequest(DWORD value1, DWORD value2, size_t size = kPingPacketSize) {
    std::string b = Head(static_cast<WORD>(size), 0, kPacketPingRequest);
    b.resize(size, '\0');
    if (size >= kPingPacketSize) {
        WriteU32BE(reinterpret_cast<BYTE*>(&b[5]), value1);
        WriteU32BE(reinterpret_cast<BYTE*>(&b[9]), value2);
    }
    return b;
}

inline bool ParseResponse(const std::string& d, SessionResponsePacket* r) {
    return ParseSessionResponse(reinterpret_cast<const BYTE*>(d.data()), static_cast<DWORD>(d.size()), r);
}

// Ports of the manager's listeners on 127.0.0.1 of one protocol ("TCP",
// "UDP"), in the order the listeners were added.
inline std::vector<WORD> ListenPorts(ISessionManager2* sm, const std::string& protocol) {
    char buf[2048];
    DWORD length = sizeof(buf);
    std::vector<WORD> ports;
    if (FAILED(sm->GetListenAddrLink(buf, &length, protocol == "TCP", protocol != "TCP"))) return ports;
    const std::string text(buf, length);
    const std::string key = protocol + ":127.0.0.1:";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const WORD port = static_cast<WORD>(std::stoi(text.substr(at + key.size())));
        bool seen = false;
        for (WORD p : ports) seen = seen || p == port;
        if (!seen) ports.push_back(port);
    }
    return ports;
}

}  // namespace loopback
