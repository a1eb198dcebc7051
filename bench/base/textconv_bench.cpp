// UTF-8 <-> UTF-16 conversion rate of the text helpers, for ASCII and for
// mixed text, with bytes processed per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/textconv.h"

namespace {

std::string sample(bool ascii, size_t bytes) {
    const std::string unit = ascii ? "Meeting room 42, participant list; " : "会议 caf\xC3\xA9 \xF0\x9F\x98\x80 room ";
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

void BM_Utf8ToWide(benchmark::State& state) {
    const std::string text = sample(state.range(0) != 0, static_cast<size_t>(state.range(1)));
    std::vector<char16_t> out(text.size() + 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utf8ToWide(text.c_str(), out.data(), static_cast<int>(out.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_WideToUtf8(benchmark::State& state) {
    const std::string text = sample(state.range(0) != 0, static_cast<size_t>(state.range(1)));
    std::vector<char16_t> wide(text.size() + 2);
    Utf8ToWide(text.c_str(), wide.data(), static_cast<int>(wide.size()));
    std::vector<char> out(3 * wide.size() + 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WideToUtf8(wide.data(), out.data(), static_cast<int>(out.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Args: {ascii, UTF-8 bytes}: a short field and a large frame.
BENCHMARK(BM_Utf8ToWide)->Args({1, 64})->Args({1, 65536})->Args({0, 64})->Args({0, 65536});
BENCHMARK(BM_WideToUtf8)->Args({1, 64})->Args({1, 65536})->Args({0, 64})->Args({0, 65536});

}  // namespace
