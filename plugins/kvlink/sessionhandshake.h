// One attempt of a connector or reconnector over TCP: connect, send the
// request, read the session response through a reassembly buffer (the
// response may come split, or followed at once by the first data).
#pragma once

#include <string>

#include "base/wthread.h"
#include "kvlink/globalconfig.h"
#include "kvlink/isessionmanager.h"
#include "kvlink/sessionpacket.h"

struct SessionHandshakeResult {
    DWORD socket = 0;
    DWORD localIp = 0;
    WORD localPort = 0;
    SessionResponsePacket response{};
    std::string early;  // bytes after the response in the same read
    bool answered = false;
};

constexpr DWORD kSessionAttemptTimeoutMs = 15000;

// 1 accepted (the socket stays open in out->socket), -1 refused, -2 no answer
// in time, a failure event or a stop request (the socket is closed in both).
// `worker` is the calling thread, whose queue receives the socket's records.
// A non-zero `peerSessionId` ignores responses from another peer session.
int RunTcpSessionHandshake(GRAINLIB::WThread* worker, CGlobalConfig* config, const ServerEndpoint& server,
                           IWMsgBuffer* request, WORD localSessionId, WORD peerSessionId, SessionHandshakeResult* out);
