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
    // Keeps `packet` as waiting unsent, to go out with others in one send by
    // TakeBatch. True when no batch sender is running yet: the caller starts
    // one (exactly one caller sees true until FinishBatch or TakeBatch ends
    // the run).
    bool AppendDeferred(IWMsgBuffer* packet, WORD seqNum);
    // The oldest unsent packets, as many as fit in `capacity` bytes and
    // `maxPackets`, each with a reference for the caller, who sends them
    // outside the lock and releases them. Returns their number
    // (*generation: the buffer's state), or 0 when nothing waits, which ends
    // the batch sender's run.
    // Starts a batch sender's run for the unsent packets: true when the caller
    // is to run it (something waits and no run is going).
    bool BeginBatch();
    size_t TakeBatch(IWMsgBuffer** out, size_t maxPackets, size_t capacity, DWORD* generation);
    // The batch of TakeBatch went out (`sent`) or not. True when the batch
    // sender goes on with TakeBatch; false ends its run, leaving the unsent
    // packets to ResendUnsent. A buffer marked unsent or cleared meanwhile
    // (a new connection) keeps the run going whatever the result.
    bool FinishBatch(size_t count, DWORD generation, bool sent);
    // The peer has everything up to and including `ackSeqNum`: those packets
    // are dropped. `sessionId` only names the session in the trace records.
    void Acknowledge(WORD ackSeqNum, WORD sessionId);
    // Sends the waiting packets, oldest first, until `send` fails. Nothing
    // while a batch sender runs: it sends them itself.
    void ResendUnsent(const SendFn& send);
    // The connection is new: every packet still kept goes again.
    void MarkAllUnsent();
    // Drops every packet and forgets a batch sender's run.
    void Clear();

    size_t Count();
    // A batch sender runs (lock held by the caller).
    bool IsBatching() const { return m_batching; }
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
    // A batch sender runs; while it does only it sends data packets.
    bool m_batching = false;
    // Changes when the packets or their sent state are reset.
    DWORD m_generation = 0;
};
