// A small HTTP/1.0 server on loopback for the download tests, plain and
// (with StartTls) over TLS with the test certificate. Each path has a
// scripted answer: status, body, whether Content-Length is sent, how many
// body bytes are really sent before the connection closes, whether a
// "Range: bytes=N-" is honoured (206 with Content-Range; 416 past the end),
// a size announced in place of the real one, an error page in HTML, and a
// pause between chunks. Serves one connection at a time per listener from
// its own thread; every method may be called from any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tcplistenpeer.h"

namespace httppeer {

struct Route {
    // The first four in the order tests write them ({status, body, ...}).
    Route(int status_ = 200, std::string body_ = {}, bool sendLength_ = true, long long sendBytes_ = -1)
        : status(status_), body(std::move(body_)), sendLength(sendLength_), sendBytes(sendBytes_) {}

    int status = 200;
    std::string body;
    bool sendLength = true;
    // Body bytes sent per answer before closing; -1 sends the whole body.
    long long sendBytes = -1;
    // Answer a Range request with the whole body and 200, as if unheard.
    bool ignoreRange = false;
    // The file size the answer claims (Content-Length of a 200, the total
    // of a Content-Range); -1: the body's real size.
    long long announcedSize = -1;
    // Milliseconds between 64 KiB chunks; 0: no pause.
    int chunkDelayMs = 0;
    // Sent as the Content-Range header, as it is, with the route's status
    // and whole body (a server that answers a range with the wrong bytes).
    std::string contentRange;
    // The Content-Type of a success; empty: application/octet-stream.
    std::string contentType;
};

// An error answer with an HTML page as its body, as web servers send.
Route HtmlError(int status);

class HttpPeer : public peerlib::TcpListenPeer {
public:
    HttpPeer();
    ~HttpPeer() override;

    std::string BaseUrl() const;
    // https://127.0.0.1:<TLS port>; empty before StartTls.
    std::string TlsBaseUrl() const;

    // A second listener that speaks TLS with the key and certificate chain of
    // one PEM file (key first, as the test material is made); port 0 takes a
    // free one. False with a reason when it cannot.
    bool StartTls(const std::string& pemFile, unsigned short port, std::string* error);
    unsigned short TlsPort() const;

    void SetRoute(const std::string& path, const Route& route);
    // Serves every file of the folder as "/<name>" (for the program).
    void SetRootFolder(const std::string& folder);
    // Answers to requests of files of the root folder follow these settings
    // (status and body aside).
    void SetDefaultMode(const Route& mode);
    // The request lines received, oldest first ("GET /x HTTP/1.0").
    std::vector<std::string> Requests();
    // The full head of every request.
    std::vector<std::string> Heads();
    // The value of each request's Range header ("" without one).
    std::vector<std::string> Ranges();

    // Answers one connection (fd: a plain socket; ssl: its TLS session or
    // null). Called by the listeners.
    void Answer(int fd, void* ssl);

private:
    void Serve(int fd) override;

    class TlsListener;
    std::unique_ptr<TlsListener> m_tls;
    std::mutex m_lock;
    std::map<std::string, Route> m_routes;
    std::string m_root;
    Route m_defaultMode;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_heads;
    std::vector<std::string> m_ranges;
};

}  // namespace httppeer
