#include "httppeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace httppeer {

namespace {
bool SendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}
}  // namespace

HttpPeer::~HttpPeer() { Stop(); }

std::string HttpPeer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

void HttpPeer::SetRoute(const std::string& path, const Route& route) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = route;
}

void HttpPeer::SetRootFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_root = folder;
}

std::vector<std::string> HttpPeer::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

std::vector<std::string> HttpPeer::Heads() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heads;
}

void HttpPeer::Serve(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !Stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<size_t>(n));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    std::string path;
    {
        std::istringstream in(line);
        std::string method;
        in >> method >> path;
    }
    Route route;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(line);
        m_heads.push_back(head);
        auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            route = it->second;
            found = true;
        } else if (!m_root.empty() && path.size() > 1 && PlainName(path.substr(1))) {
            std::ifstream file(m_root + "/" + path.substr(1), std::ios::binary);
            if (file) {
                std::ostringstream text;
                text << file.rdbuf();
                route.body = text.str();
                found = true;
            }
        }
    }
    if (!found) {
        route.status = 404;
        route.body = "not found";
    }
    std::string reply = "HTTP/1.0 " + std::to_string(route.status) + (route.status == 200 ? " OK" : " Error") +
                        "\r\nContent-Type: application/octet-stream\r\n";
    if (route.sendLength) reply += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    reply += "\r\n";
    const size_t bytes =
        route.sendBytes < 0 ? route.body.size() : std::min(route.body.size(), static_cast<size_t>(route.sendBytes));
    reply.append(route.body, 0, bytes);
    SendAll(fd, reply.data(), reply.size());
}

}  // namespace httppeer
