// KCP: ARQ over datagrams (segments numbered, acknowledged one by one and
// cumulatively, retransmitted on time-out or after later segments were
// acknowledged, with send and receive windows). Wire format in kcpwire.h.
//
// The control block is driven from outside: ikcp_update with the current time
// in milliseconds flushes what is due through the output function;
// ikcp_check says when the next update is needed; ikcp_input takes one
// received datagram; ikcp_send queues a message; ikcp_recv takes the next
// whole message (message mode) or the next bytes (stream mode).
//
// Besides the usual state the block counts the bytes accepted by ikcp_send
// that the peer has not acknowledged yet (`unacked_bytes`), for the sender's
// back-pressure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

struct ikcpcb;

// Called with each datagram to send (at most one MTU); the result is ignored.
// It must not call back into the same control block.
using KcpOutputFn = int (*)(const uint8_t* buf, int len, ikcpcb* kcp, void* user);

struct KcpSegment {
    uint32_t conv = 0;
    uint8_t cmd = 0;
    uint8_t frg = 0;
    uint16_t wnd = 0;
    uint32_t ts = 0;
    uint32_t sn = 0;
    uint32_t una = 0;
    uint32_t resendts = 0;  // when the segment is resent unless acknowledged before
    uint32_t rto = 0;
    uint32_t fastack = 0;  // acknowledgements of later segments seen since the last send
    uint32_t xmit = 0;     // transmissions so far
    std::vector<uint8_t> data;
};

struct ikcpcb {
    ikcpcb(uint32_t conversation, void* userPointer);

    uint32_t conv;
    uint32_t mtu;
    uint32_t mss;
    int32_t state = 0;  // -1 once a segment reached dead_link transmissions
    uint32_t snd_una = 0;
    uint32_t snd_nxt = 0;
    uint32_t rcv_nxt = 0;
    uint32_t ssthresh;
    int32_t rx_rttval = 0;
    int32_t rx_srtt = 0;
    int32_t rx_rto;
    int32_t rx_minrto;
    uint32_t snd_wnd;
    uint32_t rcv_wnd;
    uint32_t rmt_wnd;
    uint32_t cwnd = 0;
    uint32_t probe = 0;
    uint32_t current = 0;
    uint32_t interval;
    uint32_t ts_flush;
    uint32_t nodelay = 0;
    uint32_t updated = 0;
    uint32_t ts_probe = 0;
    uint32_t probe_wait = 0;
    uint32_t dead_link;
    uint32_t incr = 0;
    int fastresend = 0;
    int nocwnd = 0;
    int stream = 0;
    void* user;
    KcpOutputFn output = nullptr;
    uint32_t unacked_bytes = 0;

    std::deque<KcpSegment> snd_queue;                    // accepted, not yet in the window
    std::deque<KcpSegment> snd_buf;                      // sent, awaiting acknowledgement
    std::deque<KcpSegment> rcv_buf;                      // arrived out of order
    std::deque<KcpSegment> rcv_queue;                    // in order, waiting for ikcp_recv
    std::vector<std::pair<uint32_t, uint32_t>> acklist;  // (sn, ts) to acknowledge at the next flush
    std::vector<uint8_t> buffer;                         // datagram being assembled by ikcp_flush
};

using KcpPtr = std::unique_ptr<ikcpcb>;

// A control block with the defaults: MTU 1400, windows 32/32, interval 100 ms,
// minimum RTO 100 ms, message mode, dead link after 20 transmissions.
KcpPtr ikcp_create(uint32_t conv, void* user);
// Drops every queued segment, zeroes the unacknowledged count and frees the block.
void ikcp_release(KcpPtr& kcp);

void ikcp_setoutput(ikcpcb* kcp, KcpOutputFn output);

// Copies the next whole message into `buffer` and returns its length; -1 when
// nothing is queued, -2 while the first message is incomplete, -3 when it
// does not fit in `len` bytes.
int ikcp_recv(ikcpcb* kcp, uint8_t* buffer, int len);
// Queues `len` bytes; 0 when queued, -1 for a negative length, -2 when the
// message would need more than 255 fragments.
int ikcp_send(ikcpcb* kcp, const uint8_t* buffer, int len);

void ikcp_update(ikcpcb* kcp, uint32_t current);
uint32_t ikcp_check(const ikcpcb* kcp, uint32_t current);
// 0 when the whole datagram was taken; -1 too short or another conversation,
// -2 a payload length beyond the datagram, -3 an unknown command. Segments
// before a bad one have been processed.
int ikcp_input(ikcpcb* kcp, const uint8_t* data, long size);
void ikcp_flush(ikcpcb* kcp);

// Length of the next whole message, or -1 when none is complete.
int ikcp_peeksize(const ikcpcb* kcp);
int ikcp_setmtu(ikcpcb* kcp, int mtu);
int ikcp_wndsize(ikcpcb* kcp, int sndwnd, int rcvwnd);
// Segments waiting to be sent or acknowledged.
int ikcp_waitsnd(const ikcpcb* kcp);
// nodelay: 0 normal, 1 quicker RTO; interval: update period in ms (10..5000);
// resend: acknowledgements that skip a segment before it is resent at once
// (0 never); nc: 1 turns congestion control off. Negative leaves a value.
int ikcp_nodelay(ikcpcb* kcp, int nodelay, int interval, int resend, int nc);
