// A small HTTP/1.0 server on loopback for the download tests: each path has a
// scripted answer (status, body, whether Content-Length is sent, and how many
// body bytes are really sent before the connection closes). Serves from its
// own thread; every method may be called from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tcplistenpeer.h"

namespace httppeer {

struct Route {
    int status = 200;
    std::string body;
    bool sendLength = true;
    // Body bytes sent before closing; -1 sends the whole body.
    long sendBytes = -1;
};

class HttpPeer : public peerlib::TcpListenPeer {
public:
    HttpPeer() = default;
    ~HttpPeer() override;

    std::string BaseUrl() const;

    void SetRoute(const std::string& path, const Route& route);
    // Serves every file of the folder as "/<name>" (for the program).
    void SetRootFolder(const std::string& folder);
    // The request lines received, oldest first ("GET /x HTTP/1.0").
    std::vector<std::string> Requests();
    // The full head of every request.
    std::vector<std::string> Heads();

private:
    void Serve(int fd) override;

    std::mutex m_lock;
    std::map<std::string, Route> m_routes;
    std::string m_root;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_heads;
};

}  // namespace httppeer
