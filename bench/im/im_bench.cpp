// IM receive path: 10,000 chat packages of about 100 bytes through
// reassembly, dispatch and parse (in one buffer and in 1 KiB pieces) against
// bare ParseFromArray of the same bodies (BM_ReceivePathVersusBare gives the
// fraction of the bare rate, interleaved); and the longest time the receive
// path holds the event loop for a 1 MiB body arriving in 1 KiB pieces.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "../support/benchcore.h"
#include "im/immicroservice.h"
#include "im/impkgheadercodec.h"

namespace {

constexpr int kPackages = 10000;

QCoreApplication* app() { return benchcore::App("bench_im"); }
double threadCpuNs() { return benchcore::ThreadCpuNs(); }

QByteArray body(int i, int contentSize) {
    Im::User::IMMsgData msg;
    msg.set_msg_type(0);
    msg.set_msg_id(static_cast<quint64>(i));
    msg.set_src_user_id(1001);
    msg.set_dest_user_id(1002);
    msg.set_msg_content(std::string(static_cast<size_t>(contentSize), 'x'));
    return QByteArray::fromStdString(msg.SerializeAsString());
}

QByteArray stream(std::vector<QByteArray>* bodies) {
    QByteArray out;
    for (int i = 0; i < kPackages; ++i) {
        QByteArray b = body(i, 80);
        ImPkgHeaderCodec::writeHeader(ImPkgHeaderCodec::makeHeader(0, 0x402, b.size(), 1002, 0), &out);
        out += b;
        if (bodies) bodies->push_back(b);
    }
    return out;
}

void BM_BareParse(benchmark::State& state) {
    std::vector<QByteArray> bodies;
    stream(&bodies);
    for (auto _ : state) {
        for (const QByteArray& b : bodies) {
            Im::User::IMMsgData msg;
            benchmark::DoNotOptimize(msg.ParseFromArray(b.constData(), b.size()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPackages);
}
BENCHMARK(BM_BareParse);

// listener 1: a slot counts the delivered messages, so every package also
// pays for Qt's signal emission (QMetaObject::activate); listener 0: the same
// path with nobody connected, which measures reassembly, dispatch and parse
// alone.
void BM_ReceivePath(benchmark::State& state) {
    app();
    const QByteArray bytes = stream(nullptr);
    const int piece = static_cast<int>(state.range(0));
    ImMicroservice service(ImServiceContext{});
    qint64 got = 0;
    if (state.range(1)) {
        QObject::connect(&service, &ImMicroservice::sgl_reciveChatMsg,
                         [&](bool, const Im::User::IMMsgData&, quint16) { ++got; });
    }
    for (auto _ : state) {
        for (int at = 0; at < bytes.size(); at += piece) {
            service.receiveBytes(bytes.constData() + at, qMin(piece, bytes.size() - at));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPackages);
    if (state.range(1))
        state.counters["delivered"] = static_cast<double>(got) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReceivePath)->ArgsProduct({{1 << 30, 1024}, {1, 0}})->ArgNames({"piece", "listener"});

// The goal's figure: the receive path's rate as a fraction of bare
// ParseFromArray's, both over the same bodies at the same addresses (the bare
// side parses them where they lie in the stream). Rounds of the two alternate,
// each pair in turn order, so load changes on a shared machine hit both
// alike; the median of the per-pair fractions is reported. Passes are timed
// in this thread's CPU time, which other processes' load does not stretch.
// The bare side is given twice: a new message per body, and one message
// reused for all.
void BM_ReceivePathVersusBare(benchmark::State& state) {
    app();
    std::vector<QByteArray> bodies;
    const QByteArray bytes = stream(&bodies);
    std::vector<std::pair<int, int>> spans;  // offset and size of each body in `bytes`
    int offset = 0;
    for (const QByteArray& b : bodies) {
        offset += ImPkgHeaderCodec::kHeaderSize;
        spans.emplace_back(offset, b.size());
        offset += b.size();
    }
    const int piece = static_cast<int>(state.range(0));
    ImMicroservice service(ImServiceContext{});
    qint64 got = 0;
    QObject receiver;
    if (state.range(1)) {
        QObject::connect(&service, &ImMicroservice::sgl_reciveChatMsg, &receiver,
                         [&](bool, const Im::User::IMMsgData& m, quint16) { got += m.msg_type() + 1; });
    }
    auto barePass = [&](bool reuse) {
        const double start = threadCpuNs();
        Im::User::IMMsgData reused;
        for (const auto& span : spans) {
            if (reuse) {
                benchmark::DoNotOptimize(reused.ParseFromArray(bytes.constData() + span.first, span.second));
            } else {
                Im::User::IMMsgData msg;
                benchmark::DoNotOptimize(msg.ParseFromArray(bytes.constData() + span.first, span.second));
            }
        }
        return threadCpuNs() - start;
    };
    auto pathPass = [&] {
        const double start = threadCpuNs();
        for (int at = 0; at < bytes.size(); at += piece) {
            service.receiveBytes(bytes.constData() + at, qMin(piece, bytes.size() - at));
        }
        return threadCpuNs() - start;
    };
    std::vector<double> versusFresh;
    std::vector<double> versusReused;
    bool pathFirst = false;
    for (auto _ : state) {
        const double pathBefore = pathFirst ? pathPass() : 0;
        const double fresh = barePass(false);
        const double reused = barePass(true);
        const double path = pathFirst ? pathBefore : pathPass();
        pathFirst = !pathFirst;
        versusFresh.push_back(fresh / path);
        versusReused.push_back(reused / path);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["vs_bare"] = median(versusFresh);
    state.counters["vs_bare_reused"] = median(versusReused);
    if (state.range(1)) {
        state.counters["delivered"] = static_cast<double>(got) / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_ReceivePathVersusBare)
    ->ArgsProduct({{1 << 30, 1024}, {1, 0}})
    ->ArgNames({"piece", "listener"})
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);

void BM_BigBodyStall(benchmark::State& state) {
    app();
    QByteArray bytes;
    const QByteArray b = body(1, 1024 * 1024);
    ImPkgHeaderCodec::writeHeader(ImPkgHeaderCodec::makeHeader(0, 0x402, b.size(), 1002, 0), &bytes);
    bytes += b;
    ImMicroservice service(ImServiceContext{});
    double worstUs = 0;
    for (auto _ : state) {
        for (int at = 0; at < bytes.size(); at += 1024) {
            QElapsedTimer t;
            t.start();
            service.receiveBytes(bytes.constData() + at, qMin(1024, bytes.size() - at));
            worstUs = qMax(worstUs, t.nsecsElapsed() / 1000.0);
        }
    }
    state.counters["longest_stall_us"] = worstUs;
}
BENCHMARK(BM_BigBodyStall);

}  // namespace
