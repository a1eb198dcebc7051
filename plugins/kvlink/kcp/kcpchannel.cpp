/*
 * Owns one KCP control block, drives it from the channel's clock and hands received messages to a
 * sink. Send and Input only queue data and replies; they leave in a flush made by Update, so the
 * owner must keep calling it, with m_nextUpdate telling when. Without a block, calls do nothing or
 * fail.
 */
#include "kcp/kcpchannel.h"

#include <utility>

CKcpChannel::CKcpChannel(Clock clock) : m_clock(std::move(clock)) {}

CKcpChannel::~CKcpChannel() { Release(); }

uint32_t CKcpChannel::Now() const { return ReadClock(m_clock); }

bool CKcpChannel::Create(void* user, KcpOutputFn output) {
    if (m_kcp) {
        return false;
    }
    m_kcp = ikcp_create(kConversation, user);
    ikcp_setoutput(m_kcp.get(), output);
    ikcp_wndsize(m_kcp.get(), kWindow, kWindow);
    ikcp_nodelay(m_kcp.get(), 1, kUpdateInterval, 2, 1);
    // Must follow ikcp_nodelay, which writes both of these fields itself.
    m_kcp->rx_minrto = kMinRto;
    m_kcp->fastresend = kFastResend;
    m_kcp->stream = 0;
    // The first update starts the block's schedule; until then ikcp_flush does nothing.
    ikcp_update(m_kcp.get(), Now());
    m_nextUpdate = ikcp_check(m_kcp.get(), Now());
    return true;
}

void CKcpChannel::Release() {
    ikcp_release(m_kcp);
    m_nextUpdate = 0;
    m_scratch.clear();
    m_scratch.shrink_to_fit();
}

void CKcpChannel::Update() {
    if (!m_kcp) {
        return;
    }
    for (;;) {
        ikcp_update(m_kcp.get(), Now());
        const uint32_t now = Now();
        m_nextUpdate = ikcp_check(m_kcp.get(), now);
        // The signed difference holds across the clock's wrap: next 5 and now 0xFFFFFFFB give 10.
        if (static_cast<int32_t>(m_nextUpdate - now) > 0) {
            break;
        }
        // A resend falls due between two flush times, but the block flushes
        // only on its own interval: updating again before then does nothing
        // and would spin until the clock gets there.
        if (static_cast<int32_t>(m_kcp->ts_flush - now) > 0) {
            m_nextUpdate = m_kcp->ts_flush;
            break;
        }
    }
}

HRESULT CKcpChannel::Send(const uint8_t* data, uint32_t length) {
    if (!m_kcp || length > 0x7FFFFFFFu) {
        return E_FAIL;
    }
    return ikcp_send(m_kcp.get(), data, static_cast<int>(length)) < 0 ? E_FAIL : S_OK;
}

int CKcpChannel::Input(const uint8_t* data, size_t length, const MessageSink& sink, size_t limit) {
    if (!m_kcp || data == nullptr || length == 0 || length > 0x7FFFFFFF) {
        return 0;
    }
    // The result is not needed: segments ahead of a bad one were processed and may have completed
    // a message.
    ikcp_input(m_kcp.get(), data, static_cast<long>(length));
    return Receive(sink, limit);
}

int CKcpChannel::Receive(const MessageSink& sink, size_t limit) {
    if (!m_kcp || limit == 0) {
        return 0;
    }
    if (m_scratch.size() < kReceiveScratch) {
        m_scratch.resize(kReceiveScratch);
    }
    int delivered = 0;
    while (static_cast<size_t>(delivered) < limit) {
        const int size = ikcp_peeksize(m_kcp.get());
        if (size < 0) {
            break;
        }
        // A peer may send messages larger than the usual scratch; leaving one
        // in the queue would stop every later message for good.
        if (static_cast<size_t>(size) > m_scratch.size()) {
            m_scratch.resize(static_cast<size_t>(size));
        }
        const int got = ikcp_recv(m_kcp.get(), m_scratch.data(), static_cast<int>(m_scratch.size()));
        if (got < 0) {
            break;
        }
        if (got == 0) {
            continue;  // an empty message carries nothing to deliver
        }
        // Counted before the sink answers, since the message has already left the queue. A sink
        // that releases the channel must return false, or the loop would use the freed block.
        ++delivered;
        if (sink && !sink(m_scratch.data(), got)) {
            break;
        }
    }
    // Gives back the memory one oversized message took.
    if (m_scratch.size() > kReceiveScratch) {
        m_scratch.resize(kReceiveScratch);
        m_scratch.shrink_to_fit();
    }
    return delivered;
}

uint32_t CKcpChannel::UnackedBytes() const { return m_kcp ? m_kcp->unacked_bytes : 0; }

bool CKcpChannel::IsBlocked(int32_t limit) const {
    // Compared in 64 bits so that a negative limit blocks; as unsigned, -1 would never block.
    return static_cast<int64_t>(limit) < static_cast<int64_t>(UnackedBytes());
}
