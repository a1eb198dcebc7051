// KCP with the session's settings over a simulated link with 5% loss in each
// direction and 20-30 ms one-way delay, on a simulated clock ticked every
// millisecond (updates every 10 ms, as the session manager does).
//
// Counters: sim_MBps is the throughput in simulated time (payload bytes
// delivered per simulated second), p99_delay_ms the 99th-percentile time from
// Send to delivery. bytes_per_second is how fast this machine simulates it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "kcp/kcpchannel.h"

namespace {

constexpr double kLoss = 0.05;
constexpr uint32_t kMinDelay = 20;
constexpr uint32_t kMaxDelay = 30;
constexpr int32_t kBufferLimit = 524288;  // a type-0 session's default back-pressure limit

struct Direction {
    std::mt19937 rng;
    std::multimap<uint32_t, std::vector<uint8_t>> inFlight;
    const uint32_t* now;
};

int LinkOutput(const uint8_t* buf, int len, ikcpcb*, void* user) {
    auto* d = static_cast<Direction*>(user);
    if (std::uniform_real_distribution<double>(0, 1)(d->rng) < kLoss) {
        return 0;
    }
    const uint32_t delay = std::uniform_int_distribution<uint32_t>(kMinDelay, kMaxDelay)(d->rng);
    d->inFlight.emplace(*d->now + delay, std::vector<uint8_t>(buf, buf + len));
    return 0;
}

struct Result {
    double simSeconds = 0;
    uint64_t bytes = 0;
    std::vector<uint32_t> delays;
};

// Sends `count` messages of `size` bytes at `perSecond` messages a second
// (0: as fast as back-pressure allows), and waits for all to arrive.
Result Transfer(int count, uint32_t size, int perSecond, uint32_t seed) {
    uint32_t now = 0;
    auto clock = [&now] { return now; };
    Direction ab{std::mt19937(seed), {}, &now}, ba{std::mt19937(seed * 7 + 1), {}, &now};
    CKcpChannel sender(clock), receiver(clock);
    sender.Create(&ab, LinkOutput);
    receiver.Create(&ba, LinkOutput);

    std::vector<uint8_t> payload(size, 0x3C);
    std::vector<uint32_t> sentAt;
    sentAt.reserve(count);
    Result r;
    r.delays.reserve(count);
    size_t delivered = 0;
    auto sink = [&](const uint8_t*, int n) {
        r.delays.push_back(now - sentAt[delivered++]);
        r.bytes += static_cast<uint64_t>(n);
        return true;
    };
    auto deliver = [&](Direction& d, CKcpChannel& to, const CKcpChannel::MessageSink& s) {
        while (!d.inFlight.empty() && d.inFlight.begin()->first <= now) {
            to.Input(d.inFlight.begin()->second.data(), d.inFlight.begin()->second.size(), s);
            d.inFlight.erase(d.inFlight.begin());
        }
    };
    while (delivered < static_cast<size_t>(count) && now < 3600000) {
        ++now;
        const uint64_t due = perSecond == 0 ? count : static_cast<uint64_t>(now) * perSecond / 1000;
        while (sentAt.size() < std::min<uint64_t>(due, count) && !sender.IsBlocked(kBufferLimit)) {
            sender.Send(payload.data(), size);
            sentAt.push_back(now);
        }
        deliver(ab, receiver, sink);
        deliver(ba, sender, nullptr);
        if (now % 10 == 0) {
            sender.Update();
            receiver.Update();
        }
    }
    r.simSeconds = now / 1000.0;
    return r;
}

void Report(benchmark::State& state, const Result& r) {
    std::vector<uint32_t> d = r.delays;
    uint32_t p99 = 0;
    if (!d.empty()) {
        const size_t k = std::min(d.size() - 1, d.size() * 99 / 100);
        std::nth_element(d.begin(), d.begin() + k, d.end());
        p99 = d[k];
    }
    state.counters["sim_MBps"] = r.simSeconds > 0 ? r.bytes / r.simSeconds / 1e6 : 0;
    state.counters["p99_delay_ms"] = p99;
    state.counters["delivered"] = static_cast<double>(r.delays.size());
}

// Bulk: messages queued as fast as back-pressure lets them; the throughput
// is the link's capacity under loss, the delay mostly queueing.
void BM_KcpBulkLossyLink(benchmark::State& state) {
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    const int count = static_cast<int>(8000000 / size);
    Result r;
    uint32_t seed = 1;
    for (auto _ : state) {
        r = Transfer(count, size, 0, seed++);
        benchmark::DoNotOptimize(r.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.bytes));
    Report(state, r);
}
BENCHMARK(BM_KcpBulkLossyLink)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond);

// Paced: 1000-byte messages at a steady rate (messages a second) below
// capacity; the delay is what retransmission after loss costs.
void BM_KcpPacedLossyLink(benchmark::State& state) {
    const int perSecond = static_cast<int>(state.range(0));
    Result r;
    uint32_t seed = 11;
    for (auto _ : state) {
        r = Transfer(perSecond * 20, 1000, perSecond, seed++);
        benchmark::DoNotOptimize(r.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.bytes));
    Report(state, r);
}
BENCHMARK(BM_KcpPacedLossyLink)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
