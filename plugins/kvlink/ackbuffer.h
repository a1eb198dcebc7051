// The acknowledgement and resend buffer of a reliable session over TCP: every
// data packet handed to the connection (or waiting to be), in sequence order,
// until the peer acknowledges it, so that what a lost connection did not
// deliver goes again on the next one. The session's threads share it: each
// operation takes the buffer's lock, and a caller may hold Lock() across
// several operations that must not be interleaved.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "base/wlock.h"
#include "nexel32/imsgbuffer.h"

class CAckBuffer {
public:
    // Hands one packet to the connection; S_OK when it was taken.
    using SendFn = std::function<HRESULT(IWMsgBuffer*)>;

    CAckBuffer() = default;
    ~CAckBuffer();
    CAckBuffer(const CAckBuffer&) = delete;
    CAckBuffer& operator=(const CAckBuffer&) = delete;

    // Keeps `packet` (a reference of its own) under sequence number `seqNum`.
    // It is sent at once only while nothing older waits unsent, so that the
    // peer sees the packets in order; otherwise, or when `send` does not take
    // it, it waits for ResendUnsent. True when it was sent.
    bool Append(IWMsgBuffer* packet, WORD seqNum, const SendFn& send);
    // The peer has everything up to and including `ackSeqNum`: those packets
    // are dropped. `sessionId` only names the session in the trace records.
    void Acknowledge(WORD ackSeqNum, WORD sessionId);
    // Sends the waiting packets, oldest first, until `send` fails.
    void ResendUnsent(const SendFn& send);
    // The connection is new: every packet still kept goes again.
    void MarkAllUnsent();
    // Drops every packet.
    void Clear();

    size_t Count();
    // Bytes kept and packets waiting unsent; readable without the lock.
    LONG Bytes() const { return m_bytes.load(); }
    LONG Unsent() const { return m_unsent.load(); }
    GRAINLIB::WLock* Lock() { return &m_lock; }

private:
    // The records belong to the session that owns the buffer.
    static constexpr char kSrc[] = "sessionmanager/wsession";

    GRAINLIB::WLock m_lock;
    std::vector<IWMsgBuffer*> m_packets;
    std::atomic<LONG> m_bytes{0};
    std::atomic<LONG> m_unsent{0};
};
