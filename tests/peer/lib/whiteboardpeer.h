// The local whiteboard server: a session manager in accepting mode on a
// loopback TCP port that keeps one whiteboard document per room and keeps
// its participants in step.
//
// - LoginReq: the GUID names the room, the check code must be the user's in
//   that room (both derived from the configuration's whiteboard key);
//   LoginRep 0 accepts, 1 refuses a wrong GUID or check code, 2 a user whose
//   session the server ended.
// - InsertDocNode, ModifyDocNode, DelDocNode and ClearDoc change the room's
//   node tree and are relayed, as received, to the room's other logged-in
//   sessions (never back to their sender).
// - GetDocReq: the whole tree as one element ("WBDoc") whose children are the
//   boards and the selection, in GetDocRep chunks of the configured size.
// - On command: a Bye to a user, or the end of a user's session, after which
//   that user's log-ins to the room are refused.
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

#include "conferencepeerconfig.h"
#include "kvlink/isessionmanager.h"

class TiXmlElement;
struct ISessionManager2;
namespace FRAMEWORKSDK {
struct INonDelegatingUnknown;
}

namespace whiteboardpeer {

struct Options {
    DWORD listenIp = 0x0100007F;  // 127.0.0.1, network order
    WORD port = 0;                // 0: a free port
    // Where the server's records go; empty: none.
    std::function<void(const std::string&)> log;
};

// Message bodies and frames as the whiteboard protocol has them, for the
// server and for tests that speak to it directly.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& body);
bool Unframe(const uint8_t* frame, size_t length, std::vector<uint8_t>* body);

class WhiteboardPeer {
public:
    // `host` is a host object (component factory); one reference is kept.
    WhiteboardPeer(IUnknown* host, const conferencepeer::ConferencePeerConfig& config);
    ~WhiteboardPeer();
    WhiteboardPeer(const WhiteboardPeer&) = delete;
    WhiteboardPeer& operator=(const WhiteboardPeer&) = delete;

    bool Start(const Options& options);
    void Stop();
    WORD Port() const { return m_port; }
    // "TCP:127.0.0.1:<port>"
    std::string AddrLink() const;
    WORD AppId() const { return m_config.whiteboard.appId; }

    // Commands. Each is false when the user has no session in the room.
    bool SendBye(DWORD roomId, DWORD userId);
    bool EndSession(DWORD roomId, DWORD userId);
    void SetChunkSize(DWORD bytes);

    // The room's tree as compact XML.
    std::string Document(DWORD roomId);
    // Users logged in to the room now.
    std::vector<DWORD> LoggedIn(DWORD roomId);
    // GetDocRep chunk sizes sent so far, in order.
    std::vector<size_t> ChunksSent();
    // Waits (at most `ms` of real time) until `pred` holds.
    bool WaitFor(const std::function<bool()>& pred, DWORD ms);

private:
    struct Session {
        DWORD roomId = 0;
        DWORD userId = 0;
        bool loggedIn = false;
    };
    using Outgoing = std::vector<std::pair<WORD, std::vector<uint8_t>>>;

    static HRESULT OnNotify(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved,
                            DWORD userData);
    void Loop();
    void Drain(WORD sessionId);
    // Under m_mu: acts on one body; frames to send go to `out`.
    void HandleBody(WORD sessionId, const std::vector<uint8_t>& frame, std::vector<uint8_t>& body, Outgoing& out);
    void HandleLogin(WORD sessionId, const std::vector<uint8_t>& body, Outgoing& out);
    bool ApplyChange(Session& s, std::vector<uint8_t>& body);
    void Relay(WORD from, DWORD roomId, const std::vector<uint8_t>& frame, Outgoing& out);
    TiXmlElement& Tree(DWORD roomId);
    void SendAll(const Outgoing& out);
    void SendOrQueue(WORD sessionId, const std::vector<uint8_t>& frame);
    void Flush(WORD sessionId);
    void Log(const std::string& line);

    IUnknown* m_host = nullptr;
    conferencepeer::ConferencePeerConfig m_config;
    Options m_options;
    ISessionManager2* m_sm = nullptr;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    WORD m_port = 0;
    DWORD m_listenHandle = 0;
    DWORD m_key = 0;

    std::mutex m_mu;
    std::condition_variable m_cv;
    std::set<WORD> m_notified;
    bool m_stop = false;
    std::map<WORD, Session> m_sessions;
    std::map<DWORD, std::unique_ptr<TiXmlElement>> m_trees;
    std::set<std::pair<DWORD, DWORD>> m_ended;  // (room, user) refused from now on
    std::vector<size_t> m_chunks;
    DWORD m_chunkSize = 40000;
    std::mutex m_outMu;
    std::map<WORD, std::deque<std::vector<uint8_t>>> m_outbound;  // waiting for 4103
    std::thread m_thread;
};

}  // namespace whiteboardpeer
