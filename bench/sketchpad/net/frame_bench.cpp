// Whiteboard framing against bare zlib: bodies of 1 KB, 16 KB and 64,000
// bytes framed (compress2 behind the flag byte) and unframed (uncompress),
// each way against compress2 / uncompress of the same bytes. Rounds of the
// two alternate; each side's median round and their ratio are reported
// (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../../support/benchcore.h"
#include "wbframecodec.h"

namespace {

// Times the codec's framing and unframing against the plain zlib calls on the same bytes, in CPU
// time of the calling thread. Body makes the input, each benchmark wraps its two calls in lambdas,
// and Interleaved runs 31 rounds of both and reports medians of the time per call. As Interleaved
// does its own repeating, the benchmarks are registered for a single iteration, and the result is
// in the counters, not in the library's own time.
constexpr int kRounds = 31;

// A stroke's XML repeated to the size: what large whiteboard bodies hold.
std::vector<uint8_t> Body(size_t size) {
    std::string s = "<Obj ID=\"65601538\" Type=\"3\" LS=\"0\" LW=\"3\" LC=\"255\">";
    for (int i = 0; s.size() < size; ++i)
        s += "<Pt Id=\"" + std::to_string(i) + "\" X=\"" + std::to_string(i * 7 % 800) + "\" Y=\"" +
             std::to_string(i * 13 % 1024) + "\" />";
    // Cuts to the exact size, often in the middle of a tag. That does no harm, as the bytes are
    // compressed and not parsed.
    s.resize(size);
    return std::vector<uint8_t>(s.begin(), s.end());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Ours, typename Bare>
void Interleaved(benchmark::State& state, const char* what, Ours ours, Bare bare) {
    // Small bodies are batched so that reading the clock weighs less: 1,024 bytes give 19 calls a
    // round, 16,384 give one, and 64,000 would give zero and is raised to one.
    const int reps = std::max<int>(1, static_cast<int>(20000 / state.range(0)));
    std::vector<double> a, b;
    for (auto _ : state) {
        // Clearing here means that the medians cover the last iteration only.
        a.clear();
        b.clear();
        for (int r = 0; r < kRounds; ++r) {
            double t0 = benchcore::ThreadCpuNs();
            for (int i = 0; i < reps; ++i) ours();
            a.push_back((benchcore::ThreadCpuNs() - t0) / reps);
            t0 = benchcore::ThreadCpuNs();
            for (int i = 0; i < reps; ++i) bare();
            b.push_back((benchcore::ThreadCpuNs() - t0) / reps);
        }
    }
    const double mo = Median(a) / 1000.0, mb = Median(b) / 1000.0;
    state.counters["ours_us"] = mo;
    state.counters["zlib_us"] = mb;
    state.counters["ratio"] = mo / mb;
    std::printf("%s %lld bytes: framing %.2f us, bare zlib %.2f us, ratio %.3f (goal <= 1.2)\n", what,
                static_cast<long long>(state.range(0)), mo, mb, mo / mb);
}

void BM_Frame(benchmark::State& state) {
    const std::vector<uint8_t> body = Body(static_cast<size_t>(state.range(0)));
    WBFrameCodec codec;
    codec.Init(1);
    std::vector<uint8_t> out(70000);
    Interleaved(
        state, "frame",
        [&] {
            const uint8_t* frame = nullptr;
            uint32_t n = 0;
            benchmark::DoNotOptimize(codec.Encode(body.data(), static_cast<uint32_t>(body.size()), &frame, &n));
        },
        [&] {
            // In and out value: the capacity going in, the compressed size coming out, so it has
            // to be set again for each call. Output starts at byte 1, leaving room for a flag byte
            // as in a frame.
            uLongf n = 65535;
            benchmark::DoNotOptimize(compress2(out.data() + 1, &n, body.data(), body.size(), Z_DEFAULT_COMPRESSION));
        });
}
BENCHMARK(BM_Frame)->Arg(1024)->Arg(16384)->Arg(64000)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_Unframe(benchmark::State& state) {
    const std::vector<uint8_t> body = Body(static_cast<size_t>(state.range(0)));
    WBFrameCodec codec;
    codec.Init(1);
    const uint8_t* f = nullptr;
    uint32_t fn = 0;
    codec.Encode(body.data(), static_cast<uint32_t>(body.size()), &f, &fn);
    // An own copy, so that decoding does not depend on memory the codec handed out.
    const std::vector<uint8_t> frame(f, f + fn);
    std::vector<uint8_t> out(65536);
    Interleaved(
        state, "unframe",
        [&] {
            uint8_t* b = nullptr;
            uint32_t n = 0;
            benchmark::DoNotOptimize(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &b, &n));
        },
        [&] {
            uLongf n = out.size();
            // Skips the flag byte at the front, so uncompress gets only the zlib stream.
            benchmark::DoNotOptimize(uncompress(out.data(), &n, frame.data() + 1, frame.size() - 1));
        });
}
BENCHMARK(BM_Unframe)->Arg(1024)->Arg(16384)->Arg(64000)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
