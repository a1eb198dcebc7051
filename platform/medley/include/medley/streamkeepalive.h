// Keepalives on the stream connection to the media server, on a clock the
// caller passes in. Once media go by datagram the connection may carry
// nothing for minutes, and a server that hung or a path that died would go
// unnoticed: a "PING" goes every kPingMs and the server answers each, so a
// connection that brought nothing for kDeadMs is dead and is made again.
//
// Header-only; not thread-safe (the network thread's).
#pragma once

#include <algorithm>
#include <cstdint>

namespace medley {

class StreamKeepalive {
public:
    enum class Event { None, Ping, Dead };
    static constexpr uint32_t kPingMs = 1000;
    static constexpr uint32_t kDeadMs = 5000;

    // A new connection: a ping is due at once.
    void Start(uint32_t now) {
        m_heardMs = now;
        m_pingMs = now - kPingMs;
    }
    // Anything came from the server.
    void Heard(uint32_t now) { m_heardMs = now; }
    // What is due now; *dueMs until the next look.
    Event Tick(uint32_t now, int* dueMs) {
        if (now - m_heardMs >= kDeadMs) {
            *dueMs = -1;
            return Event::Dead;
        }
        Event event = Event::None;
        if (now - m_pingMs >= kPingMs) {
            m_pingMs = now;
            event = Event::Ping;
        }
        *dueMs = static_cast<int>(std::min(kPingMs - (now - m_pingMs), kDeadMs - (now - m_heardMs)));
        return event;
    }

private:
    uint32_t m_heardMs = 0;
    uint32_t m_pingMs = 0;
};

}  // namespace medley
