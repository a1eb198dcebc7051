// Cuts the session packets of one TCP connection back out of its byte stream.
// A receive record may hold part of a packet, one packet, or several and a
// part; every complete packet is handed to the callback in a buffer of exactly
// its size. Each head is checked before anything is allocated, so a corrupt or
// foreign stream stops at its first bad head.
//
// Used only from the thread that handles the session's TCP receive records; no
// lock.
#pragma once

#include "itcppacketcallback.h"
#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"
#include "platform/wintypes.h"
#include "sessionpacket.h"

class CTcpPacketReader {
public:
    CTcpPacketReader() = default;
    virtual ~CTcpPacketReader();

    CTcpPacketReader(const CTcpPacketReader&) = delete;
    CTcpPacketReader& operator=(const CTcpPacketReader&) = delete;

    // Neither pointer is owned; false when either is null.
    bool Init(IWMsgBufferAllocator* allocator, ITcpPacketCallback* callback);

    // Drops a partly received packet (connection lost or socket changed).
    void Reset();

    // Feeds one receive record. 0 when the stream is unusable (bad head, no
    // memory, not initialised): the caller drops the connection. Otherwise the
    // result of the last OnTcpPacket of this call, or 1 when none was made.
    int ProcessTcpPacket(GRAIN_MSG* record, WORD expectedSessionId);
    // As above; with `keepWith` (the service the record came from), a large
    // packet that lies whole in the record is handed over in place rather
    // than copied, and the record is then handed back to the service by the
    // reader once the last such packet is released: *kept becomes true, and
    // the caller must not hand it back itself.
    int ProcessTcpPacket(GRAIN_MSG* record, WORD expectedSessionId, IWNetwork* keepWith, bool* kept);

    // Packets from this size on are read in place when they can be: below
    // it a copy costs less than the view, and a view keeps its whole record.
    static constexpr DWORD kInPlaceFrom = 16 * 1024;

    // True for a head the session can take: its own destination id, a size
    // of at least 5, version 2 and a known packet type.
    static bool CheckPacketHead(WORD expectedSessionId, WORD dstSessionId, WORD packetSize, BYTE version,
                                BYTE packetType);

private:
    IWMsgBuffer* m_packet = nullptr;  // the packet being collected
    BYTE m_head[kSessionHeadSize] = {};
    int m_headCount = 0;  // head bytes collected, 0 to 5
    WORD m_packetSize = 0;
    WORD m_dstSessionId = 0;
    IWMsgBufferAllocator* m_allocator = nullptr;
    ITcpPacketCallback* m_callback = nullptr;
    DWORD m_lastSocket = 0;
};
