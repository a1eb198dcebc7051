// Builds every session packet and sends the control packets. One writer lives
// in the plug-in's global configuration and is shared by all sessions; it
// holds no per-call state, so it may be used from any thread.
//
// Data, session-request and reconnect-request packets are built in a host
// message buffer that the caller sends (SendMsgBuffer) and releases; the other
// packets are built on the stack and sent at once. To send means the TCP send
// of the network service when `tcp` is 1, else its UDP send to ip:port.
// Send results: socket 0 gives E_HANDLE, no network service E_POINTER, and the
// service's codes map to S_OK, E_INVALIDARG, E_PENDING (would block) or E_FAIL.
#pragma once

#include "isessionsecurity.h"
#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"
#include "platform/wintypes.h"

class CMsgWriter {
public:
    using TickSource = DWORD (*)();

    CMsgWriter() = default;
    CMsgWriter(const CMsgWriter&) = delete;
    CMsgWriter& operator=(const CMsgWriter&) = delete;

    // Neither pointer is owned; false when either is null.
    bool Init(IWNetwork* network, IWMsgBufferAllocator* allocator);
    void Uninit();

    // The clock stamped into ping requests (GetTickCount by default).
    void SetTickSource(TickSource tick);

    // Data packet to `dstSessionId` with the payload transformed by
    // `security` (null: as it is). In session type 0 the head carries `seqNum`
    // and the buffer's tag is set to it. Null when no buffer could be had or
    // the cipher failed. A result longer than 65535 bytes must not be sent:
    // its size field cannot hold the length, the caller checks it.
    IWMsgBuffer* MakeSessionData(WORD dstSessionId, WORD seqNum, const ISessionSecurity* security, BYTE sessionType,
                                 const BYTE* data, DWORD length);

    // Session request (type 1) offering security kinds 0, 1 and 2.
    IWMsgBuffer* MakeSessionRequest(WORD appId, WORD srcSessionId, BYTE sessionType);

    // Reconnect request (type 4).
    IWMsgBuffer* MakeReconnectRequest(WORD dstSessionId, WORD appId, WORD srcSessionId, BYTE sessionType,
                                      BYTE securityKind, WORD lastRecvSeqNum);

    HRESULT SendRawData(const BYTE* data, DWORD length, DWORD socket, DWORD tcp, DWORD ip, WORD port);
    // Sends the buffer's data; the buffer is not released.
    HRESULT SendMsgBuffer(IWMsgBuffer* buffer, DWORD socket, DWORD tcp, DWORD ip, WORD port);

    // Session response (type 2). Only the low 4 bits of `result` are written,
    // so -1 and 255 both give 15 (refused).
    HRESULT WriteSessionResponse(WORD dstSessionId, WORD srcSessionId, int result, BYTE securityKind,
                                 WORD lastRecvSeqNum, DWORD socket, DWORD tcp, DWORD ip, WORD port);
    // Active (keep-alive) packet, type 6.
    HRESULT WriteSessionActive(WORD dstSessionId, DWORD socket, DWORD tcp, DWORD ip, WORD port);
    // Bye, type 3, sent once (the session repeats it on UDP).
    HRESULT WriteSessionBye(WORD dstSessionId, DWORD socket, DWORD tcp, DWORD ip, WORD port);
    // Acknowledgement of `ackSeqNum` and every earlier data packet, type 5.
    HRESULT WriteSessionAck(WORD dstSessionId, WORD ackSeqNum, DWORD socket, DWORD tcp, DWORD ip, WORD port);
    // Ping request (type 7) by UDP to ip:port, carrying the target address and
    // the current tick count.
    HRESULT WritePingRequest(DWORD udpSocket, DWORD ip, WORD port);
    // Ping reply (type 8) echoing the two fields of a request.
    HRESULT WritePingReply(DWORD udpSocket, DWORD targetIp, DWORD sendTick, DWORD ip, WORD port);

private:
    HRESULT WriteHeadOnly(BYTE type, WORD dstSessionId, DWORD socket, DWORD tcp, DWORD ip, WORD port);

    IWNetwork* m_network = nullptr;
    IWMsgBufferAllocator* m_allocator = nullptr;
    TickSource m_tick = nullptr;
};
