// A session server for tests: a session manager in accepting mode on a
// loopback TCP port that answers the data of every session it accepts. What
// it does with data is set by the test, or in-band by the client with a text
// payload beginning "!peer ":
//   "!peer echo"   send every data payload back (the default)
//   "!peer drop"   take data and answer nothing
//   "!peer hold"   keep data back until "!peer release" (or Release())
//   "!peer pause"  stop reading the session's socket (nothing is received,
//                  so nothing is acknowledged) until "!peer resume"
//   "!peer stall"  stop taking events from the manager until "!peer drain"
//   "!peer cut"    drop the session's TCP connection without a bye
//   "!peer bye"    close the session (the client hears a bye)
// Commands themselves are not echoed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kvlink/isessionmanager.h"
#include "nexel32/iwnetwork.h"
#include "wsessionmanager.h"

namespace sessionpeer {

// Count: take data and only count it (for load).
enum class Mode { Echo, Drop, Hold, Count };

struct Options {
    WORD appId = 7;
    BYTE securityType = 0;
    DWORD listenIp = 0x0100007F;  // 127.0.0.1, network order
    WORD port = 0;                // 0: a free port
    // Time source of the peer's manager; empty for the tick count.
    std::function<DWORD()> clock;
};

class SessionPeer {
public:
    // `host` is a host object (component factory); one reference is kept.
    explicit SessionPeer(IUnknown* host);
    ~SessionPeer();
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    bool Start(const Options& options);
    void Stop();
    WORD Port() const { return m_port; }
    // "TCP:127.0.0.1:<port>"
    std::string AddrLink() const;
    CWSessionManager* Manager() const { return m_manager; }

    // Closes the listener: new connections (and reconnects) are refused.
    void StopListening();
    void SetMode(Mode mode);
    void Release();
    // Sessions accepted so far and not closed.
    std::vector<WORD> Sessions();
    // Data payloads received on a session, in order (commands excluded).
    std::vector<std::string> Received(WORD sessionId);
    size_t ReceivedCount();
    uint64_t ReceivedBytes();
    // Event kinds seen on a session, in order.
    std::vector<DWORD> Events(WORD sessionId);
    // Waits (at most `ms` of real time) until `pred` holds; true when it does.
    bool WaitFor(const std::function<bool()>& pred, DWORD ms);
    // Runs an in-band command as if a client had sent it on the session.
    void Command(WORD sessionId, const std::string& command);

private:
    static HRESULT OnNotify(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved,
                            DWORD userData);
    void Loop();
    void Drain(WORD sessionId);
    void HandleData(WORD sessionId, const std::string& data);
    void SendOrQueue(WORD sessionId, const std::string& data);
    void Flush(WORD sessionId);

    IUnknown* m_host = nullptr;
    IWNetwork* m_network = nullptr;
    CWSessionManager* m_manager = nullptr;
    ISessionManager2* m_sm = nullptr;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    WORD m_port = 0;
    DWORD m_listenHandle = 0;
    DWORD m_key = 0;

    std::mutex m_mu;
    std::condition_variable m_cv;
    std::set<WORD> m_notified;
    bool m_stop = false;
    bool m_stalled = false;
    Mode m_mode = Mode::Echo;
    std::set<WORD> m_sessions;
    std::map<WORD, std::vector<std::string>> m_received;
    std::map<WORD, std::vector<DWORD>> m_events;
    std::mutex m_outMu;
    std::map<WORD, std::deque<std::string>> m_outbound;  // waiting for 4103
    std::vector<std::pair<WORD, std::string>> m_held;
    size_t m_receivedCount = 0;
    uint64_t m_receivedBytes = 0;
    std::thread m_thread;
};

}  // namespace sessionpeer
