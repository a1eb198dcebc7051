/*
 * Cuts messages into numbered segments, resends them until the peer acknowledges them, and
 * rebuilds the peer's messages in order. Outgoing data waits in snd_queue, gets its sequence
 * number when ikcp_flush moves it to snd_buf, and leaves there when ikcp_input reads its
 * acknowledgement. Incoming data passes from ikcp_input through rcv_buf, where gaps are waited
 * for, to rcv_queue, where ikcp_recv takes it. ikcp_input sends nothing: it notes the replies in
 * the control block for the next flush. ikcp_flush does nothing before the first ikcp_update, and
 * both work with the time that call stored. Nothing here locks, so calls on one block must not
 * overlap.
 */
#include "kcp/ikcp.h"

#include <algorithm>
#include <cstring>

#include "kcp/kcpwire.h"

namespace {

constexpr int32_t kRtoNoDelay = 30;
constexpr int32_t kRtoMin = 100;
constexpr int32_t kRtoDefault = 200;
constexpr int32_t kRtoMax = 60000;
// Bits of ikcpcb::probe, which may be set together: the next flush sends a window query for the
// first and a window announcement for the second, then clears both.
constexpr uint32_t kAskSend = 1;
constexpr uint32_t kAskTell = 2;
constexpr uint32_t kWndSnd = 32;
constexpr uint32_t kWndRcv = 32;
constexpr uint32_t kMtuDefault = 1400;
constexpr uint32_t kInterval = 100;
constexpr uint32_t kDeadLink = 20;
constexpr uint32_t kThreshInit = 2;
constexpr uint32_t kThreshMin = 2;
constexpr uint32_t kProbeInit = 7000;
constexpr uint32_t kProbeLimit = 120000;
// A segment's frg is one byte that counts down to 0, so a message of 255 fragments is numbered 254
// to 0.
constexpr uint32_t kMaxFragments = 255;

// Signed distance between two wrapping millisecond or sequence counters.
int32_t Diff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

// True while the first message in the receive queue still lacks fragments.
bool HeadIncomplete(const ikcpcb* kcp) {
    // frg is the number of fragments still to follow: a head segment with frg 2 needs three queued
    // segments, so with two the message is incomplete.
    return !kcp->rcv_queue.empty() && kcp->rcv_queue.front().frg + 1u > kcp->rcv_queue.size();
}

// Receive window to advertise. A message longer than the window must still be
// able to complete, or the queue would stay full of its fragments forever:
// while the head message is incomplete, room for its missing fragments is
// always offered.
uint16_t WndUnused(const ikcpcb* kcp) {
    const size_t queued = kcp->rcv_queue.size();
    size_t room = queued < kcp->rcv_wnd ? kcp->rcv_wnd - queued : 0;
    if (HeadIncomplete(kcp)) {
        // With a window of 32, 32 segments queued and a head frg of 39, the message needs 40
        // segments, so 8 are offered instead of 0.
        room = std::max<size_t>(room, kcp->rcv_queue.front().frg + 1u - queued);
    }
    // The head carries the window in 16 bits; a plain cast would turn 65536 into 0, which the peer
    // reads as closed.
    return static_cast<uint16_t>(std::min<size_t>(room, 0xFFFF));
}

// Moves in-order segments from the reassembly buffer to the receive queue.
void MoveReceived(ikcpcb* kcp) {
    while (!kcp->rcv_buf.empty()) {
        KcpSegment& seg = kcp->rcv_buf.front();
        // Stops at the first gap: with rcv_nxt 5 and segments 5, 6 and 8 buffered, 5 and 6 move
        // and rcv_nxt becomes 7. A full queue also stops it, except while the head message lacks
        // fragments, to match what WndUnused advertises.
        if (seg.sn != kcp->rcv_nxt || (kcp->rcv_queue.size() >= kcp->rcv_wnd && !HeadIncomplete(kcp))) {
            break;
        }
        kcp->rcv_queue.push_back(std::move(seg));
        kcp->rcv_buf.pop_front();
        kcp->rcv_nxt++;
    }
}

// Round-trip estimate from one acknowledgement. Wide arithmetic: the echoed
// time comes from the peer and may be far in the past.
void UpdateAck(ikcpcb* kcp, int32_t rtt) {
    // Zero means that no sample has been taken yet, so the first one is used whole, with half of
    // it as the deviation.
    if (kcp->rx_srtt == 0) {
        kcp->rx_srtt = rtt;
        kcp->rx_rttval = rtt / 2;
    } else {
        int64_t delta = static_cast<int64_t>(rtt) - kcp->rx_srtt;
        if (delta < 0) {
            delta = -delta;
        }
        // Smoothed by quarters and eighths: with srtt 100, rttval 50 and a sample of 180, delta is
        // 80, rttval becomes 57 and srtt 110.
        kcp->rx_rttval = static_cast<int32_t>((3 * static_cast<int64_t>(kcp->rx_rttval) + delta) / 4);
        kcp->rx_srtt = static_cast<int32_t>((7 * static_cast<int64_t>(kcp->rx_srtt) + rtt) / 8);
        if (kcp->rx_srtt < 1) {
            kcp->rx_srtt = 1;
        }
    }
    // The margin is at least one interval, because acknowledgements wait for a flush. Continuing
    // the example with interval 100: 110 + max(100, 228) = 338 ms.
    const int64_t rto =
        static_cast<int64_t>(kcp->rx_srtt) + std::max<int64_t>(kcp->interval, 4 * static_cast<int64_t>(kcp->rx_rttval));
    kcp->rx_rto = static_cast<int32_t>(std::clamp<int64_t>(rto, kcp->rx_minrto, kRtoMax));
}

// Sets snd_una to the oldest number in flight, or to snd_nxt when nothing is. It must follow every
// removal from snd_buf, since the send window is measured from snd_una.
void ShrinkBuf(ikcpcb* kcp) { kcp->snd_una = kcp->snd_buf.empty() ? kcp->snd_nxt : kcp->snd_buf.front().sn; }

// Call this before the segment is erased: it takes back the bytes that ikcp_send added to
// unacked_bytes.
void Acknowledged(ikcpcb* kcp, const KcpSegment& seg) { kcp->unacked_bytes -= static_cast<uint32_t>(seg.data.size()); }

// Removes the one segment the peer confirmed. Numbers below snd_una or not yet sent are ignored,
// and because snd_buf is sorted, the search ends at the first larger number, which is how a
// repeated acknowledgement inside the range falls through.
void ParseAck(ikcpcb* kcp, uint32_t sn) {
    if (Diff(sn, kcp->snd_una) < 0 || Diff(sn, kcp->snd_nxt) >= 0) {
        return;
    }
    for (auto it = kcp->snd_buf.begin(); it != kcp->snd_buf.end(); ++it) {
        if (it->sn == sn) {
            Acknowledged(kcp, *it);
            kcp->snd_buf.erase(it);
            break;
        }
        if (Diff(sn, it->sn) < 0) {
            break;
        }
    }
}

// una is the next number the peer waits for, so everything before it has arrived: with 3, 4 and 5
// in flight, una 5 removes 3 and 4 even if their own acknowledgements were lost.
void ParseUna(ikcpcb* kcp, uint32_t una) {
    while (!kcp->snd_buf.empty() && Diff(una, kcp->snd_buf.front().sn) > 0) {
        Acknowledged(kcp, kcp->snd_buf.front());
        kcp->snd_buf.pop_front();
    }
}

// Adds one skip to each segment in flight that is older than sn. With 5 and 6 still in flight, an
// acknowledgement of 7 raises both counts, and ikcp_flush resends a segment once its count reaches
// fastresend.
void ParseFastack(ikcpcb* kcp, uint32_t sn) {
    if (Diff(sn, kcp->snd_una) < 0 || Diff(sn, kcp->snd_nxt) >= 0) {
        return;
    }
    for (KcpSegment& seg : kcp->snd_buf) {
        if (Diff(sn, seg.sn) < 0) {
            break;
        }
        if (sn != seg.sn) {
            seg.fastack++;
        }
    }
}

// Keeps rcv_buf sorted and free of duplicates: 9 goes between 7 and 10. Numbers outside the
// receive window are dropped, which keeps the peer from growing the buffer without limit.
void ParseData(ikcpcb* kcp, KcpSegment&& seg) {
    const uint32_t sn = seg.sn;
    if (Diff(sn, kcp->rcv_nxt + kcp->rcv_wnd) >= 0 || Diff(sn, kcp->rcv_nxt) < 0) {
        return;
    }
    // Find the place from the back: arrivals are mostly in order.
    auto it = kcp->rcv_buf.end();
    while (it != kcp->rcv_buf.begin()) {
        auto prev = std::prev(it);
        if (prev->sn == sn) {
            return;  // duplicate
        }
        if (Diff(sn, prev->sn) > 0) {
            break;
        }
        it = prev;
    }
    kcp->rcv_buf.insert(it, std::move(seg));
    // This segment may have filled the gap that later ones were waiting behind.
    MoveReceived(kcp);
}

// Collects segments into datagrams of at most one MTU.
class DatagramWriter {
public:
    explicit DatagramWriter(ikcpcb* kcp) : m_kcp(kcp) {}
    ~DatagramWriter() { Emit(); }

    // Adds one segment, first sending what is collected if the two together would pass the MTU.
    // mss is the MTU less one head, so a full segment still fits in a datagram of its own.
    void Put(const KcpSegmentHead& head, const std::vector<uint8_t>* payload) {
        const size_t need = kKcpOverhead + (payload ? payload->size() : 0);
        if (m_used + need > m_kcp->mtu) {
            Emit();
        }
        if (m_kcp->buffer.size() < m_used + need) {
            m_kcp->buffer.resize(m_used + need);
        }
        uint8_t* p = EncodeKcpHead(head, m_kcp->buffer.data() + m_used);
        if (payload && !payload->empty()) {
            std::memcpy(p, payload->data(), payload->size());
        }
        m_used += need;
    }

    void Emit() {
        if (m_used > 0 && m_kcp->output) {
            // The buffer is reused for the next datagram, so the output function must copy or send
            // the bytes before it returns.
            m_kcp->output(m_kcp->buffer.data(), static_cast<int>(m_used), m_kcp, m_kcp->user);
        }
        m_used = 0;
    }

private:
    ikcpcb* m_kcp;
    size_t m_used = 0;
};

KcpSegmentHead HeadOf(const KcpSegment& seg) {
    KcpSegmentHead h;
    h.conv = seg.conv;
    h.cmd = seg.cmd;
    h.frg = seg.frg;
    h.wnd = seg.wnd;
    h.ts = seg.ts;
    h.sn = seg.sn;
    h.una = seg.una;
    h.len = static_cast<uint32_t>(seg.data.size());
    return h;
}

}  // namespace

// The peer's window is assumed to be the default until its first segment reports the real one.
ikcpcb::ikcpcb(uint32_t conversation, void* userPointer)
    : conv(conversation),
      mtu(kMtuDefault),
      mss(kMtuDefault - kKcpOverhead),
      ssthresh(kThreshInit),
      rx_rto(kRtoDefault),
      rx_minrto(kRtoMin),
      snd_wnd(kWndSnd),
      rcv_wnd(kWndRcv),
      rmt_wnd(kWndRcv),
      interval(kInterval),
      ts_flush(kInterval),
      dead_link(kDeadLink),
      user(userPointer),
      buffer((kMtuDefault + kKcpOverhead) * 3) {}

KcpPtr ikcp_create(uint32_t conv, void* user) { return std::make_unique<ikcpcb>(conv, user); }

void ikcp_release(KcpPtr& kcp) {
    if (!kcp) {
        return;
    }
    kcp->snd_queue.clear();
    kcp->snd_buf.clear();
    kcp->rcv_buf.clear();
    kcp->rcv_queue.clear();
    kcp->acklist.clear();
    kcp->unacked_bytes = 0;
    kcp.reset();
}

void ikcp_setoutput(ikcpcb* kcp, KcpOutputFn output) { kcp->output = output; }

int ikcp_peeksize(const ikcpcb* kcp) {
    if (kcp->rcv_queue.empty()) {
        return -1;
    }
    const KcpSegment& first = kcp->rcv_queue.front();
    if (first.frg == 0) {
        return static_cast<int>(first.data.size());
    }
    if (kcp->rcv_queue.size() < first.frg + 1u) {
        return -1;
    }
    // Adds up to the fragment with frg 0: sizes 1000, 1000 and 300 with frg 2, 1 and 0 give 2300.
    // In stream mode every frg is 0, so the answer is the size of one segment.
    size_t length = 0;
    for (const KcpSegment& seg : kcp->rcv_queue) {
        length += seg.data.size();
        if (seg.frg == 0) {
            break;
        }
    }
    return static_cast<int>(length);
}

// A failed call removes nothing, so the caller can come back with a larger buffer. A null buffer
// discards the message and still returns its length.
int ikcp_recv(ikcpcb* kcp, uint8_t* buffer, int len) {
    if (kcp->rcv_queue.empty() || len < 0) {
        return -1;
    }
    const int peek = ikcp_peeksize(kcp);
    if (peek < 0) {
        return -2;
    }
    if (peek > len) {
        return -3;
    }
    // Must be read before the queue is drained, to tell a window that reopens from one that was
    // open all along.
    const bool recover = WndUnused(kcp) == 0;
    int total = 0;
    while (!kcp->rcv_queue.empty()) {
        KcpSegment& seg = kcp->rcv_queue.front();
        if (buffer && !seg.data.empty()) {
            std::memcpy(buffer + total, seg.data.data(), seg.data.size());
        }
        total += static_cast<int>(seg.data.size());
        // seg refers to the front element, which the next line destroys, so frg is copied first.
        const uint8_t frg = seg.frg;
        kcp->rcv_queue.pop_front();
        if (frg == 0) {
            break;
        }
    }
    // The freed places may let in-order segments that were held back in rcv_buf move up.
    MoveReceived(kcp);
    // The window was closed: tell the peer at once that it opened again.
    if (recover && WndUnused(kcp) > 0) {
        kcp->probe |= kAskTell;
    }
    return total;
}

// Only queues: sequence numbers are given and data is sent by ikcp_flush. A null buffer queues
// zero bytes of the given length.
int ikcp_send(ikcpcb* kcp, const uint8_t* buffer, int len) {
    if (len < 0) {
        return -1;
    }
    // Stream mode first fills up the last queued segment, which has no number yet and so may still
    // change. With mss 1000, a last segment of 900 and 250 new bytes, 100 are appended and 150 go
    // into a new segment.
    if (kcp->stream != 0) {
        if (!kcp->snd_queue.empty()) {
            KcpSegment& last = kcp->snd_queue.back();
            if (last.data.size() < kcp->mss) {
                const int extend = std::min<int>(len, static_cast<int>(kcp->mss - last.data.size()));
                if (buffer) {
                    last.data.insert(last.data.end(), buffer, buffer + extend);
                    buffer += extend;
                } else {
                    last.data.resize(last.data.size() + extend);
                }
                kcp->unacked_bytes += static_cast<uint32_t>(extend);
                len -= extend;
            }
        }
        if (len <= 0) {
            return 0;
        }
    }
    // With mss 1000, 2500 bytes make 3 segments with frg 2, 1 and 0. In message mode a length of 0
    // still makes one empty segment, so the peer receives an empty message.
    const uint64_t count =
        len <= static_cast<int>(kcp->mss) ? 1 : (static_cast<uint64_t>(len) + kcp->mss - 1) / kcp->mss;
    if (count > kMaxFragments) {
        return -2;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const int size = std::min<int>(len, static_cast<int>(kcp->mss));
        KcpSegment seg;
        if (buffer && size > 0) {
            seg.data.assign(buffer, buffer + size);
            buffer += size;
        } else {
            seg.data.resize(static_cast<size_t>(size));
        }
        seg.frg = kcp->stream == 0 ? static_cast<uint8_t>(count - i - 1) : 0;
        // Counted from acceptance, not from sending, so queued data already weighs on the caller's
        // back-pressure.
        kcp->unacked_bytes += static_cast<uint32_t>(size);
        kcp->snd_queue.push_back(std::move(seg));
        len -= size;
    }
    return 0;
}

int ikcp_input(ikcpcb* kcp, const uint8_t* data, long size) {
    if (data == nullptr || size < static_cast<long>(kKcpOverhead)) {
        return -1;
    }
    // Compared with snd_una at the end, to see whether this datagram acknowledged anything new.
    const uint32_t prevUna = kcp->snd_una;
    bool sawAck = false;
    uint32_t maxack = 0;
    size_t remaining = static_cast<size_t>(size);

    while (remaining >= kKcpOverhead) {
        KcpSegmentHead h;
        DecodeKcpHead(data, remaining, &h);
        if (h.conv != kcp->conv) {
            return -1;
        }
        data += kKcpOverhead;
        remaining -= kKcpOverhead;
        if (h.len > remaining) {
            return -2;
        }
        if (h.cmd != kKcpCmdPush && h.cmd != kKcpCmdAck && h.cmd != kKcpCmdWask && h.cmd != kKcpCmdWins) {
            return -3;
        }

        // Every segment carries the peer's window and una, whatever its command. They are applied
        // first so that ParseAck below checks against the current snd_una.
        kcp->rmt_wnd = h.wnd;
        ParseUna(kcp, h.una);
        ShrinkBuf(kcp);

        if (h.cmd == kKcpCmdAck) {
            // The peer echoes our send time: sent at 1000 with current at 1080 gives a sample of
            // 80 ms. An echo later than current gives no sample.
            if (Diff(kcp->current, h.ts) >= 0) {
                UpdateAck(kcp, Diff(kcp->current, h.ts));
            }
            ParseAck(kcp, h.sn);
            ShrinkBuf(kcp);
            // sawAck marks the first acknowledgement; comparing with the initial 0 would go wrong
            // once sequence numbers pass half their range.
            if (!sawAck || Diff(h.sn, maxack) > 0) {
                maxack = h.sn;
            }
            sawAck = true;
        } else if (h.cmd == kKcpCmdPush) {
            // A segment below rcv_nxt is acknowledged again though its data is dropped, since the
            // peer may be resending because the first acknowledgement was lost. One beyond the
            // window gets no acknowledgement, so the peer keeps it and tries later.
            if (Diff(h.sn, kcp->rcv_nxt + kcp->rcv_wnd) < 0) {
                kcp->acklist.emplace_back(h.sn, h.ts);
                if (Diff(h.sn, kcp->rcv_nxt) >= 0) {
                    KcpSegment seg;
                    seg.conv = h.conv;
                    seg.cmd = h.cmd;
                    seg.frg = h.frg;
                    seg.wnd = h.wnd;
                    seg.ts = h.ts;
                    seg.sn = h.sn;
                    seg.una = h.una;
                    seg.data.assign(data, data + h.len);
                    ParseData(kcp, std::move(seg));
                }
            }
        } else if (h.cmd == kKcpCmdWask) {
            kcp->probe |= kAskTell;
        }
        data += h.len;
        remaining -= h.len;
    }

    // Done once with the highest number, so one datagram adds at most one skip to a segment,
    // however many acknowledgements it holds.
    if (sawAck) {
        ParseFastack(kcp, maxack);
    }

    // Congestion window growth when something new was acknowledged.
    if (Diff(kcp->snd_una, prevUna) > 0 && kcp->cwnd < kcp->rmt_wnd) {
        const uint32_t mss = kcp->mss;
        // Below ssthresh the window grows by a whole segment for each datagram that moves snd_una.
        if (kcp->cwnd < kcp->ssthresh) {
            kcp->cwnd++;
            kcp->incr += mss;
        } else {
            if (kcp->incr < mss) {
                kcp->incr = mss;
            }
            // Above ssthresh, incr gathers fractions of a segment in bytes. With mss 1000, cwnd 4
            // and incr 4000, the steps are 4312, 4605, 4884 and 5150, so the fourth datagram
            // raises cwnd to 5.
            kcp->incr += (mss * mss) / kcp->incr + (mss / 16);
            if ((kcp->cwnd + 1) * mss <= kcp->incr) {
                kcp->cwnd++;
            }
        }
        if (kcp->cwnd > kcp->rmt_wnd) {
            kcp->cwnd = kcp->rmt_wnd;
            kcp->incr = kcp->rmt_wnd * mss;
        }
    }
    return 0;
}

// Writes acknowledgements first, then window messages, then new and due data, packed together into
// datagrams.
void ikcp_flush(ikcpcb* kcp) {
    if (kcp->updated == 0) {
        return;
    }
    const uint32_t current = kcp->current;
    DatagramWriter writer(kcp);

    KcpSegmentHead ctl;
    ctl.conv = kcp->conv;
    ctl.cmd = kKcpCmdAck;
    // One window and una value serves the whole flush, because nothing below changes the receive
    // queues.
    ctl.wnd = WndUnused(kcp);
    ctl.una = kcp->rcv_nxt;

    for (const auto& ack : kcp->acklist) {
        ctl.sn = ack.first;
        ctl.ts = ack.second;
        writer.Put(ctl, nullptr);
    }
    kcp->acklist.clear();
    ctl.sn = 0;
    ctl.ts = 0;

    // The peer's window is closed: ask for it now and then, backing off.
    if (kcp->rmt_wnd == 0) {
        // The first flush that finds the window closed only starts the timer. The first query goes
        // out 7000 ms later, the next 10500 ms after that, then 15750, up to 120000.
        if (kcp->probe_wait == 0) {
            kcp->probe_wait = kProbeInit;
            kcp->ts_probe = current + kcp->probe_wait;
        } else if (Diff(current, kcp->ts_probe) >= 0) {
            if (kcp->probe_wait < kProbeInit) {
                kcp->probe_wait = kProbeInit;
            }
            kcp->probe_wait += kcp->probe_wait / 2;
            if (kcp->probe_wait > kProbeLimit) {
                kcp->probe_wait = kProbeLimit;
            }
            kcp->ts_probe = current + kcp->probe_wait;
            kcp->probe |= kAskSend;
        }
    } else {
        kcp->ts_probe = 0;
        kcp->probe_wait = 0;
    }
    if (kcp->probe & kAskSend) {
        ctl.cmd = kKcpCmdWask;
        writer.Put(ctl, nullptr);
    }
    if (kcp->probe & kAskTell) {
        ctl.cmd = kKcpCmdWins;
        writer.Put(ctl, nullptr);
    }
    kcp->probe = 0;

    // The usable window is the smallest of our own, the peer's and, unless congestion control is
    // off, the congestion window.
    uint32_t cwnd = std::min(kcp->snd_wnd, kcp->rmt_wnd);
    if (kcp->nocwnd == 0) {
        cwnd = std::min(kcp->cwnd, cwnd);
    }
    // With snd_una 10 and a window of 4, numbers up to 13 may be in flight. Numbers are given only
    // here, in queue order, which keeps snd_buf sorted as the acknowledgement code needs.
    while (Diff(kcp->snd_nxt, kcp->snd_una + cwnd) < 0 && !kcp->snd_queue.empty()) {
        KcpSegment seg = std::move(kcp->snd_queue.front());
        kcp->snd_queue.pop_front();
        seg.conv = kcp->conv;
        seg.cmd = kKcpCmdPush;
        seg.wnd = ctl.wnd;
        seg.ts = current;
        seg.sn = kcp->snd_nxt++;
        seg.una = kcp->rcv_nxt;
        seg.resendts = current;
        seg.rto = static_cast<uint32_t>(kcp->rx_rto);
        seg.fastack = 0;
        seg.xmit = 0;
        kcp->snd_buf.push_back(std::move(seg));
    }

    // With fast resend off, the threshold is a count that is not reached in practice.
    const uint32_t resent = kcp->fastresend > 0 ? static_cast<uint32_t>(kcp->fastresend) : 0xFFFFFFFFu;
    // In normal mode the first time-out gets an extra eighth: an rx_rto of 200 waits 225 ms.
    const uint32_t rtomin = kcp->nodelay == 0 ? static_cast<uint32_t>(kcp->rx_rto >> 3) : 0;
    bool lost = false;
    bool change = false;

    for (KcpSegment& seg : kcp->snd_buf) {
        bool needsend = false;
        if (seg.xmit == 0) {
            needsend = true;
            seg.xmit++;
            seg.rto = static_cast<uint32_t>(kcp->rx_rto);
            seg.resendts = current + seg.rto + rtomin;
        } else if (Diff(current, seg.resendts) >= 0) {
            needsend = true;
            seg.xmit++;
            // Each time-out lengthens the next wait: with rx_rto steady at 200 the waits grow to
            // 400 and 600, or with nodelay to 300 and 400.
            seg.rto += kcp->nodelay == 0 ? static_cast<uint32_t>(kcp->rx_rto) : static_cast<uint32_t>(kcp->rx_rto / 2);
            seg.resendts = current + seg.rto;
            lost = true;
        } else if (seg.fastack >= resent) {
            needsend = true;
            seg.xmit++;
            // The count starts over, so another early resend needs new skips; the time-out itself
            // is not lengthened here.
            seg.fastack = 0;
            seg.resendts = current + seg.rto;
            change = true;
        }
        if (needsend) {
            // Refreshed on every transmission, so the echoed time measures this send and the peer
            // gets our latest window and una.
            seg.ts = current;
            seg.wnd = ctl.wnd;
            seg.una = kcp->rcv_nxt;
            writer.Put(HeadOf(seg), &seg.data);
            // Only marks the block: resending goes on, and the caller has to look at state.
            if (seg.xmit >= kcp->dead_link) {
                kcp->state = -1;
            }
        }
    }
    writer.Emit();

    // Skipped segments shrink the window moderately: 20 in flight and a threshold of 2 give
    // ssthresh 10 and cwnd 12.
    if (change) {
        const uint32_t inflight = kcp->snd_nxt - kcp->snd_una;
        kcp->ssthresh = std::max(inflight / 2, kThreshMin);
        kcp->cwnd = kcp->ssthresh + resent;
        kcp->incr = kcp->cwnd * kcp->mss;
    }
    // Comes after the case above so that a time-out, the stronger sign of loss, wins when both
    // happened.
    if (lost) {
        kcp->ssthresh = std::max(cwnd / 2, kThreshMin);
        kcp->cwnd = 1;
        kcp->incr = kcp->mss;
    }
    // cwnd is created as 0, so with congestion control on the first flush moves no data and only
    // opens the window here.
    if (kcp->cwnd < 1) {
        kcp->cwnd = 1;
        kcp->incr = kcp->mss;
    }
}

void ikcp_update(ikcpcb* kcp, uint32_t current) {
    kcp->current = current;
    if (kcp->updated == 0) {
        kcp->updated = 1;
        kcp->ts_flush = current;
    }
    int32_t slap = Diff(current, kcp->ts_flush);
    // A distance of ten seconds or more either way is taken as a clock jump, and the schedule
    // restarts from now.
    if (slap >= 10000 || slap < -10000) {
        kcp->ts_flush = current;
        slap = 0;
    }
    if (slap >= 0) {
        kcp->ts_flush += kcp->interval;
        // Missed flushes are skipped, not made up: with interval 100, ts_flush 1000 and current
        // 1250, 1100 is still past, so the next is 1350.
        if (Diff(current, kcp->ts_flush) >= 0) {
            kcp->ts_flush = current + kcp->interval;
        }
        ikcp_flush(kcp);
    }
}

uint32_t ikcp_check(const ikcpcb* kcp, uint32_t current) {
    if (kcp->updated == 0) {
        return current;
    }
    uint32_t tsFlush = kcp->ts_flush;
    if (Diff(current, tsFlush) >= 10000 || Diff(current, tsFlush) < -10000) {
        tsFlush = current;
    }
    if (Diff(current, tsFlush) >= 0) {
        return current;
    }
    const int32_t tmFlush = Diff(tsFlush, current);
    int32_t tmPacket = 0x7fffffff;
    // The earlier of next flush and next resend counts: at 1000, with a flush at 1080 and a resend
    // at 1030, the answer is 1030. An overdue resend returns current even though ikcp_update will
    // not flush before ts_flush.
    for (const KcpSegment& seg : kcp->snd_buf) {
        const int32_t d = Diff(seg.resendts, current);
        if (d <= 0) {
            return current;
        }
        tmPacket = std::min(tmPacket, d);
    }
    uint32_t minimal = static_cast<uint32_t>(std::min(tmPacket, tmFlush));
    if (minimal >= kcp->interval) {
        minimal = kcp->interval;
    }
    return current + minimal;
}

int ikcp_setmtu(ikcpcb* kcp, int mtu) {
    if (mtu < 50 || mtu < static_cast<int>(kKcpOverhead)) {
        return -1;
    }
    kcp->buffer.assign((static_cast<size_t>(mtu) + kKcpOverhead) * 3, 0);
    kcp->mtu = static_cast<uint32_t>(mtu);
    kcp->mss = kcp->mtu - kKcpOverhead;
    return 0;
}

// Zero or a negative size leaves that window as it is.
int ikcp_wndsize(ikcpcb* kcp, int sndwnd, int rcvwnd) {
    if (sndwnd > 0) {
        kcp->snd_wnd = static_cast<uint32_t>(sndwnd);
    }
    if (rcvwnd > 0) {
        kcp->rcv_wnd = static_cast<uint32_t>(rcvwnd);
    }
    return 0;
}

int ikcp_waitsnd(const ikcpcb* kcp) { return static_cast<int>(kcp->snd_buf.size() + kcp->snd_queue.size()); }

int ikcp_nodelay(ikcpcb* kcp, int nodelay, int interval, int resend, int nc) {
    if (nodelay >= 0) {
        kcp->nodelay = static_cast<uint32_t>(nodelay);
        // Replaces any floor set directly on the block; rx_rto follows only at the next round-trip
        // sample.
        kcp->rx_minrto = nodelay ? kRtoNoDelay : kRtoMin;
    }
    if (interval >= 0) {
        kcp->interval = static_cast<uint32_t>(std::clamp(interval, 10, 5000));
    }
    if (resend >= 0) {
        kcp->fastresend = resend;
    }
    if (nc >= 0) {
        kcp->nocwnd = nc;
    }
    return 0;
}
