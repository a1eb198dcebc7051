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
#include "kvlink/kcp/kcpchannel.h"
#include "kvlink/msgwriter.h"
#include "kvlink/sessionpacket.h"
#include "kvlink/tcppacketreader.h"

namespace {

constexpr uint32_t kOneWayMs = 20;
constexpr double kLoss = 0.05;
constexpr uint32_t kRunMs = 20000;
constexpr uint32_t kDrainMs = 20000;  // delay runs: time left for the last messages
constexpr size_t kMessageSize = 1200;
constexpr uint32_t kPaceMs = 20;
constexpr WORD kSessionId = 9;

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
    void Deliver(const BYTE* data, DWORD length, uint32_t now) {
        deliveredBytes += length;
        if (length < 8) return;
        uint32_t sentAt;
        std::memcpy(&sentAt, data + 4, 4);
        delays.push_back(now - sentAt);
    }
    double P99() {
        if (delays.empty()) return 0;
        std::sort(delays.begin(), delays.end());
        return delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    }
};

// Session data packets of type 0 around payloads, as a session builds them.
class PacketMaker {
public:
    PacketMaker() { writer_.Init(&network_, &allocator_); }
    std::string Make(const void* data, size_t length) {
        IWMsgBuffer* b = writer_.MakeSessionData(kSessionId, seq_++, nullptr, 0, static_cast<const BYTE*>(data),
                                                 static_cast<DWORD>(length));
        std::string out(reinterpret_cast<const char*>(b->GetData()), b->GetDataLength());
        b->Release();
        return out;
    }
    HeapMsgBufferAllocator& Allocator() { return allocator_; }

private:
    FakeNetwork network_;
    HeapMsgBufferAllocator allocator_;
    CMsgWriter writer_;
    WORD seq_ = 0;
};

// ---- KCP ----

struct KcpEnd {
    CKcpChannel channel;
    KcpSimLink* out = nullptr;
    PacketMaker* maker = nullptr;
    explicit KcpEnd(const uint32_t* now) : channel([now] { return *now; }) {}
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
        channel.Input(p.payload, p.payloadLength, [&](const uint8_t* m, int n) {
            if (outcome) outcome->Deliver(m, static_cast<DWORD>(n), now);
            return true;
        });
    }
};

Outcome RunKcp(bool bulk, uint32_t seed) {
    uint32_t now = 1;
    PacketMaker maker;
    KcpSimLink ab(Profile(), seed, &now), ba(Profile(), seed ^ 0x5bd1e995u, &now);
    KcpEnd a(&now), b(&now);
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
                while (ikcp_waitsnd(a.channel.Kcp()) < 2 * CKcpChannel::kWindow) {
                    const std::string m = Message(number++, now);
                    a.channel.Send(reinterpret_cast<const uint8_t*>(m.data()), static_cast<uint32_t>(m.size()));
                }
            } else if (now % kPaceMs == 0) {
                const std::string m = Message(number++, now);
                a.channel.Send(reinterpret_cast<const uint8_t*>(m.data()), static_cast<uint32_t>(m.size()));
            }
        }
        ab.DeliverDue([&](const uint8_t* d, size_t n) { b.Input(d, n, &outcome, now); });
        ba.DeliverDue([&](const uint8_t* d, size_t n) { a.Input(d, n, nullptr, now); });
        a.channel.Update();
        b.channel.Update();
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
    std::string s(9, '\0');
    s[0] = static_cast<char>(kind);
    std::memcpy(&s[1], &seq, 4);
    std::memcpy(&s[5], &ack, 4);
    s.append(data, n);
    return s;
}

class TcpSender {
public:
    TcpSender(KcpSimLink* link, const uint32_t* now) : link_(link), now_(now) {}

    void Write(const std::string& bytes) { buffer_ += bytes; }
    size_t Unsent() const { return base_ + buffer_.size() - nxt_; }

    void OnAck(uint32_t ack) {
        if (ack <= una_) {
            if (ack == una_ && nxt_ > una_ && ++dupAcks_ == 3 && !recovery_) {
                ssthresh_ = std::max<uint32_t>((nxt_ - una_) / 2, 2 * kMss);
                cwnd_ = ssthresh_ + 3 * kMss;
                recovery_ = true;
                recover_ = nxt_;
                Transmit(una_);
            } else if (recovery_ && dupAcks_ > 3) {
                cwnd_ += kMss;
            }
            return;
        }
        // New data acknowledged.
        if (timing_ && ack > timedSeq_) {
            Sample(*now_ - timedAt_);
            timing_ = false;
        }
        const uint32_t acked = ack - una_;
        una_ = ack;
        // After a time-out the receiver may acknowledge past what was resent.
        if (nxt_ < una_) nxt_ = una_;
        dupAcks_ = 0;
        backoff_ = 1;
        buffer_.erase(0, una_ - base_);
        base_ = una_;
        if (recovery_) {
            if (ack >= recover_) {
                recovery_ = false;
                cwnd_ = ssthresh_;
            } else {
                Transmit(una_);  // partial acknowledgement: the next hole
                cwnd_ = cwnd_ > acked ? cwnd_ - acked + kMss : kMss;
            }
        } else if (cwnd_ < ssthresh_) {
            cwnd_ += std::min(acked, kMss);
        } else {
            cwnd_ += std::max<uint32_t>(1, kMss * kMss / cwnd_);
        }
        rtoAt_ = una_ < nxt_ ? *now_ + Rto() : 0;
    }

    void Tick() {
        if (rtoAt_ && static_cast<int32_t>(*now_ - rtoAt_) >= 0 && una_ < nxt_) {
            ssthresh_ = std::max<uint32_t>((nxt_ - una_) / 2, 2 * kMss);
            cwnd_ = kMss;
            recovery_ = false;
            dupAcks_ = 0;
            timing_ = false;
            backoff_ = std::min<uint32_t>(backoff_ * 2, 64);
            nxt_ = una_;  // go back
        }
        while (nxt_ < base_ + buffer_.size() && nxt_ - una_ + kMss <= cwnd_) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kMss, base_ + buffer_.size() - nxt_));
            Transmit(nxt_, n);
            if (!timing_) {
                timing_ = true;
                timedSeq_ = nxt_;
                timedAt_ = *now_;
            }
            nxt_ += n;
        }
    }

private:
    void Transmit(uint32_t seq, uint32_t n = kMss) {
        n = static_cast<uint32_t>(std::min<size_t>(n, base_ + buffer_.size() - seq));
        if (n == 0) return;
        const std::string s = Segment(1, seq, 0, buffer_.data() + (seq - base_), n);
        link_->Send(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
        if (!rtoAt_ || seq == una_) rtoAt_ = *now_ + Rto();
    }
    void Sample(uint32_t rtt) {
        if (srtt_ == 0) {
            srtt_ = rtt;
            rttvar_ = rtt / 2;
        } else {
            const uint32_t diff = srtt_ > rtt ? srtt_ - rtt : rtt - srtt_;
            rttvar_ = (3 * rttvar_ + diff) / 4;
            srtt_ = (7 * srtt_ + rtt) / 8;
        }
    }
    uint32_t Rto() const {
        const uint32_t base = srtt_ == 0 ? 1000 : std::max(kMinRto, srtt_ + 4 * rttvar_);
        return std::min(kMaxRto, base * backoff_);
    }

    KcpSimLink* link_;
    const uint32_t* now_;
    std::string buffer_;  // bytes from base_ on
    uint32_t base_ = 0, una_ = 0, nxt_ = 0;
    uint32_t cwnd_ = 10 * kMss, ssthresh_ = 1u << 30;
    uint32_t dupAcks_ = 0;
    bool recovery_ = false;
    uint32_t recover_ = 0;
    uint32_t rtoAt_ = 0, backoff_ = 1;
    uint32_t srtt_ = 0, rttvar_ = 0;
    bool timing_ = false;
    uint32_t timedSeq_ = 0, timedAt_ = 0;
};

class TcpReceiver : public ITcpPacketCallback {
public:
    TcpReceiver(KcpSimLink* link, IWMsgBufferAllocator* allocator) : link_(link) { reader_.Init(allocator, this); }

    void OnSegment(uint32_t seq, const char* data, size_t n, Outcome* outcome, uint32_t now) {
        outcome_ = outcome;
        now_ = now;
        if (seq + n > nxt_ && seq <= nxt_) {
            Feed(data + (nxt_ - seq), seq + n - nxt_);
            for (auto it = held_.begin(); it != held_.end() && it->first <= nxt_;) {
                const uint32_t s = it->first;
                const std::string& d = it->second;
                if (s + d.size() > nxt_) Feed(d.data() + (nxt_ - s), s + d.size() - nxt_);
                it = held_.erase(it);
            }
        } else if (seq > nxt_) {
            held_.emplace(seq, std::string(data, n));
        }
        const std::string ack = Segment(2, 0, nxt_, nullptr, 0);
        link_->Send(reinterpret_cast<const uint8_t*>(ack.data()), static_cast<int>(ack.size()));
    }

    int OnTcpPacket(WORD, GRAIN_MSG*, IWMsgBuffer* packet, WORD) override {
        SessionDataPacket p;
        if (ParseSessionData(packet->GetData(), packet->GetDataLength(), 0, &p))
            outcome_->Deliver(p.payload, p.payloadLength, now_);
        return 1;
    }

private:
    void Feed(const char* data, size_t n) {
        nxt_ += static_cast<uint32_t>(n);
        GRAIN_MSG record{};
        record.kind = WNET_TCP_DATA;
        record.socket = 1;
        record.data = reinterpret_cast<BYTE*>(const_cast<char*>(data));
        record.length = static_cast<DWORD>(n);
        reader_.ProcessTcpPacket(&record, kSessionId);
    }

    KcpSimLink* link_;
    CTcpPacketReader reader_;
    uint32_t nxt_ = 0;
    std::map<uint32_t, std::string> held_;
    Outcome* outcome_ = nullptr;
    uint32_t now_ = 0;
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
        kcp = k.P99();
        tcp = t.P99();
        kcpMedian = k.delays.empty() ? 0 : k.delays[k.delays.size() / 2];
        tcpMedian = t.delays.empty() ? 0 : t.delays[t.delays.size() / 2];
        ++seed;
    }
    state.counters["kcp_p99_ms"] = kcp;
    state.counters["tcp_p99_ms"] = tcp;
    state.counters["tcp_over_kcp"] = kcp > 0 ? tcp / kcp : 0;
    state.counters["kcp_p50_ms"] = kcpMedian;
    state.counters["tcp_p50_ms"] = tcpMedian;
}
BENCHMARK(BM_DeliveryDelayP99Lossy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
