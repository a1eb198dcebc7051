// Pinyin conversion of a filter pass: 10,000 mixed Latin and Chinese names,
// each converted once, as a filter does per item.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

}  // namespace
