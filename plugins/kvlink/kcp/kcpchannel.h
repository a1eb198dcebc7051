// The KCP side of one UDP session: a control block with the session's
// settings, the periodic update, sends with the session's results, and whole
// messages taken out of each received datagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "kcp/ikcp.h"
#include "platform/wintypes.h"
#include "tickclock.h"

class CKcpChannel {
public:
    // Every session uses the same conversation; the session head tells them apart.
    static constexpr uint32_t kConversation = 0x72106811;
    static constexpr int kWindow = 128;
    static constexpr int kUpdateInterval = 10;
    static constexpr int kMinRto = 10;
    static constexpr int kFastResend = 1;
    static constexpr size_t kReceiveScratch = 65536;
    // The longest message a peer can receive (its ikcp_recv buffer).
    static constexpr uint32_t kMaxMessage = 65536;

    using Clock = TickClock;
    // One whole received message; false stops taking further messages for now.
    using MessageSink = std::function<bool(const uint8_t* data, int length)>;

    // Without a clock the host's tick count is used.
    explicit CKcpChannel(Clock clock = Clock());
    ~CKcpChannel();
    CKcpChannel(const CKcpChannel&) = delete;
    CKcpChannel& operator=(const CKcpChannel&) = delete;

    // Creates the control block (datagrams go to `output` with `user`) and
    // runs the first update; false when one exists already.
    bool Create(void* user, KcpOutputFn output);
    void Release();
    bool IsCreated() const { return m_kcp != nullptr; }
    ikcpcb* Kcp() const { return m_kcp.get(); }

    // The periodic tick: updates until nothing is due any more and keeps the
    // time of the next due update. A resend due before the block's next flush
    // time waits for it (the update would flush nothing earlier).
    void Update();
    uint32_t NextUpdate() const { return m_nextUpdate; }

    // S_OK when queued (it leaves at the next update), E_FAIL when refused or
    // without a control block.
    HRESULT Send(const uint8_t* data, uint32_t length);

    // Gives one received datagram to KCP and hands every message now complete
    // to `sink`, in order, at most `limit` of them (the rest wait in KCP, whose
    // window then holds the sender back). Returns the number handed over.
    int Input(const uint8_t* data, size_t length, const MessageSink& sink, size_t limit = SIZE_MAX);
    // Hands over complete messages that an earlier Input left waiting.
    int Receive(const MessageSink& sink, size_t limit);
    bool HasMessage() const { return m_kcp && ikcp_peeksize(m_kcp.get()) >= 0; }

    // Bytes accepted by Send that the peer has not acknowledged.
    uint32_t UnackedBytes() const;
    // Back-pressure: the limit is below the unacknowledged bytes.
    bool IsBlocked(int32_t limit) const;

private:
    uint32_t Now() const;

    Clock m_clock;
    KcpPtr m_kcp;
    uint32_t m_nextUpdate = 0;
    std::vector<uint8_t> m_scratch;
};
