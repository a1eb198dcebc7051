// Runs the accept loop of a bound httplib server on a thread of its own.
//
// The library's stop() only ends a loop that already runs: called before the
// new thread reached the loop it does nothing, the loop then starts and waits
// for connections for ever, and the join hangs. Start() therefore returns only
// once the loop runs (or has already ended), so a later Stop() always lands.
// Start() and Stop() are called from the thread that owns the server.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

// Options for the listening socket of each of our servers (pass to the
// server's set_socket_options before binding). The library's own set
// SO_REUSEPORT: a second server bound to a port in use then listens beside
// the first, and the kernel hands it part of the first one's connections,
// which fail their TLS handshake against the other certificate. SO_REUSEADDR
// alone still lets a server take its port again right after a stop, but
// refuses a port another server listens on.
inline void ListenAlone(socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

class HttpListenThread {
public:
    HttpListenThread() = default;
    HttpListenThread(const HttpListenThread&) = delete;
    HttpListenThread& operator=(const HttpListenThread&) = delete;
    ~HttpListenThread() { Stop(); }

    // `server` is bound already and outlives this object's Stop(). False when
    // the loop ended without being asked to (it could not listen).
    bool Start(httplib::Server* server) {
        Stop();
        m_server = server;
        m_ended = false;
        m_thread = std::thread([this] {
            m_server->listen_after_bind();
            m_ended = true;
        });
        // The thread either enters the loop or returns; both come soon, however
        // late it is scheduled, so this wait needs no bound of its own.
        while (!m_server->is_running() && !m_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !m_ended;
    }

    void Stop() {
        if (!m_thread.joinable()) return;
        m_server->stop();
        m_thread.join();
    }

private:
    httplib::Server* m_server = nullptr;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};
