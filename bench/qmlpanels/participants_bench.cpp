// Ordering 1000 participants of Chinese and Latin names: sortParticipants,
// which makes each row's name key once per sort, against the same sort of the
// same rows with the keys made beforehand (same row moves, same signals).
// The rounds interleave the two; the counter is the ratio of the medians
// (goal <= 1.2).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "panels/qml/participantsmodel.h"

namespace {

constexpr int kRows = 1000;

// QCoreApplication keeps references to argc and argv for as long as it lives, so these are static
// like the app itself. The first call builds it and later calls get the same one.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_qmlpanels";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Half Latin, half Chinese names, a few rights and data states, in a fixed
// shuffled order.
std::vector<ParticipantsModelData> Rows() {
    // Thirty characters, matching the % 30 below, each a single char16_t, so one index picks one
    // whole character.
    static const char16_t kHan[] = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹";
    static const char* const kLatin[] = {"Amy", "bob", "Carl", "dora", "Evan", "fay", "Gus", "hana"};
    std::mt19937 random(53);
    std::vector<ParticipantsModelData> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        ParticipantsModelData d;
        d.setUserId(static_cast<qulonglong>(i + 1));
        QString name;
        // Even rows get three Chinese characters, odd rows a Latin word with a number from 0 to
        // 999, such as bob417.
        if (i % 2 == 0) {
            for (int k = 0; k < 3; ++k) name += QChar(static_cast<ushort>(kHan[random() % 30]));
        } else {
            name = QString::fromLatin1(kLatin[random() % 8]) + QString::number(random() % 1000);
        }
        d.setDisplayName(name);
        d.setUserRight(static_cast<uchar>(random() % 4 == 0 ? 3 : 2));
        d.setDataState(static_cast<uchar>(random() % 3));
        rows.push_back(d);
    }
    return rows;
}

// Clearing first brings back the unsorted order; without it a later iteration would sort rows that
// the last one had left in order.
void Fill(ParticipantsModel& model, const std::vector<ParticipantsModelData>& rows) {
    model.clearParticipants();
    for (const ParticipantsModelData& d : rows) model.addParticipant(d);
}

// Takes its own copy because nth_element reorders the values. The list must not be empty. With 31
// values it returns index 15, the middle one; with an even count, the upper of the two middle
// ones.
double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_SortParticipants(benchmark::State& state) {
    App();
    const std::vector<ParticipantsModelData> rows = Rows();
    ParticipantsModel model;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(model, rows);
        state.ResumeTiming();
        model.sortParticipants();
    }
}
BENCHMARK(BM_SortParticipants)->Unit(benchmark::kMillisecond);

void BM_SortWithKeysMadeBefore(benchmark::State& state) {
    App();
    const std::vector<ParticipantsModelData> rows = Rows();
    ParticipantsModel model;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(model, rows);
        // Made after Fill and outside the timed part, so the keys belong to the rows in the order
        // sortRows is about to work on.
        const std::vector<NameSortKey> keys = model.nameKeys();
        state.ResumeTiming();
        model.sortRows(keys);
    }
}
BENCHMARK(BM_SortWithKeysMadeBefore)->Unit(benchmark::kMillisecond);

void BM_SortVersusKeysMadeBefore(benchmark::State& state) {
    App();
    const std::vector<ParticipantsModelData> rows = Rows();
    ParticipantsModel model;
    std::vector<double> whole;
    std::vector<double> sortOnly;
    using Clock = std::chrono::steady_clock;
    // The benchmark's own time also covers the fills and the key making, so the sort times alone
    // are taken with separate clock reads.
    for (auto _ : state) {
        Fill(model, rows);
        const auto a = Clock::now();
        model.sortParticipants();
        whole.push_back(std::chrono::duration<double>(Clock::now() - a).count());

        Fill(model, rows);
        const std::vector<NameSortKey> keys = model.nameKeys();
        const auto b = Clock::now();
        model.sortRows(keys);
        sortOnly.push_back(std::chrono::duration<double>(Clock::now() - b).count());
    }
    // Median would read past the end of an empty list. Both lists grow by one per iteration, so
    // checking one is enough.
    if (!whole.empty()) {
        state.counters["median_sort_ms"] = Median(whole) * 1000;
        state.counters["median_keys_before_ms"] = Median(sortOnly) * 1000;
        state.counters["ratio"] = Median(whole) / Median(sortOnly);
    }
}
BENCHMARK(BM_SortVersusKeysMadeBefore)->Iterations(31)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
