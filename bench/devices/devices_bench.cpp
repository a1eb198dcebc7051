// Device service receive path: 10,000 packets, device-information replies
// (319, about 200 bytes) interleaved with device-list pushes (344), through
// reassembly, dispatch and parse (in one buffer and in 1 KiB pieces) against
// bare ParseFromArray of the same bodies. BM_ReceivePathVersusBare gives the
// path's rate as a fraction of the bare rate (goal: at least 0.75), from
// interleaved rounds, as the median of the per-round fractions; beside it the
// same against the design's own floor (parse, callbacks by value, the list
// record and its signal, without framing or lookup). Printed only:
// status-only replies, and the longest time the path holds the event loop
// for a 1 MiB body arriving in 1 KiB pieces.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <vector>

#include "../support/benchcore.h"
#include "devices/r7microservice.h"
#include "shell/vlsignaler.h"

namespace {

constexpr int kPackets = 10000;

QCoreApplication* app() { return benchcore::App("bench_devices"); }
double threadCpuNs() { return benchcore::ThreadCpuNs(); }

QByteArray packet(quint16 command, quint32 packetid, const QByteArray& body) {
    R7::R7PkgHeader h;
    h.command = command;
    h.packetid = packetid;
    h.r7id = 123456789;
    return R7::R7PkgHeaderCodec::packet(h, body);
}

QByteArray infoBody(int i) {
    R7::User::GetR7InfoRsp rsp;
    rsp.set_r7id(123456789);
    rsp.set_name("Meeting room " + std::to_string(i));
    rsp.set_resolution_list("1920,1080;1280,720;640,480");
    rsp.set_resolution("1920,1080");
    rsp.set_info_a(std::string(40, 'a'));
    rsp.set_info_b(std::string(40, 'b'));
    rsp.set_info_c(std::string(30, 'c'));
    rsp.set_ip("10.0.0.7");
    rsp.set_state(R7::Base::R7_STATE_FREE);
    rsp.set_volume(40);
    rsp.set_cur_mic(2);
    rsp.set_cur_speaker(1);
    return QByteArray::fromStdString(rsp.SerializeAsString());
}

QByteArray listBody() {
    R7::User::R7DeviceInfoList list;
    for (int k : {0, 1, 2}) list.add_speakers(k);
    for (int k : {0, 2, 3}) list.add_mics(k);
    list.set_cur_mic(2);
    list.set_cur_speaker(1);
    return QByteArray::fromStdString(list.SerializeAsString());
}

struct Stream {
    QByteArray bytes;
    std::vector<std::pair<int, int>> infoSpans;  // offset and size in `bytes`
    std::vector<std::pair<int, int>> listSpans;
};

// Even packets are replies with ids 1, 2, 3...; odd ones are pushes.
Stream makeStream(bool statusOnly) {
    Stream s;
    const QByteArray list = listBody();
    quint32 id = 1;
    for (int i = 0; i < kPackets; ++i) {
        const bool reply = i % 2 == 0;
        const QByteArray body = reply ? (statusOnly ? QByteArray() : infoBody(i)) : list;
        const int offset = s.bytes.size() + R7::R7PkgHeaderCodec::kHeaderSize;
        s.bytes += reply ? packet(statusOnly ? 307 : 319, id++, body) : packet(344, 0, body);
        (reply ? s.infoSpans : s.listSpans).emplace_back(offset, body.size());
    }
    return s;
}

void registerReplies(R7::R7MicroService& service, bool statusOnly, qint64* got) {
    R7CallbackContainer& c = service.dispatch();
    c.setNextPacketId(1);
    for (int i = 0; i < kPackets / 2; ++i) {
        if (statusOnly) {
            c.addStatusCallback([got](R7::R7ResponeStatus s) { *got += 1 + s; });
        } else {
            c.addGetR7InfoCallback([got](R7::R7ResponeStatus, R7::User::GetR7InfoRsp r) { *got += r.volume() > 0; });
        }
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void runVersusBare(benchmark::State& state, bool statusOnly) {
    app();
    const Stream s = makeStream(statusOnly);
    const int piece = static_cast<int>(state.range(0));
    R7::R7MicroService service;
    qint64 got = 0;
    QObject receiver;
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_syncR7DeviceList, &receiver,
                     [&](uint64_t, R7::R7DeviceInfoList& l) { got += l.mics.size() > 0; });
    auto barePass = [&] {
        const double start = threadCpuNs();
        for (size_t i = 0; i < s.listSpans.size(); ++i) {
            if (!statusOnly) {
                R7::User::GetR7InfoRsp info;
                const auto& a = s.infoSpans[i];
                benchmark::DoNotOptimize(info.ParseFromArray(s.bytes.constData() + a.first, a.second));
            }
            R7::User::R7DeviceInfoList list;
            const auto& b = s.listSpans[i];
            benchmark::DoNotOptimize(list.ParseFromArray(s.bytes.constData() + b.first, b.second));
        }
        return threadCpuNs() - start;
    };
    // What the design asks beyond parsing, done by hand with no framing or
    // dispatch table: each reply handed by value to its callback, each push
    // turned into the list record and emitted. The path cannot beat this.
    R7CallbackContainer::InfoCallback infoCallback = [&got](R7::R7ResponeStatus, R7::User::GetR7InfoRsp r) {
        got += r.volume() > 0;
    };
    R7CallbackContainer::StatusCallback statusCallback = [&got](R7::R7ResponeStatus st) { got += 1 + st; };
    auto floorPass = [&] {
        const double start = threadCpuNs();
        for (size_t i = 0; i < s.listSpans.size(); ++i) {
            if (statusOnly) {
                statusCallback(R7::R7_RESPONSE_SUCCESS);
            } else {
                R7::User::GetR7InfoRsp info;
                const auto& a = s.infoSpans[i];
                benchmark::DoNotOptimize(info.ParseFromArray(s.bytes.constData() + a.first, a.second));
                infoCallback(R7::R7_RESPONSE_SUCCESS, std::move(info));
            }
            R7::User::R7DeviceInfoList push;
            const auto& b = s.listSpans[i];
            benchmark::DoNotOptimize(push.ParseFromArray(s.bytes.constData() + b.first, b.second));
            R7::R7DeviceInfoList list;
            R7::toR7DeviceInfoList(push, list);
            emit VLSignaler::getInstance()->sig_syncR7DeviceList(123456789, list);
        }
        return threadCpuNs() - start;
    };
    auto pathPass = [&] {
        registerReplies(service, statusOnly, &got);
        const double start = threadCpuNs();
        for (int at = 0; at < s.bytes.size(); at += piece) {
            service.receiveBytes(s.bytes.constData() + at, qMin(piece, s.bytes.size() - at));
        }
        return threadCpuNs() - start;
    };
    std::vector<double> ratios;
    std::vector<double> floorRatios;
    std::vector<double> floorVsBare;
    bool pathFirst = false;
    for (auto _ : state) {
        const double before = pathFirst ? pathPass() : 0;
        const double bare = barePass();
        const double floor = floorPass();
        const double path = pathFirst ? before : pathPass();
        pathFirst = !pathFirst;
        ratios.push_back(bare / path);
        floorRatios.push_back(floor / path);
        floorVsBare.push_back(bare / floor);
    }
    state.counters["vs_bare"] = median(ratios);
    state.counters["vs_design_floor"] = median(floorRatios);
    state.counters["design_floor_vs_bare"] = median(floorVsBare);
    // Two passes of the callbacks per round: the path's and the floor's.
    state.counters["delivered"] = static_cast<double>(got) / static_cast<double>(2 * state.iterations());
}

void BM_ReceivePathVersusBare(benchmark::State& state) { runVersusBare(state, false); }
BENCHMARK(BM_ReceivePathVersusBare)
    ->Arg(1 << 30)
    ->Arg(1024)
    ->ArgName("piece")
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);

// Printed only: status-only replies have no body to parse, so the ratio
// measures our fixed cost per packet against the pushes' parse alone.
void BM_StatusRepliesVersusBare(benchmark::State& state) { runVersusBare(state, true); }
BENCHMARK(BM_StatusRepliesVersusBare)
    ->Arg(1 << 30)
    ->Arg(1024)
    ->ArgName("piece")
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);

void BM_BigBodyHold(benchmark::State& state) {
    app();
    R7::User::R7DeviceInfoList list;
    list.add_speaker_names(std::string(R7::R7PkgHeaderCodec::kMaxBodyLength - 8, 'n'));
    const QByteArray bytes = packet(344, 0, QByteArray::fromStdString(list.SerializeAsString()));
    R7::R7MicroService service;
    double worstUs = 0;
    for (auto _ : state) {
        for (int at = 0; at < bytes.size(); at += 1024) {
            QElapsedTimer t;
            t.start();
            service.receiveBytes(bytes.constData() + at, qMin(1024, bytes.size() - at));
            worstUs = qMax(worstUs, t.nsecsElapsed() / 1000.0);
        }
    }
    state.counters["longest_hold_us"] = worstUs;
}
BENCHMARK(BM_BigBodyHold);

}  // namespace
