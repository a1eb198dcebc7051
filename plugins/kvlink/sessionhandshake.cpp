/*
 * Runs one TCP attempt to its end on the calling worker thread. After the connect call, the thread
 * waits on its own queue for ready notices and drains the socket's records on each one: the
 * connected record triggers sending the request, and data records feed a reassembly buffer until a
 * session response settles the outcome. The caller's result structure collects the socket, local
 * address, response and surplus bytes along the way, and the socket in it is zeroed again unless
 * the attempt is accepted.
 */
#include "kvlink/sessionhandshake.h"

#include "kvlink/networkmsgcallback.h"
#include "platform/threadmsg.h"

namespace {

enum class Decision { None, Accepted, Refused };

// Takes whole packets off the front of `buf`; decides on the first session
// response for this session.
Decision Evaluate(std::string* buf, WORD localSessionId, WORD peerSessionId, SessionHandshakeResult* out) {
    while (buf->size() >= kSessionHeadSize) {
        const BYTE* p = reinterpret_cast<const BYTE*>(buf->data());
        const WORD size = ReadU16BE(p);
        // A size below the head cannot be a packet, and a size of 0 would erase nothing and keep
        // this loop spinning, so the stream is given up.
        if (size < kSessionHeadSize) return Decision::Refused;
        // An incomplete packet stays in the buffer: with 6 of 10 response bytes here, the next
        // data record is appended and parsing starts again at the same front.
        if (buf->size() < size) return Decision::None;
        SessionResponsePacket resp{};
        const bool isResponse = ParseSessionResponse(p, size, &resp) && resp.dstSessionId == localSessionId &&
                                (peerSessionId == 0 || resp.srcSessionId == peerSessionId);
        // Erasing invalidates p, so the packet is parsed first; resp holds plain values and
        // survives this.
        buf->erase(0, size);
        if (!isResponse) continue;
        out->answered = true;
        out->response = resp;
        if (resp.result != kSessionResultAccepted || resp.securityKind > 2) return Decision::Refused;
        // The response itself is already erased, so what moves over is exactly the bytes that
        // followed it.
        out->early.swap(*buf);
        return Decision::Accepted;
    }
    return Decision::None;
}

}  // namespace

int RunTcpSessionHandshake(GRAINLIB::WThread* worker, CGlobalConfig* config, const ServerEndpoint& server,
                           IWMsgBuffer* request, WORD localSessionId, WORD peerSessionId, SessionHandshakeResult* out) {
    IWNetwork* net = config->Network();
    if (!net || !request) return -2;
    const GRAIN_NOTIFY notify = MakeThreadNotify(worker->GetThreadID(), KVLINK_MSG_TCP_READY);
    const DWORD sock = net->TcpConnect(server.address, server.port, &notify, kSessionAttemptTimeoutMs);
    if (sock == 0) return -2;
    net->SetSockUserData(sock, localSessionId);
    out->socket = sock;
    std::string buf;
    Decision decision = Decision::None;
    // Elapsed time is an unsigned difference from this tick, which stays right when the tick
    // counter wraps. The wait below lasts at most 1000 ms, so the deadline is also checked when no
    // message arrives.
    const DWORD start = platform::GetTickCount();
    MSG msg;
    while (decision == Decision::None) {
        const int r = worker->WaitForStopOrMessage(1000, &msg);
        if (r == GRAINLIB::WThread::kStopped) break;
        if (r == GRAINLIB::WThread::kMessage && msg.message == KVLINK_MSG_TCP_READY &&
            static_cast<DWORD>(msg.lParam) == sock) {
            while (GRAIN_MSG* rec = net->GetTcpMessage(sock)) {
                // Once a decision is made, later records of the same drain no longer change it,
                // but each one is still released.
                if (decision == Decision::None) {
                    switch (rec->kind) {
                        case WNET_TCP_CONNECTED:
                            out->answered = true;
                            if (config->Writer().SendMsgBuffer(request, sock, 1, 0, 0) != S_OK)
                                decision = Decision::Refused;
                            break;
                        case WNET_TCP_CONNECT_FAILED:
                        case WNET_TCP_CLOSED:
                            decision = Decision::Refused;
                            break;
                        case WNET_TCP_DATA:
                            out->localIp = rec->localIp;
                            out->localPort = rec->localPort;
                            buf.append(reinterpret_cast<const char*>(rec->data), rec->length);
                            decision = Evaluate(&buf, localSessionId, peerSessionId, out);
                            break;
                        default:
                            break;
                    }
                } else if (decision == Decision::Accepted && rec->kind == WNET_TCP_DATA) {
                    // Data drained after the accepting record is appended behind the bytes left by
                    // the parser, which keeps the stream order.
                    out->early.append(reinterpret_cast<const char*>(rec->data), rec->length);
                }
                net->ReleaseTcpMessage(sock, rec);
            }
        }
        if (platform::GetTickCount() - start >= kSessionAttemptTimeoutMs) break;
    }
    if (decision == Decision::Accepted && worker->WaitForStop(0) != GRAINLIB::WThread::kStopped) return 1;
    // Reached on refusal, time-out, stop, or a stop that met an acceptance. A closed connection or
    // failed send leaves the response unfilled, so its zero destination id does not match a
    // non-zero local id and the result is -2.
    net->CloseTcp(sock);
    out->socket = 0;
    // Only a response that refuses is final; a lost connection may be retried.
    return decision == Decision::Refused && out->response.dstSessionId == localSessionId ? -1 : -2;
}
