// The common part of the small loopback servers: a TCP listener on
// 127.0.0.1 and a thread that accepts one connection at a time, hands it to
// Serve and closes it. Start and Stop may be called from any thread; Serve
// runs on the server's own thread.
#pragma once

#include <atomic>
#include <thread>

namespace peerlib {

class TcpListenPeer {
public:
    TcpListenPeer() = default;
    // A derived class calls Stop in its own destructor: Serve must not run
    // on a half-destroyed object.
    virtual ~TcpListenPeer();
    TcpListenPeer(const TcpListenPeer&) = delete;
    TcpListenPeer& operator=(const TcpListenPeer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port); false when it cannot.
    bool Start(unsigned short port = 0);
    void Stop();
    unsigned short Port() const { return m_port; }

protected:
    // Answers one accepted connection; the socket is closed afterwards.
    virtual void Serve(int fd) = 0;
    bool Stopping() const { return m_stop; }

private:
    void Run();

    int m_listen = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace peerlib
