// Receiver of the host's socket records, called on a working thread for every
// record it takes. *release starts at 1; a receiver that keeps the record sets
// it to 0 and hands it back itself later. The result is 1, or 0 when the
// socket's records now go to another thread (a raw application claimed it):
// the caller then stops taking them.
#pragma once

#include "nexel32/iwnetwork.h"

struct INetworkMsgCallback {
    virtual int OnUdpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) = 0;
    virtual int OnTcpRecvComplete(DWORD socket, GRAIN_MSG* msg, int* release) = 0;
    // Sends the data packets gathered by a session (see KVLINK_MSG_SEND_BATCH).
    virtual void OnSendBatch(WPARAM /*session*/) {}

protected:
    ~INetworkMsgCallback() = default;
};

// Thread messages by which the host announces a socket's records (the socket
// in lParam): TCP sockets to the first working thread, UDP to the second.
constexpr UINT KVLINK_MSG_TCP_READY = 1125;
constexpr UINT KVLINK_MSG_UDP_READY = 1126;
// A session response handed to a connector or reconnector thread (the record
// in wParam).
constexpr UINT KVLINK_MSG_SESSION_RESPONSE = 1127;
// A session gathered data packets for one send (the session object in
// wParam, its id in lParam); posted to the working thread of its TCP socket.
constexpr UINT KVLINK_MSG_SEND_BATCH = 1128;
