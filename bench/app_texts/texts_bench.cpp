// Translation lookups and wide-string conversions against their Qt
// baselines (goal: at most twice the baseline's time). After the runs the
// pairs are printed side by side with their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shell/cvllanguage.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"

namespace {

// A table of the size the finished program ships (about 3000 keys).
struct Fixture {
    // Text of a strings file, one `"key" = "text";` line per entry, holding the same pairs as the
    // hash table so that both lookups search the same data.
    QByteArray content;
    std::vector<QString> keys;
    QHash<QString, QString> baseline;
    // Removed with its file when the fixture is destroyed, which for the static object below is at
    // program exit.
    QTemporaryDir dir;

    Fixture() {
        for (int i = 0; i < 3000; ++i) {
            // The keys run from VL10000 at i = 0 to VL12999 at i = 2999, so they are unique and
            // equally long.
            const QString key = QStringLiteral("VL%1").arg(10000 + i, 5, 10, QLatin1Char('0'));
            const QString text = QStringLiteral("会议文本 meeting text %1").arg(i);
            content += "\"" + key.toUtf8() + "\" = \"" + text.toUtf8() + "\";\n";
            keys.push_back(key);
            baseline.insert(key, text);
        }
        const QString path = dir.filePath(QStringLiteral("win_mac_bench.strings"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        // Closing flushes what QFile still buffers, so the whole table is on disk before the
        // manager is given the path.
        file.close();
        CVLLanguageManager::getInstance()->addLanguageFile(QStringLiteral("bench"), path, true);
        CVLLanguageManager::getInstance()->switchLanguage(QStringLiteral("bench"), 1);
    }
};

// Built on the first call and shared by all benchmark threads afterwards. main makes that first
// call before the runs, which keeps the building out of the timings.
Fixture& fixture() {
    static Fixture f;
    return f;
}

const QString kDefault = QStringLiteral("default text");

void BM_LanguageText(benchmark::State& state) {
    const std::vector<QString>& keys = fixture().keys;
    CVLLanguageManager* manager = CVLLanguageManager::getInstance();
    // Each thread starts 7 keys after the one before it, so thread 3 starts at key 21 and the
    // threads do not ask for the same key in step.
    size_t i = static_cast<size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->text(keys[i % keys.size()], kDefault));
        ++i;
    }
}

void BM_QHashBaseline(benchmark::State& state) {
    const std::vector<QString>& keys = fixture().keys;
    const QHash<QString, QString>& table = fixture().baseline;
    size_t i = static_cast<size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        // The table is reached through a const reference and only read, which lets several threads
        // look up at once without a lock.
        benchmark::DoNotOptimize(table.value(keys[i % keys.size()], kDefault));
        ++i;
    }
}

// Every fifth unit is Chinese and the others are Latin letters: length 6 gives 会bcde会. No
// surrogate pairs occur, so the length counts characters as well as UTF-16 units.
std::u16string wideSample(int64_t length) {
    std::u16string text;
    for (int64_t i = 0; i < length; ++i) text += (i % 5 == 0) ? u'会' : static_cast<char16_t>(u'a' + i % 26);
    return text;
}

void BM_WstringToQString(benchmark::State& state) {
    const std::u16string text = wideSample(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GuiCommon::wstringToQString(text));
}

void BM_FromUtf16Baseline(benchmark::State& state) {
    const std::u16string text = wideSample(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QString::fromUtf16(text.data(), static_cast<int>(text.size())));
    }
}

void BM_QStringToWString(benchmark::State& state) {
    const QString text = QString::fromStdU16String(wideSample(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(GuiCommon::qstringToWString(text));
}

void BM_ToStdU16StringBaseline(benchmark::State& state) {
    const QString text = QString::fromStdU16String(wideSample(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(text.toStdU16String());
}

// The explicit thread counts and UseRealTime become part of the run names, as in
// BM_LanguageText/real_time/threads:4. main looks the results up by these names, so a change here
// must be made there too.
BENCHMARK(BM_LanguageText)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_QHashBaseline)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_WstringToQString)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_FromUtf16Baseline)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_QStringToWString)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ToStdU16StringBaseline)->Arg(16)->Arg(1024)->Arg(16384);

// Keeps every run's time per iteration (ns) by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates and failed runs are left out. With repetitions, a later run of the same
            // name replaces the earlier one.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The adjusted time is in the benchmark's own unit. No benchmark here sets one, so
                // it is nanoseconds, as printRatio labels it.
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printRatio(const std::map<std::string, double>& times, const std::string& ours, const std::string& base) {
    const auto a = times.find(ours);
    const auto b = times.find(base);
    // A run can be missing because a filter excluded it or it failed; the pair is then passed over
    // silently. The last test avoids dividing by zero.
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    // For example, 30 ns against 20 ns gives 1.50, and 50 ns against 20 ns gives 2.50 and is
    // marked. Exactly 2.0 still meets the goal.
    const double ratio = a->second / b->second;
    std::printf("%-44s %10.1f ns  vs %-44s %10.1f ns  ratio %.2f (goal <= 2.00)%s\n", ours.c_str(), a->second,
                base.c_str(), b->second, ratio, ratio <= 2.0 ? "" : "  OVER GOAL");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios against the Qt baselines:\n");
    for (const char* threads : {"threads:1", "threads:4"}) {
        printRatio(reporter.times, std::string("BM_LanguageText/real_time/") + threads,
                   std::string("BM_QHashBaseline/real_time/") + threads);
    }
    // These must match the Arg values of the registrations, since each forms the end of a run
    // name.
    for (const char* n : {"16", "1024", "16384"}) {
        printRatio(reporter.times, std::string("BM_WstringToQString/") + n, std::string("BM_FromUtf16Baseline/") + n);
        printRatio(reporter.times, std::string("BM_QStringToWString/") + n,
                   std::string("BM_ToStdU16StringBaseline/") + n);
    }
    return 0;
}
