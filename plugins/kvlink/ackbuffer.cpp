#include "ackbuffer.h"

#include "kvtrace.h"

namespace {

// x in [p, q) over 16-bit sequence numbers.
bool InRange(WORD x, WORD p, WORD q) {
    if (p <= q) return p <= x && x < q;
    return x >= p || x < q;
}

constexpr DWORD kRepeatWindow = 15536;

}  // namespace

CAckBuffer::~CAckBuffer() { Clear(); }

bool CAckBuffer::Append(IWMsgBuffer* packet, WORD seqNum, const SendFn& send) {
    const DWORD size = packet->GetDataLength();
    bool sent = false;
    GRAINLIB::WAutoLock lk(&m_lock);
    if (m_unsent.load() > 0) {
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
    const WORD sentEnd = static_cast<WORD>(start + count - m_unsent.load());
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
    while (!m_packets.empty() && InRange(a, m_packets.front()->GetTag(), sentEnd)) {
        IWMsgBuffer* p = m_packets.front();
        m_bytes -= static_cast<LONG>(p->GetDataLength());
        p->Release();
        m_packets.erase(m_packets.begin());
    }
}

void CAckBuffer::ResendUnsent(const SendFn& send) {
    GRAINLIB::WAutoLock lk(&m_lock);
    const LONG count = static_cast<LONG>(m_packets.size());
    if (m_unsent.load() > count) {
        KVTRACE(kSrc, "Program exception,sendfailed value too big,sendfailed = %d,ackbuffersize = %d.\n",
                static_cast<int>(m_unsent.load()), static_cast<int>(count));
        m_unsent = count;
    }
    while (m_unsent.load() > 0) {
        IWMsgBuffer* p = m_packets[static_cast<size_t>(count - m_unsent.load())];
        if (FAILED(send(p))) break;
        --m_unsent;
    }
}

void CAckBuffer::MarkAllUnsent() {
    GRAINLIB::WAutoLock lk(&m_lock);
    m_unsent = static_cast<LONG>(m_packets.size());
}

void CAckBuffer::Clear() {
    GRAINLIB::WAutoLock lk(&m_lock);
    for (IWMsgBuffer* p : m_packets) p->Release();
    m_packets.clear();
    m_bytes = 0;
    m_unsent = 0;
}

size_t CAckBuffer::Count() {
    GRAINLIB::WAutoLock lk(&m_lock);
    return m_packets.size();
}
