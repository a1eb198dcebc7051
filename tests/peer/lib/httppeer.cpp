/*
 * Answers HTTP requests over plain TCP and over TLS with replies set up in advance, including
 * deliberately odd ones. Both listeners end in Answer, which reads one request head, records it,
 * picks a route, sends one HTTP/1.0 reply and returns. Routes, default mode, root folder and the
 * recorded requests are shared between the caller and the serving code under m_lock. A reply is
 * built from a copy of its route, so a setter called meanwhile affects later requests. The TLS
 * listener calls back into its owner and therefore has to stop before the owner goes.
 */
#include "httppeer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace httppeer {

namespace {

// Upper bound of one body write; stopping and the chunk delay take effect between such pieces.
constexpr size_t kChunk = 64 * 1024;

// One connection, plain or TLS.
struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;

    long Recv(char* data, size_t length) {
        if (ssl != nullptr) {
            // SSL_read takes an int length, so the size is capped before the cast.
            const int n = SSL_read(ssl, data, static_cast<int>(std::min<size_t>(length, 1 << 30)));
            return n;
        }
        return ::recv(fd, data, length, 0);
    }
    // Loops because a send may accept part of the data; false means the connection failed with
    // some of it possibly sent.
    bool SendAll(const char* data, size_t length) {
        while (length > 0) {
            long n = 0;
            if (ssl != nullptr) {
                n = SSL_write(ssl, data, static_cast<int>(std::min<size_t>(length, 1 << 30)));
            } else {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return instead
                // of a SIGPIPE that would end the process.
                n = ::send(fd, data, length, MSG_NOSIGNAL);
            }
            if (n <= 0) return false;
            data += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    // Whether more is to be read without waiting on the socket.
    bool Pending() const { return ssl != nullptr && SSL_pending(ssl) > 0; }
};

// Accepts a single path component: "a.bin" passes, "a/b" and ".." do not, so the name joined to
// the root folder stays directly inside it.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of a header of the request head ("" when absent).
std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::string lower = Lower(head);
    // The leading line break ties the name to the start of a header line, so "Range" does not
    // match within "X-Range:". Lowercasing keeps the length, so an offset found in the lowered
    // copy also holds in head.
    const std::string key = "\r\n" + Lower(name) + ":";
    const size_t at = lower.find(key);
    if (at == std::string::npos) return {};
    size_t begin = at + key.size();
    const size_t end = head.find("\r\n", begin);
    while (begin < end && head[begin] == ' ') ++begin;
    return head.substr(begin, end - begin);
}

// "bytes=N-" or "bytes=N-M"; false for anything else.
bool ParseRange(const std::string& value, long long* first) {
    if (value.compare(0, 6, "bytes=") != 0) return false;
    const char* text = value.c_str() + 6;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    // A suffix range such as "bytes=-500" fails here: strtoll takes "-500" as the number and no
    // dash follows it. *first is left untouched on failure.
    if (end == text || *end != '-' || n < 0) return false;
    *first = n;
    return true;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        default:
            return "Error";
    }
}

}  // namespace

Route HtmlError(int status) {
    Route route;
    route.status = status;
    route.body = "<!DOCTYPE html><html><head><title>" + std::to_string(status) + " " + Reason(status) +
                 "</title></head><body><h1>" + Reason(status) + "</h1></body></html>\n";
    return route;
}

// Accepts TLS connections on a port of its own and hands each one, once its handshake succeeds, to
// the owner's Answer. It keeps no routes itself; the owner must outlive it.
class HttpPeer::TlsListener : public peerlib::TcpListenPeer {
public:
    explicit TlsListener(HttpPeer* owner) : m_owner(owner) {}
    ~TlsListener() override {
        // Stopped before the context is freed, since Serve creates its sessions from m_ctx.
        Stop();
        if (m_ctx != nullptr) SSL_CTX_free(m_ctx);
    }

    // One PEM file supplies both the private key and the certificate chain, and the two must
    // match. After a failure the destructor still frees the context.
    bool Load(const std::string& pem, std::string* error) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (m_ctx == nullptr || SSL_CTX_use_PrivateKey_file(m_ctx, pem.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_certificate_chain_file(m_ctx, pem.c_str()) != 1 || SSL_CTX_check_private_key(m_ctx) != 1) {
            if (error != nullptr) *error = "cannot read key and certificate from " + pem;
            return false;
        }
        return true;
    }

protected:
    void Serve(int fd) override {
        SSL* ssl = SSL_new(m_ctx);
        if (ssl == nullptr) return;
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            m_owner->Answer(fd, ssl);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        // OpenSSL's error queue belongs to the thread, so errors of this connection would
        // otherwise still be there for the next one it serves.
        ERR_clear_error();
    }

private:
    HttpPeer* m_owner;
    SSL_CTX* m_ctx = nullptr;
};

HttpPeer::HttpPeer() = default;

HttpPeer::~HttpPeer() {
    // The TLS side goes first because its connections run Answer on this object, using its lock
    // and routes.
    if (m_tls) m_tls->Stop();
    Stop();
}

std::string HttpPeer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

std::string HttpPeer::TlsBaseUrl() const {
    return m_tls ? "https://127.0.0.1:" + std::to_string(m_tls->Port()) : std::string();
}

unsigned short HttpPeer::TlsPort() const { return m_tls ? m_tls->Port() : 0; }

bool HttpPeer::StartTls(const std::string& pemFile, unsigned short port, std::string* error) {
    auto listener = std::make_unique<TlsListener>(this);
    if (!listener->Load(pemFile, error)) return false;
    if (!listener->Start(port)) {
        if (error != nullptr) *error = "cannot listen on the TLS port";
        return false;
    }
    // Set only once the listener is up, so a failed call leaves m_tls as it was, and TlsPort gives
    // 0 while there is none.
    m_tls = std::move(listener);
    return true;
}

void HttpPeer::SetRoute(const std::string& path, const Route& route) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The key is compared with the request target exactly as sent, including any query string.
    m_routes[path] = route;
}

void HttpPeer::SetRootFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_root = folder;
}

void HttpPeer::SetDefaultMode(const Route& mode) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_defaultMode = mode;
}

std::vector<std::string> HttpPeer::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

std::vector<std::string> HttpPeer::Heads() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heads;
}

std::vector<std::string> HttpPeer::Ranges() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ranges;
}

void HttpPeer::Serve(int fd) { Answer(fd, nullptr); }

void HttpPeer::Answer(int fd, void* ssl) {
    Conn conn{fd, static_cast<SSL*>(ssl)};
    // A client that sends nothing does not hold the listener for long.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !Stopping()) {
        // Bytes OpenSSL has already decrypted no longer show on the socket, so polling would miss
        // them. The 50 ms limit lets the loop notice a stop.
        if (!conn.Pending()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
        }
        const long n = conn.Recv(buffer, sizeof buffer);
        // A client that closes or times out before completing its head gets no reply and is not
        // recorded.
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
    const std::string range = HeaderValue(head, "Range");
    Route route;
    bool found = false;
    {
        // Recording and choosing share one lock; sending happens after its release, so a slow
        // reply does not block the setters.
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(line);
        m_heads.push_back(head);
        m_ranges.push_back(range);
        auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            route = it->second;
            found = true;
        } else if (!m_root.empty() && path.size() > 1 && PlainName(path.substr(1))) {
            std::ifstream file(m_root + "/" + path.substr(1), std::ios::binary);
            if (file) {
                std::ostringstream text;
                text << file.rdbuf();
                // A file takes status, delays and the like from the default mode; with a status
                // other than 200 its content gives way to the error page.
                route = m_defaultMode;
                route.body = route.status == 200 ? text.str() : HtmlError(route.status).body;
                found = true;
            }
        }
    }
    if (!found) route = HtmlError(404);

    const long long size = static_cast<long long>(route.body.size());
    const long long announced = route.announcedSize >= 0 ? route.announcedSize : size;
    int status = route.status;
    long long first = 0;
    std::string extra;
    const bool html = status >= 400;
    // A preset Content-Range is sent as it is, with the route's own status and the body from its
    // start, whatever range was asked for.
    if (!route.contentRange.empty()) {
        extra = "Content-Range: " + route.contentRange + "\r\n";
    } else if (status == 200 && !route.ignoreRange && ParseRange(range, &first)) {
        if (first >= size) {
            status = 416;
            extra = "Content-Range: bytes */" + std::to_string(announced) + "\r\n";
            route.body.clear();
            first = 0;
        } else {
            status = 206;
            extra = "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(size - 1) + "/" +
                    std::to_string(announced) + "\r\n";
        }
    } else {
        first = 0;
    }
    const long long length = static_cast<long long>(route.body.size()) - first;
    std::string reply = "HTTP/1.0 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    reply += html                         ? "Content-Type: text/html; charset=utf-8\r\n"
             : !route.contentType.empty() ? "Content-Type: " + route.contentType + "\r\n"
                                          : "Content-Type: application/octet-stream\r\n";
    reply += extra;
    if (route.sendLength) {
        // The announced size replaces the true length for status 200 only: 1000 bytes announced as
        // 2000 look like a transfer cut short. A 206 states the length of its part.
        const long long told = status == 200 && route.announcedSize >= 0 ? route.announcedSize : length;
        reply += "Content-Length: " + std::to_string(told) + "\r\n";
    }
    reply += "\r\n";
    if (!conn.SendAll(reply.data(), reply.size())) return;
    // sendBytes cuts the body without changing the headers already sent; a negative value sends
    // everything, and min keeps the reads within the body.
    long long left = route.sendBytes < 0 ? length : std::min(length, route.sendBytes);
    size_t at = static_cast<size_t>(first);
    while (left > 0 && !Stopping()) {
        const size_t piece = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(kChunk)));
        if (!conn.SendAll(route.body.data() + at, piece)) return;
        at += piece;
        left -= static_cast<long long>(piece);
        if (route.chunkDelayMs > 0 && left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(route.chunkDelayMs));
    }
}

}  // namespace httppeer
