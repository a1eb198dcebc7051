// CEnergyFilter::Process throughput, in samples per second, for blocks of the
// sizes the audio test hands it.
#include <benchmark/benchmark.h>

#include <vector>

#include "actions/energyfilter.h"

static void BM_EnergyFilterProcess(benchmark::State& state) {
    const size_t samples = static_cast<size_t>(state.range(0));
    std::vector<BYTE> block(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        // The unsigned subtraction wraps for remainders below 32768 and the int16_t cast brings
        // the sign back: i = 1 gives 7919 - 32768 = -24849, stored low byte first as EF 9E.
        const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>((i * 7919) % 65536 - 32768));
        block[2 * i] = static_cast<BYTE>(v & 0xFF);
        block[2 * i + 1] = static_cast<BYTE>(v >> 8);
    }
    CEnergyFilter filter;
    // Set up once outside the timed loop, so setup cost stays out of the figure.
    filter.Init();
    for (auto _ : state) {
        filter.Process(block.data(), static_cast<UINT>(block.size()));
        benchmark::DoNotOptimize(filter.GetEnergy());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(samples));
    // kIsRate divides the total by the elapsed time, so this must be samples over all iterations.
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnergyFilterProcess)->Arg(160)->Arg(480)->Arg(1920);
