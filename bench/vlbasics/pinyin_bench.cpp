// Pinyin conversion of a filter pass: 10,000 mixed Latin and Chinese names,
// each converted once, as a filter does per item; first on the small test
// table, then on the full table beside the program against a bare baseline:
// the same names looked up unit by unit in a std::unordered_map holding the
// same first readings. The two run in interleaved rounds whose order turns;
// each round gives one ratio and the median is reported (goal <= 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/utf16.h"
#include "velmora_test_paths.h"
#include "vlbasics/chinesetopinyin.h"

namespace {

std::vector<std::u16string> names() {
    const std::u16string parts[] = {u"\u5F20\u4F1A\u8BAE", u"Meeting Room ", u"\u738B\u884C\u957F", u"Alice;",
                                    u"\u4E2D\u6587",       u"Bramble-"};
    std::vector<std::u16string> out;
    for (int i = 0; i < 10000; ++i) {
        out.push_back(parts[i % 6] + parts[(i / 6) % 6] + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    }
    return out;
}

void BM_ConvertFilterPass(benchmark::State& state) {
    chinesetopinyin::setTableFile(testpaths::DataDir("/pinyin_fixture.txt"));
    const std::vector<std::u16string> list = names();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& n : list) bytes += chinesetopinyin::convert(n).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_ConvertFilterPass);

// The first reading of every row of the full table, without tone digit.
std::unordered_map<char16_t, std::string> bareTable(const std::string& path) {
    std::unordered_map<char16_t, std::string> map;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("U+", 0) != 0) continue;
        const std::size_t blank = line.find(' ');
        const unsigned long cp = std::stoul(line.substr(2, blank - 2), nullptr, 16);
        std::string first = line.substr(blank + 1, line.find(',', blank) - blank - 1);
        if (!first.empty() && first.back() >= '0' && first.back() <= '5') first.pop_back();
        if (cp < 0x10000) map.emplace(static_cast<char16_t>(cp), first);
    }
    return map;
}

// The baseline: unit by unit, a reading or the unit's UTF-8.
std::string bareConvert(const std::unordered_map<char16_t, std::string>& map, const std::u16string& text) {
    std::string out;
    for (char16_t u : text) {
        const auto it = map.find(u);
        if (it != map.end()) {
            out += it->second;
        } else {
            platform::AppendUtf8(u, out);
        }
    }
    return out;
}

using Clock = std::chrono::steady_clock;

template <typename F>
double passSeconds(const std::vector<std::u16string>& list, F convert) {
    const auto start = Clock::now();
    size_t bytes = 0;
    for (const auto& n : list) bytes += convert(n).size();
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FullTableAgainstBareMap(benchmark::State& state) {
    const std::string table = testpaths::BinDir("/data/pinyin.txt");
    if (chinesetopinyin::setTableFile(table) < 20000) {
        state.SkipWithError("the full pinyin table is missing");
        return;
    }
    const auto map = bareTable(table);
    const std::vector<std::u16string> list = names();
    // Both give the same text, or the comparison means nothing.
    for (const auto& n : list) {
        if (chinesetopinyin::convert(n) != bareConvert(map, n)) {
            state.SkipWithError("the conversions differ");
            return;
        }
    }
    std::vector<double> ratios, ours, bare;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (ratios.size() % 2 == 0) {
            a = passSeconds(list, [](const std::u16string& n) { return chinesetopinyin::convert(n); });
            b = passSeconds(list, [&](const std::u16string& n) { return bareConvert(map, n); });
        } else {
            b = passSeconds(list, [&](const std::u16string& n) { return bareConvert(map, n); });
            a = passSeconds(list, [](const std::u16string& n) { return chinesetopinyin::convert(n); });
        }
        ratios.push_back(a / b);
        ours.push_back(a);
        bare.push_back(b);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ours_ms"] = median(ours) * 1e3;
    state.counters["bare_map_ms"] = median(bare) * 1e3;
    state.counters["ratio"] = median(ratios);  // goal <= 1.5
    std::printf("pinyin full table: ours %.3f ms, bare map %.3f ms per 10,000 names, ratio %.2f (goal <= 1.5)\n",
                median(ours) * 1e3, median(bare) * 1e3, median(ratios));
}
BENCHMARK(BM_FullTableAgainstBareMap)->Iterations(41)->Unit(benchmark::kMillisecond);

}  // namespace
