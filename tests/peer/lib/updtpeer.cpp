/*
 * Builds and parses length-prefixed frames and plays back a scripted answer on each connection.
 * Serve gathers input until the length in its head is reached, records what arrived for Requests
 * and sends the chunks last given to SetReply. Both lists are shared with the test's threads under
 * m_lock, which is held only for copying, never across socket calls or pauses.
 */
#include "updtpeer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace updtpeer {

std::string Frame(const std::string& xml) {
    const uint32_t total = static_cast<uint32_t>(xml.size() + 8);
    std::string frame = "UPDT";
    // The length counts the 8 head bytes too: 5 bytes of text give 13, sent as 0D 00 00 00.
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

// Stop runs here, while the members Serve uses still exist; they are destroyed right after this
// body.
UpdtPeer::~UpdtPeer() { Stop(); }

void UpdtPeer::SetReply(const std::vector<std::string>& chunks) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_reply = chunks;
}

std::vector<std::string> UpdtPeer::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

void UpdtPeer::Serve(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string in;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Stopping() && std::chrono::steady_clock::now() < deadline) {
        if (in.size() >= 8) {
            const uint32_t total = static_cast<uint8_t>(in[4]) | static_cast<uint8_t>(in[5]) << 8 |
                                   static_cast<uint8_t>(in[6]) << 16 |
                                   static_cast<uint32_t>(static_cast<uint8_t>(in[7])) << 24;
            if (total >= 8 && in.size() >= total) break;
        }
        pollfd p{fd, POLLIN, 0};
        // The short poll lets the loop notice Stopping() and the deadline even when the client
        // sends nothing.
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        in.append(buffer, static_cast<size_t>(n));
    }
    std::vector<std::string> reply;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(in);
        // A copy, so a SetReply during the pauses below affects later connections only.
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
