#include "updtpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace updtpeer {

std::string Frame(const std::string& xml) {
    const uint32_t total = static_cast<uint32_t>(xml.size() + 8);
    std::string frame = "UPDT";
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((total >> (8 * i)) & 0xFF);
    return frame + xml;
}

std::string ReplyXml(const std::string& newVersion, const std::string& minVersion,
                     const std::vector<std::string>& downloadUrls, const std::vector<std::string>& webServiceUrls) {
    std::string xml =
        "<cmd id=\"10010\" ver=\"0\"><NewVersion val=\"" + newVersion + "\"/><MinVersion val=\"" + minVersion + "\"/>";
    for (const std::string& u : downloadUrls) xml += "<DownloadURL val=\"" + u + "\"/>";
    for (const std::string& u : webServiceUrls) xml += "<WebServicesURL val=\"" + u + "\"/>";
    return xml + "</cmd>";
}

UpdtPeer::~UpdtPeer() { Stop(); }

bool UpdtPeer::Start(unsigned short port) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(addr.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void UpdtPeer::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

void UpdtPeer::SetReply(const std::vector<std::string>& chunks) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_reply = chunks;
}

std::vector<std::string> UpdtPeer::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

void UpdtPeer::Run() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

void UpdtPeer::Serve(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string in;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        if (in.size() >= 8) {
            const uint32_t total = static_cast<uint8_t>(in[4]) | static_cast<uint8_t>(in[5]) << 8 |
                                   static_cast<uint8_t>(in[6]) << 16 |
                                   static_cast<uint32_t>(static_cast<uint8_t>(in[7])) << 24;
            if (total >= 8 && in.size() >= total) break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        in.append(buffer, static_cast<size_t>(n));
    }
    std::vector<std::string> reply;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(in);
        reply = m_reply;
    }
    for (size_t i = 0; i < reply.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));  // apart on the wire
        const std::string& chunk = reply[i];
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(chunk.size())) return;
    }
    // Let the client read before the close.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, reply.empty() ? 0 : 2000);
}

}  // namespace updtpeer
