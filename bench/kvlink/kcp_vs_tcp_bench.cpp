// KCP against TCP for session data over one simulated link: 20 ms each way
// and 5% of the datagrams lost in both directions, on a simulated clock.
//
// The KCP path is the session's: KCP with the session's settings, every
// datagram carried as the payload of a session data packet. The TCP path
// carries the same session data packets in a byte stream that a small TCP
// model (NewReno: slow start, congestion avoidance, fast retransmit and
// recovery, retransmission time-out of at least 200 ms with back-off,
// cumulative acknowledgements, in-order delivery) moves over the same link;
// the receiver cuts the packets out of the stream with the session's packet
// reader.
//
// Throughput: the sender keeps its queue full for 20 simulated seconds.
// Delivery delay: one 1200-byte message every 20 ms for 20 seconds, from
// SendData to delivery; the 99th percentile is reported. Both paths are
// printed side by side with the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../../tests/kvlink/fakenetwork.h"
#include "../../tests/kvlink/heapmsgbuffer.h"
#include "../../tests/kvlink/kcp_simlink.h"
#include "kcp/kcpchannel.h"
#include "msgwriter.h"
#include "sessionpacket.h"
#include "tcppacketreader.h"

namespace {

constexpr uint32_t kOneWayMs = 20;
constexpr double kLoss = 0.05;
// The clock starts at 1, so a paced run sends at 20, 40, ... 19,980 ms: 999 messages.
constexpr uint32_t kRunMs = 20000;
constexpr uint32_t kDrainMs = 20000;  // delay runs: time left for the last messages
constexpr size_t kMessageSize = 1200;
constexpr uint32_t kPaceMs = 20;
constexpr WORD kSessionId = 9;

// Equal minimum and maximum delay take the jitter out, which leaves loss as the difference between
// one datagram and the next.
KcpLinkProfile Profile() {
    KcpLinkProfile p;
    p.loss = kLoss;
    p.minDelay = kOneWayMs;
    p.maxDelay = kOneWayMs;
    return p;
}

// A message carries its number and its send time in its first 8 bytes.
std::string Message(uint32_t number, uint32_t sentAt) {
    std::string m(kMessageSize, 'm');
    std::memcpy(&m[0], &number, 4);
    std::memcpy(&m[4], &sentAt, 4);
    return m;
}

struct Outcome {
    uint64_t deliveredBytes = 0;
    std::vector<uint32_t> delays;
    // Counts message bytes without packet headers, so both paths are measured by the same
    // yardstick. A message too short to hold its send time adds bytes but no delay.
    void Deliver(const BYTE* data, DWORD length, uint32_t now) {
        deliveredBytes += length;
        if (length < 8) return;
        uint32_t sentAt;
        std::memcpy(&sentAt, data + 4, 4);
        delays.push_back(now - sentAt);
    }
    // Sorts the delays in place, and the delay benchmark relies on that when it reads the median
    // afterwards. With 999 delays the index is 999 * 99 / 100 = 989, the tenth largest.
    double P99() {
        if (delays.empty()) return 0;
        std::sort(delays.begin(), delays.end());
        return delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    }
};

// Session data packets of type 0 around payloads, as a session builds them.
class PacketMaker {
public:
    PacketMaker() { m_writer.Init(&m_network, &m_allocator); }
    std::string Make(const void* data, size_t length) {
        // The bytes are copied into a string before the buffer is released, so the result does not
        // depend on the allocator. The WORD sequence number wraps to 0 after 65,535.
        IWMsgBuffer* b = m_writer.MakeSessionData(kSessionId, m_seq++, nullptr, 0, static_cast<const BYTE*>(data),
                                                  static_cast<DWORD>(length));
        std::string out(reinterpret_cast<const char*>(b->GetData()), b->GetDataLength());
        b->Release();
        return out;
    }
    HeapMsgBufferAllocator& Allocator() { return m_allocator; }

private:
    // The writer holds pointers to the network and the allocator, so they are declared first and
    // thus destroyed after it.
    FakeNetwork m_network;
    HeapMsgBufferAllocator m_allocator;
    CMsgWriter m_writer;
    WORD m_seq = 0;
};

// ---- KCP ----

struct KcpEnd {
    CKcpChannel channel;
    KcpSimLink* out = nullptr;
    PacketMaker* maker = nullptr;
    explicit KcpEnd(const uint32_t* now) : channel([now] { return *now; }) {}
    // KCP hands back the user pointer given to Create, which is this end. Wrapping the datagram
    // here puts the session header on the link too, as on the TCP path.
    static int Output(const uint8_t* buf, int len, ikcpcb*, void* user) {
        auto* self = static_cast<KcpEnd*>(user);
        const std::string packet = self->maker->Make(buf, static_cast<size_t>(len));
        self->out->Send(reinterpret_cast<const uint8_t*>(packet.data()), static_cast<int>(packet.size()));
        return 0;
    }
    // One session data packet from the link.
    void Input(const uint8_t* data, size_t size, Outcome* outcome, uint32_t now) {
        SessionDataPacket p;
        if (!ParseSessionData(data, static_cast<DWORD>(size), 0, &p)) return;
        // Messages flow one way only. The sending end passes a null outcome, since what comes back
        // to it serves KCP's own acknowledgements.
        channel.Input(p.payload, p.payloadLength, [&](const uint8_t* m, int n) {
            if (outcome) outcome->Deliver(m, static_cast<DWORD>(n), now);
            return true;
        });
    }
};

Outcome RunKcp(bool bulk, uint32_t seed) {
    uint32_t now = 1;
    PacketMaker maker;
    // The two directions get different seeds so that they do not lose the same datagrams in step.
    // RunTcp derives its seeds in the same way.
    KcpSimLink ab(Profile(), seed, &now), ba(Profile(), seed ^ 0x5bd1e995u, &now);
    KcpEnd a(&now), b(&now);
    // Link and maker must be set before the channel can send, because Output uses both unchecked.
    // The ends must also stay where they are, as Create keeps their addresses as the user pointer.
    a.out = &ab;
    b.out = &ba;
    a.maker = b.maker = &maker;
    a.channel.Create(&a, &KcpEnd::Output);
    b.channel.Create(&b, &KcpEnd::Output);
    Outcome outcome;
    uint32_t number = 0;
    const uint32_t end = kRunMs + (bulk ? 0 : kDrainMs);
    for (; now < end; ++now) {
        if (now < kRunMs) {
            if (bulk) {
                // ikcp_waitsnd counts segments both queued and not yet acknowledged. Holding two
                // windows' worth keeps the send window from running dry between two ticks.
                while (ikcp_waitsnd(a.channel.Kcp()) < 2 * CKcpChannel::kWindow) {
                    const std::string m = Message(number++, now);
                    a.channel.Send(reinterpret_cast<const uint8_t*>(m.data()), static_cast<uint32_t>(m.size()));
                }
            } else if (now % kPaceMs == 0) {
                const std::string m = Message(number++, now);
                a.channel.Send(reinterpret_cast<const uint8_t*>(m.data()), static_cast<uint32_t>(m.size()));
            }
        }
        // Arrivals go in before the updates, so acknowledgements and newly opened window space can
        // be acted on within the same millisecond.
        ab.DeliverDue([&](const uint8_t* d, size_t n) { b.Input(d, n, &outcome, now); });
        ba.DeliverDue([&](const uint8_t* d, size_t n) { a.Input(d, n, nullptr, now); });
        a.channel.Update();
        b.channel.Update();
        // A paced run ends as soon as the last message is in; otherwise it stops at 40,000 ms.
        if (!bulk && now >= kRunMs && outcome.delays.size() == number) break;
    }
    return outcome;
}

// ---- TCP model ----

constexpr uint32_t kMss = 1448;
constexpr uint32_t kMinRto = 200;
constexpr uint32_t kMaxRto = 60000;

// Segment on the link: kind (1 data, 2 ack), seq, ack, then the data.
std::string Segment(uint8_t kind, uint32_t seq, uint32_t ack, const char* data, size_t n) {
    // Nine header bytes: kind at 0, sequence number at 1, acknowledgement at 5, data from 9.
    // RunTcp reads the fields at these same offsets.
    std::string s(9, '\0');
    s[0] = static_cast<char>(kind);
    std::memcpy(&s[1], &seq, 4);
    std::memcpy(&s[5], &ack, 4);
    s.append(data, n);
    return s;
}

// Sequence numbers count bytes from 0. Between calls m_base equals m_una, the oldest
// unacknowledged byte, and m_nxt lies between it and the end of the buffer. Bytes stay buffered
// until acknowledged, so they can be sent again.
class TcpSender {
public:
    TcpSender(KcpSimLink* link, const uint32_t* now) : m_link(link), m_now(now) {}

    void Write(const std::string& bytes) { m_buffer += bytes; }
    size_t Unsent() const { return m_base + m_buffer.size() - m_nxt; }

    void OnAck(uint32_t ack) {
        if (ack <= m_una) {
            // The third duplicate signals a loss. With 28,960 bytes in flight the threshold
            // becomes 14,480 and the window 14,480 + 3 * 1448 = 18,824, the three extra segments
            // being those that have left the link. The m_recovery test keeps one loss episode from
            // halving the window twice.
            if (ack == m_una && m_nxt > m_una && ++m_dupAcks == 3 && !m_recovery) {
                m_ssthresh = std::max<uint32_t>((m_nxt - m_una) / 2, 2 * kMss);
                m_cwnd = m_ssthresh + 3 * kMss;
                m_recovery = true;
                // Recovery lasts until everything sent up to this point is acknowledged; an
                // acknowledgement below it reveals another hole.
                m_recover = m_nxt;
                Transmit(m_una);
            } else if (m_recovery && m_dupAcks > 3) {
                m_cwnd += kMss;
            }
            return;
        }
        // New data acknowledged.
        if (m_timing && ack > m_timedSeq) {
            Sample(*m_now - m_timedAt);
            m_timing = false;
        }
        const uint32_t acked = ack - m_una;
        m_una = ack;
        // After a time-out the receiver may acknowledge past what was resent.
        if (m_nxt < m_una) m_nxt = m_una;
        m_dupAcks = 0;
        m_backoff = 1;
        // The erase needs the old m_base to know how many bytes to drop, so m_base moves only
        // afterwards.
        m_buffer.erase(0, m_una - m_base);
        m_base = m_una;
        if (m_recovery) {
            if (ack >= m_recover) {
                m_recovery = false;
                m_cwnd = m_ssthresh;
            } else {
                Transmit(m_una);  // partial acknowledgement: the next hole
                // Takes off what has left the link and allows one new segment: 18,824 with 2,896
                // acknowledged gives 17,376. The test keeps the unsigned subtraction from
                // wrapping.
                m_cwnd = m_cwnd > acked ? m_cwnd - acked + kMss : kMss;
            }
        } else if (m_cwnd < m_ssthresh) {
            m_cwnd += std::min(acked, kMss);
        } else {
            // Adds about one segment per round trip: at a window of 14,480 each acknowledgement
            // adds 2,096,704 / 14,480 = 144 bytes. The minimum of 1 keeps a very large window
            // growing.
            m_cwnd += std::max<uint32_t>(1, kMss * kMss / m_cwnd);
        }
        m_rtoAt = m_una < m_nxt ? *m_now + Rto() : 0;
    }

    void Tick() {
        // A deadline of 0 means the timer is off. After a time-out the window is one segment, so
        // the loop below resends just the first one, and Transmit then restarts the timer with the
        // doubled time-out. The running measurement is dropped because an acknowledgement could
        // belong to either copy.
        if (m_rtoAt && static_cast<int32_t>(*m_now - m_rtoAt) >= 0 && m_una < m_nxt) {
            m_ssthresh = std::max<uint32_t>((m_nxt - m_una) / 2, 2 * kMss);
            m_cwnd = kMss;
            m_recovery = false;
            m_dupAcks = 0;
            m_timing = false;
            m_backoff = std::min<uint32_t>(m_backoff * 2, 64);
            m_nxt = m_una;  // go back
        }
        // Asks for room for a full segment even when the remaining data is shorter. One segment at
        // a time is timed for the round trip.
        while (m_nxt < m_base + m_buffer.size() && m_nxt - m_una + kMss <= m_cwnd) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kMss, m_base + m_buffer.size() - m_nxt));
            Transmit(m_nxt, n);
            if (!m_timing) {
                m_timing = true;
                m_timedSeq = m_nxt;
                m_timedAt = *m_now;
            }
            m_nxt += n;
        }
    }

private:
    // Cuts the length to what is buffered; seq must not lie below m_base. Sending the oldest
    // unacknowledged byte restarts the timer, while later segments only start it if it is off.
    void Transmit(uint32_t seq, uint32_t n = kMss) {
        n = static_cast<uint32_t>(std::min<size_t>(n, m_base + m_buffer.size() - seq));
        if (n == 0) return;
        const std::string s = Segment(1, seq, 0, m_buffer.data() + (seq - m_base), n);
        m_link->Send(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
        if (!m_rtoAt || seq == m_una) m_rtoAt = *m_now + Rto();
    }
    // The variance uses the old average, so it is updated first. Samples of 40 and then 48 ms give
    // 40 and 20, then a variance of (60 + 8) / 4 = 17 and an average of (280 + 48) / 8 = 41.
    void Sample(uint32_t rtt) {
        if (m_srtt == 0) {
            m_srtt = rtt;
            m_rttvar = rtt / 2;
        } else {
            const uint32_t diff = m_srtt > rtt ? m_srtt - rtt : rtt - m_srtt;
            m_rttvar = (3 * m_rttvar + diff) / 4;
            m_srtt = (7 * m_srtt + rtt) / 8;
        }
    }
    // Without a sample the base is one second. An average of 40 and a variance of 20 give 120 ms,
    // raised to the minimum of 200; the largest back-off, 64, makes that 12,800 ms.
    uint32_t Rto() const {
        const uint32_t base = m_srtt == 0 ? 1000 : std::max(kMinRto, m_srtt + 4 * m_rttvar);
        return std::min(kMaxRto, base * m_backoff);
    }

    KcpSimLink* m_link;
    const uint32_t* m_now;
    std::string m_buffer;  // bytes from m_base on
    uint32_t m_base = 0, m_una = 0, m_nxt = 0;
    // Starts with ten segments, and with a threshold so high that slow start runs until the first
    // loss.
    uint32_t m_cwnd = 10 * kMss, m_ssthresh = 1u << 30;
    uint32_t m_dupAcks = 0;
    bool m_recovery = false;
    uint32_t m_recover = 0;
    uint32_t m_rtoAt = 0, m_backoff = 1;
    uint32_t m_srtt = 0, m_rttvar = 0;
    bool m_timing = false;
    uint32_t m_timedSeq = 0, m_timedAt = 0;
};

class TcpReceiver : public ITcpPacketCallback {
public:
    TcpReceiver(KcpSimLink* link, IWMsgBufferAllocator* allocator) : m_link(link) { m_reader.Init(allocator, this); }

    void OnSegment(uint32_t seq, const char* data, size_t n, Outcome* outcome, uint32_t now) {
        // The packet callback has no parameter for these, so they are stored before any data is
        // fed to the reader.
        m_outcome = outcome;
        m_now = now;
        // Handles a segment that reaches past m_nxt but may begin before it. With m_nxt at 2000, a
        // segment of bytes 1448 to 2895 has its first 552 bytes skipped and the other 896 fed.
        if (seq + n > m_nxt && seq <= m_nxt) {
            Feed(data + (m_nxt - seq), seq + n - m_nxt);
            // Feeding moves m_nxt, which may make the next held segment fit as well. The map is
            // ordered by sequence number, so the loop can stop at the first gap; segments already
            // covered are just dropped.
            for (auto it = m_held.begin(); it != m_held.end() && it->first <= m_nxt;) {
                const uint32_t s = it->first;
                const std::string& d = it->second;
                if (s + d.size() > m_nxt) Feed(d.data() + (m_nxt - s), s + d.size() - m_nxt);
                it = m_held.erase(it);
            }
        } else if (seq > m_nxt) {
            m_held.emplace(seq, std::string(data, n));
        }
        // Sent for duplicates and out-of-order segments too. These repeated acknowledgements are
        // what the sender counts to detect a loss.
        const std::string ack = Segment(2, 0, m_nxt, nullptr, 0);
        m_link->Send(reinterpret_cast<const uint8_t*>(ack.data()), static_cast<int>(ack.size()));
    }

    // Runs once the reader has a whole packet, so the delay includes the wait for earlier bytes
    // that were lost.
    int OnTcpPacket(WORD, GRAIN_MSG*, IWMsgBuffer* packet, WORD) override {
        SessionDataPacket p;
        if (ParseSessionData(packet->GetData(), packet->GetDataLength(), 0, &p))
            m_outcome->Deliver(p.payload, p.payloadLength, m_now);
        return 1;
    }

private:
    // Presents the bytes to the reader as a receive record for one socket. Callers must pass them
    // in order and without gaps, since the reader sees a plain stream and m_nxt simply advances by
    // the length.
    void Feed(const char* data, size_t n) {
        m_nxt += static_cast<uint32_t>(n);
        GRAIN_MSG record{};
        record.kind = WNET_TCP_DATA;
        record.socket = 1;
        record.data = reinterpret_cast<BYTE*>(const_cast<char*>(data));
        record.length = static_cast<DWORD>(n);
        m_reader.ProcessTcpPacket(&record, kSessionId);
    }

    KcpSimLink* m_link;
    CTcpPacketReader m_reader;
    uint32_t m_nxt = 0;
    std::map<uint32_t, std::string> m_held;
    Outcome* m_outcome = nullptr;
    uint32_t m_now = 0;
};

Outcome RunTcp(bool bulk, uint32_t seed) {
    uint32_t now = 1;
    PacketMaker maker;
    KcpSimLink ab(Profile(), seed, &now), ba(Profile(), seed ^ 0x5bd1e995u, &now);
    TcpSender sender(&ab, &now);
    TcpReceiver receiver(&ba, &maker.Allocator());
    Outcome outcome;
    uint32_t number = 0;
    const uint32_t end = kRunMs + (bulk ? 0 : kDrainMs);
    for (; now < end; ++now) {
        if (now < kRunMs) {
            if (bulk) {
                // Keeps 256 KiB waiting so that the congestion window, not a lack of data, limits
                // the rate.
                while (sender.Unsent() < 256 * 1024) {
                    const std::string m = Message(number++, now);
                    sender.Write(maker.Make(m.data(), m.size()));
                }
            } else if (now % kPaceMs == 0) {
                const std::string m = Message(number++, now);
                sender.Write(maker.Make(m.data(), m.size()));
            }
        }
        ab.DeliverDue([&](const uint8_t* d, size_t n) {
            uint32_t seq;
            std::memcpy(&seq, d + 1, 4);
            receiver.OnSegment(seq, reinterpret_cast<const char*>(d) + 9, n - 9, &outcome, now);
        });
        // Acknowledgements are handled before Tick, so the window they open is used in the same
        // millisecond.
        ba.DeliverDue([&](const uint8_t* d, size_t) {
            uint32_t ack;
            std::memcpy(&ack, d + 5, 4);
            sender.OnAck(ack);
        });
        sender.Tick();
        if (!bulk && now >= kRunMs && outcome.delays.size() == number) break;
    }
    return outcome;
}

void BM_ThroughputLossy(benchmark::State& state) {
    double kcp = 0, tcp = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        // Bytes over 20 simulated seconds: 20,480,000 delivered bytes are 1000 KiB per second.
        // Both paths get the same seed, and the counters show the last iteration.
        kcp = RunKcp(true, seed).deliveredBytes / (kRunMs / 1000.0) / 1024;
        tcp = RunTcp(true, seed).deliveredBytes / (kRunMs / 1000.0) / 1024;
        ++seed;
    }
    state.counters["kcp_KiBps"] = kcp;
    state.counters["tcp_KiBps"] = tcp;
    state.counters["kcp_over_tcp"] = tcp > 0 ? kcp / tcp : 0;
}
BENCHMARK(BM_ThroughputLossy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeliveryDelayP99Lossy(benchmark::State& state) {
    double kcp = 0, tcp = 0, kcpMedian = 0, tcpMedian = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        Outcome k = RunKcp(false, seed);
        Outcome t = RunTcp(false, seed);
        // P99 must run before the medians are read, because it is what sorts the delays.
        kcp = k.P99();
        tcp = t.P99();
        kcpMedian = k.delays.empty() ? 0 : k.delays[k.delays.size() / 2];
        tcpMedian = t.delays.empty() ? 0 : t.delays[t.delays.size() / 2];
        ++seed;
    }
    state.counters["kcp_p99_ms"] = kcp;
    state.counters["tcp_p99_ms"] = tcp;
    // The ratio is turned round compared with the throughput one, so in both a value above 1
    // favours KCP.
    state.counters["tcp_over_kcp"] = kcp > 0 ? tcp / kcp : 0;
    state.counters["kcp_p50_ms"] = kcpMedian;
    state.counters["tcp_p50_ms"] = tcpMedian;
}
BENCHMARK(BM_DeliveryDelayP99Lossy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
