// Receiver of the whole packets that CTcpPacketReader cuts out of a TCP stream.
#pragma once

#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"
#include "platform/wintypes.h"

class ITcpPacketCallback {
public:
    // One complete packet of `packet->GetDataLength()` bytes, head included.
    // The buffer belongs to the reader, which releases it after the call; keep
    // the data by adding a reference. `record` is the receive record the last
    // bytes came in. Return 0 for a packet that could not be accepted.
    virtual int OnTcpPacket(WORD dstSessionId, GRAIN_MSG* record, IWMsgBuffer* packet, WORD expectedSessionId) = 0;

protected:
    virtual ~ITcpPacketCallback() = default;
};
