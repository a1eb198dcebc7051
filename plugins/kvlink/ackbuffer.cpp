/*
 * Keeps every packet in one vector in sequence order, where the last m_unsent entries wait to be
 * sent and the ones before them have gone out. New packets join at the back, sending moves the
 * boundary towards the back, and an acknowledgement removes packets from the front. Sending is
 * done either by Append and ResendUnsent under the lock, or by a batch run that loops over
 * TakeBatch and FinishBatch and sends between them without it. While m_batching is set the direct
 * senders hold back, so packets keep their order.
 */
#include "ackbuffer.h"

#include <algorithm>

#include "kvtrace.h"

namespace {

// x in [p, q) over 16-bit sequence numbers.
bool InRange(WORD x, WORD p, WORD q) {
    // With p = 65000 and q = 100 the range wraps: 65500 and 50 are inside, 30000 is not. Equal
    // bounds give an empty range.
    if (p <= q) return p <= x && x < q;
    return x >= p || x < q;
}

// How far behind the oldest kept number an acknowledgement is still traced as a repeat; with the
// oldest at 100, that is 50100 up to 99 across the wrap. It affects the trace text only.
constexpr DWORD kRepeatWindow = 15536;

}  // namespace

CAckBuffer::~CAckBuffer() { Clear(); }

bool CAckBuffer::Append(IWMsgBuffer* packet, WORD seqNum, const SendFn& send) {
    const DWORD size = packet->GetDataLength();
    bool sent = false;
    GRAINLIB::WAutoLock lk(&m_lock);
    // A running batch blocks direct sending even when nothing is counted unsent; the run's next
    // TakeBatch picks this packet up.
    if (m_unsent.load() > 0 || m_batching) {
        ++m_unsent;
    } else if (send(packet) == S_OK) {
        sent = true;
    } else {
        ++m_unsent;
    }
    packet->SetTag(seqNum);
    packet->AddRef();
    m_packets.push_back(packet);
    m_bytes += static_cast<LONG>(size);
    return sent;
}

bool CAckBuffer::AppendDeferred(IWMsgBuffer* packet, WORD seqNum) {
    const DWORD size = packet->GetDataLength();
    GRAINLIB::WAutoLock lk(&m_lock);
    ++m_unsent;
    packet->SetTag(seqNum);
    packet->AddRef();
    m_packets.push_back(packet);
    m_bytes += static_cast<LONG>(size);
    // The flag is tested and set under the lock, so two threads appending together cannot both
    // start a sender.
    if (m_batching) return false;
    m_batching = true;
    return true;
}

bool CAckBuffer::BeginBatch() {
    GRAINLIB::WAutoLock lk(&m_lock);
    if (m_batching || m_unsent.load() <= 0) return false;
    m_batching = true;
    return true;
}

// The packets taken stay in the buffer and still count as unsent until FinishBatch reports them,
// so a failed send needs no putting back.
size_t CAckBuffer::TakeBatch(IWMsgBuffer** out, size_t maxPackets, size_t capacity, DWORD* generation) {
    GRAINLIB::WAutoLock lk(&m_lock);
    *generation = m_generation;
    const size_t count = m_packets.size();
    const size_t unsent = std::min(count, static_cast<size_t>(std::max<LONG>(m_unsent.load(), 0)));
    size_t taken = 0;
    size_t used = 0;
    // The unsent tail starts at count - unsent: with 5 packets kept and 3 unsent, the batch begins
    // at index 2.
    for (size_t i = count - unsent; i < count && taken < maxPackets; ++i) {
        IWMsgBuffer* p = m_packets[i];
        const size_t size = p->GetDataLength();
        if (used + size > capacity) break;
        p->AddRef();
        out[taken++] = p;
        used += size;
    }
    // Ending the run under the same lock that AppendDeferred takes means a packet added just
    // afterwards finds no run, and its caller starts one.
    if (taken == 0) m_batching = false;
    return taken;
}

bool CAckBuffer::FinishBatch(size_t count, DWORD generation, bool sent) {
    GRAINLIB::WAutoLock lk(&m_lock);
    // MarkAllUnsent has recounted the packets since this batch was taken. Subtracting the old
    // count now would mark packets as sent that the new connection never carried.
    if (generation != m_generation) return true;
    if (sent) {
        m_unsent -= static_cast<LONG>(count);
        return true;
    }
    m_batching = false;
    return false;
}

void CAckBuffer::Acknowledge(WORD a, WORD sessionId) {
    GRAINLIB::WAutoLock lk(&m_lock);
    if (m_packets.empty()) return;
    const WORD start = m_packets.front()->GetTag();
    const size_t count = m_packets.size();
    if (m_unsent.load() > static_cast<LONG>(count)) {
        KVTRACE(kSrc, "Program exception:  session : %d AckBuffserSize : %d, SendFailed : %d.\n", sessionId,
                static_cast<int>(count), static_cast<int>(m_unsent.load()));
        m_unsent = static_cast<LONG>(count);
    }
    // One past the last sent number, which relies on consecutive tags: front 65534, 5 kept and 1
    // unsent give 65538, cut to 2, so 65534, 65535, 0 and 1 were sent.
    const WORD sentEnd = static_cast<WORD>(start + count - m_unsent.load());
    // Both branches only trace. A number outside the sent range also fails the loop's first test
    // below, so nothing is dropped for it.
    if (InRange(a, static_cast<WORD>(start - kRepeatWindow), start)) {
        KVTRACE(kSrc,
                "session : %d receive repeat ack seq num : %d, start seq num : %d,  AckBuffserSize : %d, "
                "\t\t\t\tSendFailed : %d.\n",
                sessionId, a, start, static_cast<int>(count), static_cast<int>(m_unsent.load()));
    } else if (!InRange(a, start, sentEnd)) {
        KVTRACE(kSrc,
                "session : %d Invalid ack seq num : %d, start seq num : %d,  AckBuffserSize : %d, SendFailed : "
                "\t\t\t\t\t%d.\n",
                sessionId, a, start, static_cast<int>(count), static_cast<int>(m_unsent.load()));
    }
    // Stop at the last packet actually sent: an unsent packet cannot
    // have been received, and dropping it on a confused or forged
    // acknowledgement would lose it for good, since only packets still
    // in this buffer are ever resent.
    // One erase for the whole acknowledged run: a cumulative acknowledgement
    // often covers hundreds of packets.
    size_t done = 0;
    // With tags 10 to 14, sentEnd 14 and a = 12, the packets 10, 11 and 12 go, and 13 stops the
    // loop because 12 lies before it.
    while (done < m_packets.size() && InRange(a, m_packets[done]->GetTag(), sentEnd)) {
        IWMsgBuffer* p = m_packets[done];
        m_bytes -= static_cast<LONG>(p->GetDataLength());
        p->Release();
        ++done;
    }
    m_packets.erase(m_packets.begin(), m_packets.begin() + static_cast<long>(done));
}

void CAckBuffer::ResendUnsent(const SendFn& send) {
    GRAINLIB::WAutoLock lk(&m_lock);
    if (m_batching) return;
    const LONG count = static_cast<LONG>(m_packets.size());
    if (m_unsent.load() > count) {
        KVTRACE(kSrc, "Program exception,sendfailed value too big,sendfailed = %d,ackbuffersize = %d.\n",
                static_cast<int>(m_unsent.load()), static_cast<int>(count));
        m_unsent = count;
    }
    while (m_unsent.load() > 0) {
        // The oldest unsent packet; as m_unsent falls the index moves forward, so 5 kept and 3
        // unsent sends indexes 2, 3 and 4. A failure leaves the rest counted for the next call.
        IWMsgBuffer* p = m_packets[static_cast<size_t>(count - m_unsent.load())];
        if (FAILED(send(p))) break;
        --m_unsent;
    }
}

// m_batching is left alone: a running sender carries on, and its next TakeBatch starts again from
// the oldest packet.
void CAckBuffer::MarkAllUnsent() {
    GRAINLIB::WAutoLock lk(&m_lock);
    m_unsent = static_cast<LONG>(m_packets.size());
    ++m_generation;
}

void CAckBuffer::Clear() {
    GRAINLIB::WAutoLock lk(&m_lock);
    for (IWMsgBuffer* p : m_packets) p->Release();
    m_packets.clear();
    m_bytes = 0;
    m_unsent = 0;
    m_batching = false;
    ++m_generation;
}

size_t CAckBuffer::Count() {
    GRAINLIB::WAutoLock lk(&m_lock);
    return m_packets.size();
}
